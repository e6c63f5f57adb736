// Loading and saving notes entries in place, through the editor as the host starts it.
#include "storage/notes_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dialogs/key_wait.h"
#include "storage/notes_cipher.h"
#include "storage/notes_fixture.h"
#include "support/screen_check.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

const std::string kAnnHeader = "Class: MATH7      Student: Ann Lee";
const std::string kBobHeader = "Class: MATH7      Student: Bob Hart";
const std::string kTeacherLine = "Teacher: Ms Smith";

std::string stamp() {
  std::string clock = clockTextFor("09:00:00");
  while (!clock.empty() && clock.back() == ' ') clock.pop_back();
  return "12-12-2026   " + clock;
}

constexpr size_t kBlock2 = 116 * 66;

TEST(NotesSave, NewStudentEntryInANewFile) {
  NotesRig rig;
  rig.type("<Enter>Hello<A-s><A-q>y");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("You are beginning a new Notes file."));
  const std::string expected =
      fx::directory({"Ann Lee"}, 2) +
      fx::block(2, {kAnnHeader, kTeacherLine, "", "", stamp(), "", "Hello"}, "Ms Smith");
  const std::string file = rig.bytes("MATH7.STU");
  ASSERT_EQ(file.size(), 3864 + kBlock2);
  EXPECT_TRUE(sameBytes(file, expected, 2));
  EXPECT_EQ(file.substr(3840, 24), "2" + std::string(23, ' '));
  EXPECT_EQ(fx::storedRecord(file, 2, 1, 1).substr(kAnnHeader.size(), 3), "\xdb\xdb\xdb");
}

TEST(NotesSave, ANewNotesFileGivesOthersNoAccess) {
  const mode_t old = umask(022);
  NotesRig rig;
  rig.type("<Enter>Hello<A-s><A-q>y");
  rig.edit(1);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(rig.fp.path("MATH7.STU").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(NotesSave, SecondEntryIsAppendedAtTheEnd) {
  NotesRig rig;
  const std::string first = fx::block(2, {kAnnHeader, kTeacherLine, "", "notes of Ann"}, "Ms Smith");
  rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 2) + first);
  rig.run.settings.studentName = "Bob Hart";
  rig.type("x<A-s><A-q>y");
  rig.edit(1);
  const std::string expected = fx::directory({"Ann Lee", "Bob Hart"}, 2) + first +
                               fx::block(2, {kBobHeader, kTeacherLine, "", "", stamp(), "", "x"}, "Ms Smith");
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), expected, 2));
}

TEST(NotesSave, ExistingEntryTouchesOnlyItsBlock) {
  NotesRig rig;
  const std::string ann = fx::block(2, {kAnnHeader, kTeacherLine, "", "notes of Ann"}, "Ms Smith");
  const std::string bob = fx::block(2, {kBobHeader, kTeacherLine, "", "notes of Bob"}, "Ms Smith");
  const std::string cal = fx::block(2, {"Class: MATH7      Student: Cal", kTeacherLine, "", "Cal"}, "Ms Smith");
  rig.put("MATH7.STU", fx::directory({"Ann Lee", "Bob Hart", "Cal"}, 2) + ann + bob + cal);
  rig.run.settings.studentName = "Bob Hart";
  rig.type("more<A-s><A-q>y");
  rig.edit(1);
  const std::string expected =
      fx::directory({"Ann Lee", "Bob Hart", "Cal"}, 2) + ann +
      fx::block(2, {kBobHeader, kTeacherLine, "", "notes of Bob", "", "", stamp(), "", "more"}, "Ms Smith") + cal;
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), expected, 2));
  // The directory and the block read at the opening and again under the save's lock (to see
  // what other editors did meanwhile), one block write: nothing else.
  EXPECT_EQ(rig.files.count("readBlock"), 4);
  EXPECT_EQ(rig.files.count("writeBlock"), 1);
  EXPECT_EQ(rig.files.count("open"), 1);
  EXPECT_EQ(rig.files.count("lockRegion"), 1);
}

