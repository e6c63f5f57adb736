// Ctrl-R from the opening of a stored notes entry or lesson plan to the bytes saved: the
// locked header lines keep the text even where it occurs in them.
#include <gtest/gtest.h>

#include "dialogs/key_wait.h"
#include "startup/run_editor.h"
#include "storage/notes_fixture.h"
#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

TEST(FindReplaceFiles, NotesEntryKeepsItsHeaderLines) {
  NotesRig rig;
  const std::string header = "Class: MATH7      Student: Bob Hart";
  const std::string teacher = "Teacher: Ms Smith";
  const std::string ann = fx::block(2, {"Class: MATH7      Student: Ann Lee", teacher, "", "Bob helps"}, "Ms Smith");
  const std::string bob = fx::block(2, {header, teacher, "", "notes of Bob", "bob was late"}, "Ms Smith");
  rig.put("MATH7.STU", fx::directory({"Ann Lee", "Bob Hart"}, 2) + ann + bob);
  rig.run.settings.studentName = "Bob Hart";
  rig.type("<C-r>Bob<Enter>Robert<Enter>a<Enter><A-s><A-q>y");
  rig.edit(1);
  EXPECT_EQ(rig.fp.keyboard.remaining(), 0u);
  EXPECT_TRUE(rig.saw("Replaced: 2"));
  std::string stamp = clockTextFor("09:00:00");
  while (!stamp.empty() && stamp.back() == ' ') stamp.pop_back();
  const std::string expected =
      fx::directory({"Ann Lee", "Bob Hart"}, 2) + ann +
      fx::block(2, {header, teacher, "", "notes of Robert", "Robert was late", "", "",
                    "12-12-2026   " + stamp},
                "Ms Smith");
  EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), expected, 2));
}

TEST(FindReplaceFiles, LessonPlanKeepsItsHeaderLines) {
  PlanRun t(true);
  t.write("CLASS.001", "CLASS.001     Cats\r\nTeacher: Ms Lee (cats)\r\n\r\ncats and dogs\r\nmore Cats\r\n");
  // Open plan 001 (below the new-plan line), replace all, save, quit.
  t.keys("<Down><Enter><C-r>cats<Enter>birds<Enter>a<Enter><A-s><A-q>y");
  int16_t notesAction = 0, documentKind = 4;
  runEditor(t.run, notesAction, documentKind);
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u);
  EXPECT_TRUE(t.sawText("Replaced: 2"));
  EXPECT_EQ(t.read("CLASS.001"),
            "CLASS.001     Cats\r\nTeacher: Ms Lee (cats)\r\n\r\nbirds and dogs\r\nmore birds\r\n");
}

}  // namespace
}  // namespace orvex::test
