// The host's export of all notes (notesAction -1): every entry appended to the export file,
// from the highest down, each removed from the notes file, the file deleted at the end; the
// student pass and then the test pass.
#include <gtest/gtest.h>

#include "startup/program.h"
#include "storage/notes_export.h"
#include "storage/notes_fixture.h"
#include "storage/notes_store.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

// Each exported entry ends with 66 asterisks and two line ends.
const std::string kSeparator = std::string(66, '*') + "\r\n\r\n";
const std::string kTeacher = "Teacher: Ms Smith";

// A four-line student entry whose third line is empty.
std::vector<std::string> student(const std::string& name, const std::string& text) {
  return {"Class: MATH7      Student: " + name, kTeacher, "", text};
}

// The expected export of one entry: each given line followed by CRLF, then the separator.
std::string exported(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out + kSeparator;
}

TEST(NotesExportAll, BothFilesThroughTheHostRequest) {
  NotesRig rig;
  const auto ann = student("Ann", "notes of Ann");
  const auto bob = student("Bob", "notes of Bob");
  const auto cal = student("Cal", "notes of Cal");
  rig.put("MATH7.STU", fx::directory({"Ann", "Bob", "Cal"}, 1) + fx::block(1, ann, "Ms Smith") +
                           fx::block(1, bob, "Ms Smith") + fx::block(1, cal, "Ms Smith"));
  const std::vector<std::string> quiz = {"Class: MATH7         Quiz 1", kTeacher, "", "Weight:10%", "well done"};
  rig.put("MATH7.TST", fx::directory({"Quiz 1"}, 2) + fx::block(2, quiz, "Ms Smith"));
  SettingsRecord host = rig.run.settings;
  // A notesAction of -1 asks for the export of all notes. The request reaches runProgram through
  // the parameter file written below.
  host.notesAction = -1;
  host.documentKind = 4;
  rig.put("ORVEX.DAT", parameterFile(host));
  RunOptions options;
  runProgram(rig.run, "\xEA", options);
  // Entries are appended from the highest down, so Cal comes first and Ann last. The test notes go
  // to their own .EXT file.
  EXPECT_EQ(rig.bytes("MATH7.EXS"), exported(cal) + exported(bob) + exported(ann));
  EXPECT_EQ(rig.bytes("MATH7.EXT"), exported(quiz));
  EXPECT_FALSE(rig.has("MATH7.STU"));
  EXPECT_FALSE(rig.has("MATH7.TST"));
  // After a clean run the parameter file holds two zero bytes.
  EXPECT_EQ(rig.bytes("ORVEX.DAT"), std::string(2, '\0'));
  EXPECT_TRUE(rig.seen.empty());  // no question, no box
}

// Bob's block is enciphered under Mr Jones, so Ms Smith is refused on it. Dee and Cal are already
// exported and removed when Bob stops the pass, and the notes file keeps Ann and Bob under a
// directory of just those two names.
TEST(NotesExportAll, RefusedEntryStopsTheExportAndKeepsTheRest) {
  NotesRig rig;
  const auto ann = student("Ann", "notes of Ann");
  const auto bob = student("Bob", "notes of Bob");
  const auto cal = student("Cal", "notes of Cal");
  const auto dee = student("Dee", "notes of Dee");
  const std::string annBlock = fx::block(1, ann, "Ms Smith");
  const std::string bobBlock = fx::block(1, {"Class: MATH7      Student: Bob", "Teacher: Mr Jones", "", "x"}, "Mr Jones");
  rig.put("MATH7.STU", fx::directory({"Ann", "Bob", "Cal", "Dee"}, 1) + annBlock + bobBlock +
                           fx::block(1, cal, "Ms Smith") + fx::block(1, dee, "Ms Smith"));
  rig.put("MATH7.TST", fx::directory({"Quiz 1"}, 1) + fx::block(1, {"Class: MATH7         Quiz 1", kTeacher}, "Ms Smith"));
  SettingsRecord host = rig.run.settings;
  host.notesAction = -1;
  rig.put("ORVEX.DAT", parameterFile(host));
  // The access box, then Esc in the "Could not export" box: the test pass does not run.
  rig.type("<Enter><Esc>");
  runProgram(rig.run, "\xEA", RunOptions{});
  EXPECT_TRUE(rig.saw("Access denied to encrypted notes on Bob."));
  EXPECT_TRUE(rig.saw("Press Esc to cancel entire operation."));
  EXPECT_TRUE(rig.saw("Could not export MATH7.STU data to MATH7.EXS."));
  EXPECT_EQ(rig.bytes("MATH7.EXS"), exported(dee) + exported(cal));
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), fx::directory({"Ann", "Bob"}, 1) + annBlock + bobBlock, 1));
  EXPECT_TRUE(rig.has("MATH7.TST"));
  EXPECT_FALSE(rig.has("MATH7.EXT"));
  EXPECT_EQ(rig.bytes("ORVEX.DAT"), std::string("\x1b\0", 2));
}

// Enter in the failure box, unlike Esc, goes on. The student file stays whole, while the test pass
// exports the quiz and deletes MATH7.TST.
TEST(NotesExportAll, AnyOtherKeyGoesOnWithTheTestPass) {
  NotesRig rig;
  rig.put("MATH7.STU", fx::directory({"Bob"}, 1) +
                           fx::block(1, {"Class: MATH7      Student: Bob", "Teacher: Mr Jones"}, "Mr Jones"));
  const std::vector<std::string> quiz = {"Class: MATH7         Quiz 1", kTeacher};
  rig.put("MATH7.TST", fx::directory({"Quiz 1"}, 1) + fx::block(1, quiz, "Ms Smith"));
  SettingsRecord host = rig.run.settings;
  host.notesAction = -1;
  rig.put("ORVEX.DAT", parameterFile(host));
  rig.type("<Enter><Enter>");
  runProgram(rig.run, "\xEA", RunOptions{});
  EXPECT_TRUE(rig.has("MATH7.STU"));
  EXPECT_FALSE(rig.has("MATH7.TST"));
  EXPECT_EQ(rig.bytes("MATH7.EXT"), exported(quiz));
}

// With no notes file, the export-all run shows nothing and creates no file.
TEST(NotesExportAll, NoNotesFileIsNoMessage) {
  NotesRig rig;
  rig.edit(1, -1);
  EXPECT_TRUE(rig.seen.empty());
  EXPECT_FALSE(rig.has("MATH7.EXS"));
  EXPECT_FALSE(rig.has("MATH7.STU"));
}

// Cal's missing block must not be filled from another entry. Only Bob and Ann are exported, and
// the emptied file is still deleted.
TEST(NotesExportAll, EntryWhoseBlockWasNeverWrittenTakesNoOtherBlock) {
  NotesRig rig;
  const auto ann = student("Ann", "notes of Ann");
  const auto bob = student("Bob", "notes of Bob");
  // Cal is named but his block was never written.
  rig.put("MATH7.STU", fx::directory({"Ann", "Bob", "Cal"}, 1) + fx::block(1, ann, "Ms Smith") + fx::block(1, bob, "Ms Smith"));
  rig.edit(1, -1);
  EXPECT_EQ(rig.bytes("MATH7.EXS"), exported(bob) + exported(ann));
  EXPECT_FALSE(rig.has("MATH7.STU"));
}

}  // namespace
}  // namespace orvex::test
