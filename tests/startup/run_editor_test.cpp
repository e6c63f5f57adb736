// runEditor for lesson plans and documents, from the pick list to the saved file.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

struct CursorSeen {
  int row, col;
};

// Runs the editor once with documentKind 4 and the keys; the cursor is recorded at every wait.
int16_t runOnce(PlanRun& t, const std::string& keys, std::vector<CursorSeen>* cursors = nullptr) {
  t.fake.keyboard.onWait = [&t, cursors] {
    t.seen.push_back(screenText(t.fake.screen));
    if (cursors) cursors->push_back({t.fake.screen.cursorRow(), t.fake.screen.cursorColumn()});
  };
  t.keys(keys);
  int16_t notesAction = 0, documentKind = 4;
  runEditor(t.run, notesAction, documentKind);
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u) << "keys left over";
  return t.run.resultState;
}

TEST(RunEditorPlans, DocumentBegunTypedSavedAndQuit) {
  PlanRun t;
  t.run.settings.printerPort = 2;
  int16_t result = runOnce(t, "<Enter>001<Enter>Letter to Nelly<Enter>"
                              "Dear Nelly,<Enter>Hello<A-s><A-q>y");
  EXPECT_EQ(t.run.printerName, "LPT2");
  EXPECT_TRUE(t.sawText("Text Editor: EDITNOTE.001"));
  EXPECT_TRUE(t.sawText("Quit Editor?"));
  EXPECT_EQ(result, 4) << "a document editor shows the list again";
  EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    Letter to Nelly\r\n\r\nDear Nelly,\r\nHello\r\n");
  EXPECT_FALSE(t.has("^LESSON^.$$$"));
  EXPECT_FALSE(t.has("EDITNOTE.000"));

  // Opened again (as the run loop does for 4): the list holds the document and 002.
  t.run.resultState = 0;
  t.seen.clear();
  runOnce(t, "<Esc>");
  EXPECT_TRUE(t.sawText("NU-PLAN!.002  [Enter document description here"));
  EXPECT_TRUE(t.sawText("EDITNOTE.001  Letter to Nelly"));
}

TEST(RunEditorPlans, QuitWithUnsavedChangesAnsweredNoEndsTheRun) {
  PlanRun t;
  t.run.resultState = 0;
  int16_t result = runOnce(t, "<Enter>001<Enter>d<Enter>text<A-q>n");
  EXPECT_TRUE(t.sawText("Changes have been made to this file."));
  EXPECT_NE(result, 4);
  EXPECT_FALSE(t.has("EDITNOTE.001"));
}

TEST(RunEditorPlans, ReadsAndResavesAFileWithoutLosingItsLastLine) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    Old\r\nfirst\r\nlast without line end");
  // The cursor opens at the end of the last line.
  runOnce(t, "<Down><Enter>!<A-s><A-q>y");
  EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    Old\r\nfirst\r\nlast without line end!\r\n");
}

TEST(RunEditorPlans, HostLessonPlanFromTemplateToIndex) {
  PlanRun t(true);
  std::vector<CursorSeen> cursors;
  // Begin plan 001; the cursor waits on line 4 (row 5) at column 13.
  int16_t result = runOnce(t, "<Enter>001<Enter>Cells<Enter><A-q>y", &cursors);
  EXPECT_TRUE(t.sawText("Pick/Begin Lesson Plan"));
  EXPECT_TRUE(t.sawText("Lesson Plan: CLASS.001"));
  EXPECT_TRUE(t.sawText("Quit Lesson?")) << "nothing saved in this visit";
  EXPECT_EQ(result, 4);
  // The first wait of the editor.
  size_t first = 0;
  while (first < t.seen.size() && t.seen[first].find("Lesson Plan: CLASS.001") == std::string::npos) ++first;
  ASSERT_LT(first, t.seen.size());
  EXPECT_EQ(cursors[first].row, 5);
  EXPECT_EQ(cursors[first].col, 13);
  EXPECT_FALSE(t.has("CLASS.001"));

  // Again: plan 001 typed and saved, then 003; quitting after a save ends the run.
  t.run.resultState = 0;
  t.seen.clear();
  result = runOnce(t, "<Enter>001<Enter>Cells<Enter>Body<A-s><A-q>y");
  EXPECT_TRUE(t.sawText("Quit Editor?"));
  EXPECT_NE(result, 4);
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.001     Cells\r\n");
  const std::string plan = t.read("CLASS.001");
  EXPECT_EQ(plan.substr(0, plan.find("\r\n", plan.find("\r\n") + 2)),
            "CLASS.001     Cells\r\nTeacher: Ms Lee                         Created: 12-12-2026");
  EXPECT_NE(plan.find("\r\nUNIT: Body \r\n"), std::string::npos) << plan;

  t.run.resultState = 0;
  runOnce(t, "<Enter>003<Enter>Tissues<Enter><A-s><A-q>y");
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.001     Cells\r\nCLASS.003     Tissues\r\n");
}

TEST(RunEditorPlans, AltEShowsTheNotice) {
  PlanRun t(true);
  std::string during;
  t.clock.onTicks = [&](int n) {
    if (n == 36) during = screenText(t.fake.screen);
  };
  runOnce(t, "<Enter>001<Enter>Cells<Enter><A-e><A-q>y");
  EXPECT_NE(during.find("Export N/A in Lesson Planner"), std::string::npos);
}

TEST(RunEditorPlans, EscInTheListClosesTheEditor) {
  PlanRun t;
  t.fake.screen.writeText(10, 10, "start screen", 0x17);
  const std::string before = screenText(t.fake.screen);
  int16_t result = runOnce(t, "<Esc>");
  EXPECT_NE(result, 4);
  EXPECT_EQ(screenText(t.fake.screen), before);
}

}  // namespace
}  // namespace orvex::test
