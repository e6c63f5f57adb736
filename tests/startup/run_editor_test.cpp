// runEditor for lesson plans and documents, from the pick list to the saved file.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/editor.h"
#include "startup/command_line.h"
#include "startup/parameter_bytes.h"
#include "startup/program.h"
#include "startup/run_editor.h"
#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

namespace field = test::field;

struct CursorSeen {
  int row, col;
};

// Runs the editor once with documentKind 4 and the keys; the cursor is recorded at every wait.
EditorEnd runOnce(PlanRun& t, const std::string& keys, std::vector<CursorSeen>* cursors = nullptr) {
  t.fake.keyboard.onWait = [&t, cursors] {
    t.seen.push_back(screenText(t.fake.screen));
    if (cursors) cursors->push_back({t.fake.screen.cursorRow(), t.fake.screen.cursorColumn()});
  };
  t.keys(keys);
  int16_t notesAction = 0, documentKind = 4;
  const EditorEnd end = runEditor(t.run, notesAction, documentKind);
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u) << "keys left over";
  return end;
}

// A file from DOS that ends with its end-of-file mark opens without a word and keeps every
// line through a save; the mark itself is not text.
TEST(RunEditorPlans, DocumentEndingInAnEndOfFileMarkKeepsEveryLine) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    From DOS\r\nfirst\r\nlast\r\n\x1a");
  runOnce(t, "<Down><Enter><C-End>!<A-s><A-q>y");
  EXPECT_FALSE(t.sawText("cannot be shown whole"));
  EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    From DOS\r\nfirst\r\nlast!\r\n");
}

TEST(RunEditorPlans, DataFolderRemovedWhileEditingIsReportedWithTheReason) {
  PlanRun t;
  t.run.settings.dataFolder = "C:\\DATA";
  std::filesystem::create_directory(t.fake.path("DATA"));
  t.write("DATA/EDITNOTE.001", "12-12-2026    Letter\r\n");
  t.fake.keyboard.onWait = [&t] {
    t.seen.push_back(screenText(t.fake.screen));
    if (t.fake.keyboard.remaining() == 0 && t.has("DATA")) {
      std::filesystem::remove_all(t.fake.path("DATA"));
      t.keys("<A-s><Esc><A-q>n");
    }
  };
  t.keys("<Down><Enter>x");
  int16_t notesAction = 0, documentKind = 4;
  runEditor(t.run, notesAction, documentKind);
  EXPECT_TRUE(t.sawText("Cannot write EDITNOTE.001"));
  EXPECT_TRUE(t.sawText("C:\\DATA: folder not found"));
}

TEST(RunEditorPlans, DocumentBegunTypedSavedAndQuit) {
  PlanRun t;
  t.run.settings.printerPort = 2;
  EditorEnd result = runOnce(t, "<Enter>001<Enter>Letter to Nelly<Enter>"
                              "Dear Nelly,<Enter>Hello<A-s><A-q>y");
  EXPECT_EQ(t.run.printerName, "LPT2");
  EXPECT_TRUE(t.sawText("Text Editor: EDITNOTE.001"));
  EXPECT_TRUE(t.sawText("Quit Editor?"));
  EXPECT_EQ(result, EditorEnd::OpenAgain) << "a document editor shows the list again";
  EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    Letter to Nelly\r\n\r\nDear Nelly,\r\nHello\r\n");
  EXPECT_FALSE(t.has("^LESSON^.$$$"));
  EXPECT_FALSE(t.has("EDITNOTE.000"));

  // Opened again (as the run loop does): the list holds the document and 002.
  t.seen.clear();
  runOnce(t, "<Esc>");
  EXPECT_TRUE(t.sawText("NU-PLAN!.002  [Enter document description here"));
  EXPECT_TRUE(t.sawText("EDITNOTE.001  Letter to Nelly"));
}