// The data folder removed while an entry is open: the notes file's handle still writes, into
// a file nobody can find again. The save says so instead of reporting nothing.
TEST(NotesSave, DataFolderRemovedWhileEditingIsReportedOnSave) {
  NotesRig rig;
  rig.run.settings.dataFolder = "C:\\DATA";
  std::filesystem::create_directory(rig.fp.path("DATA"));
  rig.put("DATA/MATH7.STU", fx::directory({"Ann Lee"}, 2) +
                                fx::block(2, {kAnnHeader, kTeacherLine, "", "notes of Ann"}, "Ms Smith"));
  rig.fp.keyboard.onWait = [&rig] {
    rig.seen.push_back(screenText(rig.fp.screen));
    if (rig.fp.keyboard.remaining() == 0 && rig.has("DATA")) {
      std::filesystem::remove_all(rig.fp.path("DATA"));
      rig.type("<A-s><Enter><Esc><A-q>n");  // the alert, its retry, giving up, quitting unsaved
    }
  };
  rig.type("more");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("Cannot access C:\\DATA"));
  EXPECT_TRUE(rig.saw("(folder not found)"));
}

// A line of all 66 columns whose last enciphered byte is 0x20 cannot be stored whole (the
// reader takes that byte for filling): the save and the save on quitting stop with an alert,
// nothing is written, and once the line is shorter the entry saves.
TEST(NotesSave, FullLineThatWouldLoseItsLastCharacterIsNotSaved) {
  const NotesCipher cipher = NotesCipher::forTeacher("Ms Smith");
  std::string line(66, 'a');
  line.back() = static_cast<char>(static_cast<unsigned char>(runningKeyCipher(line, cipher.teacherKey).back()) ^ 'a' ^ ' ');
  ASSERT_EQ(runningKeyCipher(line, cipher.teacherKey).back(), ' ');
  ASSERT_GT(static_cast<unsigned char>(line.back()), 32);
  NotesRig rig;
  const std::string ann = fx::directory({"Ann Lee"}, 2) + fx::block(2, {kAnnHeader, kTeacherLine, "", "notes"}, "Ms Smith");
  rig.put("MATH7.STU", ann);
  rig.type(line + "<A-s><Enter><A-q><Enter><Enter><BS><A-s><A-q>y");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("Line 9 cannot be saved whole in encrypted form:"));
  EXPECT_TRUE(rig.saw("its last character would be lost."));
  EXPECT_EQ(rig.files.count("writeBlock"), 1) << "only the save after the line was shortened";
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"),
                        fx::directory({"Ann Lee"}, 2) +
                            fx::block(2, {kAnnHeader, kTeacherLine, "", "notes", "", "", stamp(), "", line.substr(0, 65)},
                                      "Ms Smith"),
                        1));
}

TEST(NotesSave, PlainEntryIsEncipheredAfterTheFirstEncipherQuestion) {
  NotesRig rig;
  const std::string plainHeader = "Teacher: " + kNoTeacher;
  rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 1) +
                           fx::block(1, {kAnnHeader, plainHeader, "", "old plain notes"}, kNoTeacher));
  // Esc to the question keeps the file plain; Enter enciphers it.
  const std::string before = rig.bytes("MATH7.STU");
  rig.type("<A-s><Esc><A-q>y");
  rig.edit(1);
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), before));
  rig.type("<A-s><Enter><A-q>y");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("For the first time, these notes will be saved"));
  EXPECT_TRUE(rig.saw("in encrypted format with the teacher's name:"));
  EXPECT_TRUE(rig.saw("Press Enter to go ahead, or Esc to cancel."));
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"),
            fx::directory({"Ann Lee"}, 1) +
                fx::block(1, {kAnnHeader, kTeacherLine, "", "old plain notes", "", "", stamp()}, "Ms Smith"), 1));
}

TEST(NotesSave, OlderFormIsOpenedChangedAndSavedInTheCurrentForm) {
  NotesRig rig;
  rig.put("MATH7.STU",
          fx::directory({"Ann Lee"}, 1) + fx::olderBlock(1, {kAnnHeader, kTeacherLine, "", "1994 notes"}, "Ms Smith"));
  rig.type("<A-q><Enter>");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("Changes have been made to this file."));
  EXPECT_TRUE(rig.saw("Do you want to save these changes?"));
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"),
            fx::directory({"Ann Lee"}, 1) +
                fx::block(1, {kAnnHeader, kTeacherLine, "", "1994 notes", "", "", stamp()}, "Ms Smith"), 1));
}

