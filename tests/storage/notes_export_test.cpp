// Export of notes (Alt-E), the host's export of all notes, and the attendance box.
#include "storage/notes_export.h"

#include <gtest/gtest.h>

#include "dialogs/key_wait.h"
#include "editor/attendance.h"
#include "storage/notes_fixture.h"
#include "storage/notes_store.h"
#include "support/screen_check.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

// Each export ends with 66 asterisks and two line ends.
const std::string kSeparator = std::string(66, '*') + "\r\n\r\n";
const std::string kAnnHeader = "Class: MATH7      Student: Ann Lee";
const std::string kTeacher = "Teacher: Ms Smith";

// The expected stamp line: a fixed date, three blanks, and clockTextFor's text for 09:00:00 with
// its trailing blanks trimmed.
std::string stamp() {
  std::string clock = clockTextFor("09:00:00");
  while (!clock.empty() && clock.back() == ' ') clock.pop_back();
  return "12-12-2026   " + clock;
}

// Joins lines with a CRLF after each, as the export file holds them.
std::string crlfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The editor opened on Ann's entry as runEditor opens it, kept for inspection.
struct OpenEditor {
  // The store is made and the entry opened before the editor takes ownership of the store. Only
  // kind 1 (student notes) gets the attendance command, so Alt-X shows nothing on other kinds.
  explicit OpenEditor(NotesRig& rig, int kind = 1) : editor(rig.run, kind) {
    rig.run.settings.documentKind = static_cast<int16_t>(kind);
    auto store = std::make_unique<NotesStore>(rig.run, makeNotesSession(rig.run.settings, kind, 0));
    opened = openNotesEntry(editor, store->session());
    editor.store = std::move(store);
    if (kind == 1) editor.commands.attendance = showAttendance;
  }
  // Keys are queued before the screen starts, so the key loop reads them in order until the quit
  // key ends it.
  void run(NotesRig& rig, const std::string& keys) {
    rig.type(keys);
    editor.startScreen(0);
    editor.runKeyLoop();
    editor.closeScreen();
  }
  Editor editor;
  bool opened = false;
};

const std::vector<std::string> kAnnLines = {kAnnHeader, kTeacher, "", "four", "five", "six", "seven", "eight"};

void putAnn(NotesRig& rig) { rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 1) + fx::block(1, kAnnLines, "Ms Smith")); }

TEST(NotesExport, MarkedBlockAppendsItsLinesAndUnmarks) {
  NotesRig rig;
  putAnn(rig);
  const std::string notes = rig.bytes("MATH7.STU");
  OpenEditor open(rig);
  ASSERT_TRUE(open.opened);
  // From the last line (13) up to line 5, then mark 5..7.
  open.run(rig, "<Up><Up><Up><Up><Up><Up><Up><Up><S-Down><S-Down><S-Down><A-e><Enter><A-q>y");
  EXPECT_TRUE(rig.saw("EXPORT will copy MARKED data on Ann Lee"));
  EXPECT_TRUE(rig.saw("to an unencrypted ASCII text file named MATH7.EXS."));
  EXPECT_TRUE(rig.saw("by exporting the marked block of data."));
  EXPECT_EQ(rig.bytes("MATH7.EXS"), "five\r\nsix\r\nseven\r\n" + kSeparator);
  EXPECT_FALSE(open.editor.buffer.blockMarked);
  EXPECT_FALSE(open.editor.buffer.changed);
  EXPECT_EQ(open.editor.buffer.line(5), "five");
  EXPECT_EQ(rig.bytes("MATH7.STU"), notes);
  // A second export appends after the first.
  OpenEditor again(rig);
  again.run(rig, "<Up><Up><Up><Up><Up><Up><Up><Up><S-Down><A-e><Enter><A-q>y");
  EXPECT_EQ(rig.bytes("MATH7.EXS"), "five\r\nsix\r\nseven\r\n" + kSeparator + "five\r\n" + kSeparator);
}

TEST(NotesExport, WholeEntryLeavesAFreshHeaderAndAsksDueToExport) {
  NotesRig rig;
  putAnn(rig);
  const std::string notes = rig.bytes("MATH7.STU");
  OpenEditor open(rig);
  open.run(rig, "<A-e><Enter><A-q>n");
  EXPECT_TRUE(rig.saw("EXPORT will copy the Notes data on Ann Lee"));
  EXPECT_TRUE(rig.saw("The notes on screen will be erased but will remain in the Notes file"));
  EXPECT_TRUE(rig.saw("(MATH7.STU) until you save the file again."));
  EXPECT_TRUE(rig.saw("Changes have been made due to EXPORT."));
  std::vector<std::string> all = kAnnLines;
  for (const std::string& l : {std::string(), std::string(), stamp(), std::string(), std::string()}) all.push_back(l);
  EXPECT_EQ(rig.bytes("MATH7.EXS"), crlfLines(all) + kSeparator);
  const EditBuffer& b = open.editor.buffer;
  EXPECT_TRUE(b.changed);
  EXPECT_TRUE(b.changedByExport);
  ASSERT_EQ(b.lastLine, 7);
  EXPECT_EQ(b.line(1), kAnnHeader);
  EXPECT_EQ(b.line(5), stamp());
  EXPECT_EQ(b.line(4), "");
  EXPECT_EQ(rig.bytes("MATH7.STU"), notes);  // answered No: nothing saved
  // On the screen after the export: the header, the stamp, and nothing of the old text.
  const std::string& after = rig.seen[rig.seen.size() - 2];
  EXPECT_NE(after.find(kAnnHeader), std::string::npos);
  EXPECT_NE(after.find(stamp()), std::string::npos);
  EXPECT_EQ(after.find("seven"), std::string::npos);
}