TEST(RunEditorPlans, QuitWithUnsavedChangesAnsweredNoEndsTheRun) {
  PlanRun t;
  EditorEnd result = runOnce(t, "<Enter>001<Enter>d<Enter>text<A-q>n");
  EXPECT_TRUE(t.sawText("Changes have been made to this file."));
  EXPECT_EQ(result, EditorEnd::Closed);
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
  EditorEnd result = runOnce(t, "<Enter>001<Enter>Cells<Enter><A-q>y", &cursors);
  EXPECT_TRUE(t.sawText("Pick/Begin Lesson Plan"));
  EXPECT_TRUE(t.sawText("Lesson Plan: CLASS.001"));
  EXPECT_TRUE(t.sawText("Quit Lesson?")) << "nothing saved in this visit";
  EXPECT_EQ(result, EditorEnd::OpenAgain);
  // The first wait of the editor.
  size_t first = 0;
  while (first < t.seen.size() && t.seen[first].find("Lesson Plan: CLASS.001") == std::string::npos) ++first;
  ASSERT_LT(first, t.seen.size());
  EXPECT_EQ(cursors[first].row, 5);
  EXPECT_EQ(cursors[first].col, 13);
  EXPECT_FALSE(t.has("CLASS.001"));

  // Again: plan 001 typed and saved, then 003; quitting after a save ends the run.
  t.seen.clear();
  result = runOnce(t, "<Enter>001<Enter>Cells<Enter>Body<A-s><A-q>y");
  EXPECT_TRUE(t.sawText("Quit Editor?"));
  EXPECT_EQ(result, EditorEnd::Closed);
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.001     Cells\r\n");
  const std::string plan = t.read("CLASS.001");
  EXPECT_EQ(plan.substr(0, plan.find("\r\n", plan.find("\r\n") + 2)),
            "CLASS.001     Cells\r\nTeacher: Ms Lee                         Created: 12-12-2026");
  EXPECT_NE(plan.find("\r\nUNIT: Body \r\n"), std::string::npos) << plan;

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
  EditorEnd result = runOnce(t, "<Esc>");
  EXPECT_EQ(result, EditorEnd::Closed);
  EXPECT_EQ(screenText(t.fake.screen), before);
}

// The host's request for lesson plans, from the parameter file to the result word.
TEST(RunEditorPlans, HostRunOfTheLessonPlanner) {
  PlanRun t(true);
  HostParameters p;
  p.integers[field::kDocumentKind] = 4;
  p.texts[5] = "C:";           // dataDrive
  p.texts[6] = "C:\\";         // dataFolder
  p.texts[7] = "03-04-2026";   // todayDate
  p.texts[8] = "BIO10";        // className
  p.texts[9] = "Biology";      // courseTitle
  p.texts[15] = "Ms Lee";      // teacherName
  t.write("ORVEX.DAT", p.bytes());
  t.write("BIO10.001", "BIO10.001     Cells\r\nTeacher: Ms Lee\r\n");
  // Quit plan 001 unchanged: "Quit Lesson?" and the list again; then begin 002, save, quit.
  t.keys("<Down><Enter><A-q>y<Enter>002<Enter>Tissues<Enter><A-s><A-q>y");
  RunOptions options;
  options.consoleLine = [](const std::string&) {};
  runProgram(t.run, normaliseCommandLine("\xEA"), options);
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u);
  EXPECT_TRUE(t.sawText("Pick/Begin Lesson Plan"));
  EXPECT_TRUE(t.sawText("Lesson Plan: BIO10.001"));
  EXPECT_TRUE(t.sawText("Quit Lesson?"));
  EXPECT_TRUE(t.sawText("Quit Editor?"));
  EXPECT_EQ(t.read("ORVEX.DAT"), std::string(2, '\0')) << "result word 0";
  EXPECT_EQ(t.read("BIO10.000"), "-= Biology =-\r\nBIO10.001     Cells\r\nBIO10.002     Tissues\r\n");
  const std::string plan = t.read("BIO10.002");
  EXPECT_EQ(plan.substr(0, plan.find("UNIT")),
            "BIO10.002     Tissues\r\nTeacher: Ms Lee                         Created: 03-04-2026\r\n\r\n");
}

// An alert closed with Ctrl-D leaves 4 in the host's word; that is no request to open the
// editor again. Saved, a printout that cannot start, then quit: the run ends with word 4.
TEST(RunEditorPlans, AlertClosedWithCtrlDDoesNotReopenTheEditor) {
  PlanRun t(true);
  HostParameters p;
  p.integers[field::kDocumentKind] = 4;
  p.texts[5] = "C:";           // dataDrive
  p.texts[6] = "C:\\";         // dataFolder
  p.texts[8] = "BIO10";        // className
  t.write("ORVEX.DAT", p.bytes());
  t.write("BIO10.001", "BIO10.001     Cells\r\nTeacher: Ms Lee\r\n");
  t.keys("<Down><Enter><A-s><A-f>Q:\\X.RPT<Enter><A-p><Enter><C-d><Esc><A-q>y");
  RunOptions options;
  options.consoleLine = [](const std::string&) {};
  runProgram(t.run, normaliseCommandLine("\xEA"), options);
  EXPECT_TRUE(t.sawText("CANNOT PRINT TO: Q:\\X.RPT"));
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u);
  EXPECT_EQ(t.read("ORVEX.DAT"), std::string("\x04\0", 2));
}

}  // namespace
}  // namespace orvex::test