TEST(NotesOpen, AccessDeniedUnderAnotherTeacherLeavesTheFileAlone) {
  for (const std::string& other : {std::string("Mr Jones"), kNoTeacher}) {
    NotesRig rig;
    const std::string file = fx::directory({"Ann Lee"}, 1) +
                             fx::block(1, {kAnnHeader, kTeacherLine, "", "private"}, "Ms Smith");
    rig.put("MATH7.STU", file);
    rig.run.settings.teacherName = other;
    rig.type("<Enter>");
    rig.edit(1);
    EXPECT_TRUE(rig.saw("Access denied to encrypted notes on Ann Lee.")) << other;
    EXPECT_FALSE(rig.saw("Press Esc to cancel entire operation."));
    EXPECT_FALSE(rig.saw("private"));
    EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), file));
    EXPECT_EQ(rig.fp.keyboard.remaining(), 0u);
  }
}

TEST(NotesOpen, BlockNeverWrittenOpensAsNewAndIsWrittenAtItsPlace) {
  NotesRig rig;
  const std::string ann = fx::block(2, {kAnnHeader, kTeacherLine, "", "notes of Ann"}, "Ms Smith");
  // The directory names Bob, but the save was given up before his block was written.
  rig.put("MATH7.STU", fx::directory({"Ann Lee", "Bob Hart"}, 2) + ann);
  rig.run.settings.studentName = "Bob Hart";
  rig.type("new<A-s><A-q>y");
  rig.edit(1);
  EXPECT_FALSE(rig.saw("Cannot read"));
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), fx::directory({"Ann Lee", "Bob Hart"}, 2) + ann +
                                        fx::block(2, {kBobHeader, kTeacherLine, "", "", stamp(), "", "new"}, "Ms Smith")));
}

TEST(NotesOpen, GapLeftByTwoLostBlocksIsFilledBlank) {
  NotesRig rig;
  const std::string ann = fx::block(1, {kAnnHeader, kTeacherLine, "", "A"}, "Ms Smith");
  rig.put("MATH7.STU", fx::directory({"Ann Lee", "Bob Hart", "Cal"}, 1) + ann);
  rig.run.settings.studentName = "Cal";
  rig.type("c<A-s><A-q>y");
  rig.edit(1);
  const std::string file = rig.bytes("MATH7.STU");
  ASSERT_EQ(file.size(), 3864 + 3 * 58 * 66u);
  EXPECT_EQ(file.substr(3864 + 58 * 66, 58 * 66), std::string(58 * 66, ' '));
  // Bob's blank block opens as a new entry too.
  rig.run.settings.studentName = "Bob Hart";
  rig.type("b<A-s><A-q>y");
  rig.edit(1);
  EXPECT_EQ(rig.bytes("MATH7.STU").substr(3864 + 58 * 66, 58 * 66),
            fx::block(1, {kBobHeader, kTeacherLine, "", "", stamp(), "", "b"}, "Ms Smith"));
}

// The part that is there is shown (with a warning); the entry counts as changed, and
// quitting without saving leaves the file as it was.
TEST(NotesOpen, BlockCutOffPartWayOpensWhatIsThere) {
  NotesRig rig;
  const std::string ann = fx::block(2, {kAnnHeader, kTeacherLine, "", "notes of Ann"}, "Ms Smith");
  const std::string file = fx::directory({"Ann Lee"}, 2) + ann.substr(0, 1000);
  rig.put("MATH7.STU", file);
  rig.type("<Enter><A-q>n");
  rig.edit(1);
  EXPECT_FALSE(rig.saw("Cannot read MATH7.STU"));
  EXPECT_TRUE(rig.saw("These notes were cut off in MATH7.STU."));
  EXPECT_TRUE(rig.saw("notes of Ann"));
  EXPECT_TRUE(rig.saw("Do you want to save these changes?"));
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), file));
}

// Two editors began the same new file; the other one saved first. This one's save takes the
// other's directory and adds its entry after it instead of creating the file anew.
TEST(NotesSave, NewFileCreatedMeanwhileByAnotherEditorIsKept) {
  NotesRig rig;
  const std::string bob = fx::block(2, {kBobHeader, kTeacherLine, "", "Bob's notes"}, "Ms Smith");
  rig.type("<Enter>");
  rig.fp.keyboard.onWait = [&] {
    rig.seen.push_back(screenText(rig.fp.screen));
    if (rig.seen.size() == 2) rig.put("MATH7.STU", fx::directory({"Bob Hart"}, 2) + bob);
  };
  rig.type("x<A-s><A-q>y");
  rig.edit(1);
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"),
                        fx::directory({"Bob Hart", "Ann Lee"}, 2) + bob +
                            fx::block(2, {kAnnHeader, kTeacherLine, "", "", stamp(), "", "x"}, "Ms Smith"),
                        2));
}

}  // namespace
}  // namespace orvex::test