// Saving after a whole-entry export stores only the fresh header and stamp.
TEST(NotesExport, WholeEntryExportThenSaveEmptiesTheStoredEntry) {
  NotesRig rig;
  putAnn(rig);
  OpenEditor open(rig);
  open.run(rig, "<A-e><Enter><A-q>y");
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"),
                        fx::directory({"Ann Lee"}, 1) + fx::block(1, {kAnnHeader, kTeacher, "", "", stamp()}, "Ms Smith"), 1));
}

TEST(NotesExport, AnotherFileNameIsUpperCasedAndUsedOnce) {
  NotesRig rig;
  putAnn(rig);
  OpenEditor open(rig);
  open.run(rig, "<Up><S-Down><A-e>farchive<Enter><Up><S-Down><A-e><Enter><A-q>y");
  EXPECT_TRUE(rig.saw("EXPORT file name:"));
  EXPECT_EQ(rig.bytes("ARCHIVE.EXS"), "\r\n\r\n" + kSeparator);  // lines 12 and 13
  EXPECT_EQ(rig.bytes("MATH7.EXS"), "\r\n\r\n" + kSeparator);
}

TEST(NotesExport, BadNamesAreAskedAgainAndEscCancels) {
  NotesRig rig;
  putAnn(rig);
  OpenEditor open(rig);
  // "a.b" is refused (asked again), "x<Esc>" empties the field, Esc on the empty field cancels.
  open.run(rig, "<Up><S-Down><A-e>fa.b<Enter>x<Esc><Esc><A-q>y");
  EXPECT_FALSE(rig.has("MATH7.EXS"));
  EXPECT_FALSE(rig.has("A.B.EXS"));
  EXPECT_FALSE(rig.has("X.EXS"));
  // After Esc cancels, no block is marked any more.
  EXPECT_TRUE(open.editor.buffer.blockMarked == false);
  // Any key but Enter or F closes the box and exports nothing.
  OpenEditor other(rig);
  // q is neither Enter nor F.
  other.run(rig, "<A-e>q<A-q>y");
  EXPECT_FALSE(rig.has("MATH7.EXS"));
  EXPECT_FALSE(other.editor.buffer.changed);
}

TEST(NotesExport, NotEnoughRoom) {
  NotesRig rig;
  putAnn(rig);
  OpenEditor open(rig);
  // One byte short of the room the export needs, 13 lines of 66 bytes plus 60000: 858 + 60000 - 1
  // = 60857 bytes free. The second Enter closes the message; nothing is written and the buffer
  // keeps its text.
  rig.files.freeSpaceOverride = 13 * 66 + 60000 - 1;
  open.run(rig, "<A-e><Enter><Enter><A-q>y");
  EXPECT_TRUE(rig.saw("Not enough room to export data."));
  EXPECT_FALSE(rig.has("MATH7.EXS"));
  EXPECT_FALSE(open.editor.buffer.changed);
  EXPECT_EQ(open.editor.buffer.line(8), "eight");
}

// Test notes name the entry by the short form "Unit" of their label in the export box, and export
// to MATH7.EXT rather than .EXS.
TEST(NotesExport, TestNotesShowTheirShortName) {
  NotesRig rig;
  rig.run.settings.testLabel = "  Unit 3";
  rig.run.settings.testSuffix = "Quiz";
  rig.run.settings.testWeight = "0";
  rig.put("MATH7.TST", fx::directory({"  Unit 3  Quiz"}, 1) +
                           fx::block(1, {"Class: MATH7           Unit 3  Quiz", kTeacher, "", "q"}, "Ms Smith"));
  OpenEditor open(rig, 2);
  open.run(rig, "<A-e><Esc><A-q>y");
  EXPECT_TRUE(rig.saw("EXPORT will copy the Notes data on Unit"));
  EXPECT_TRUE(rig.saw("to an unencrypted ASCII text file named MATH7.EXT."));
  EXPECT_TRUE(rig.saw("Notes on   Unit"));
}

TEST(NotesAttendance, AltXShowsTheCountsOnStudentNotesOnly) {
  NotesRig rig;
  rig.run.settings.absences = 3;
  rig.run.settings.unauthorisedAbsences = 1;
  rig.run.settings.lates = 0;
  EXPECT_EQ(attendanceLine(rig.run.settings), "Absences: 3   Unauth'd Absences: 1   Lates: 0");
  rig.run.settings.lates = -2;
  EXPECT_EQ(attendanceLine(rig.run.settings), "Absences: 3   Unauth'd Absences: 1   Lates: -2");
  putAnn(rig);
  OpenEditor open(rig);
  open.run(rig, "<A-x>z<A-q>y");
  EXPECT_TRUE(rig.saw("Absences: 3   Unauth'd Absences: 1   Lates: -2"));
  EXPECT_EQ(open.editor.buffer.line(13), "");  // the key that closed the box was not typed

  NotesRig tests;
  tests.run.settings.testLabel = "Quiz";
  tests.put("MATH7.TST", fx::directory({"Quiz"}, 1) + fx::block(1, {"Class: MATH7         Quiz", kTeacher}, "Ms Smith"));
  OpenEditor quiz(tests, 2);
  ASSERT_TRUE(quiz.opened);
  quiz.run(tests, "<A-x><A-q>y");
  EXPECT_FALSE(tests.saw("Absences:"));
}

}  // namespace
}  // namespace orvex::test
