/*
 * Tests PlanStore, which takes a Run and a PlanSession and gives the editor its title, its quit
 * dialog, its save and its export notice. quit returns whether the editor closes, and openAgain
 * then tells whether the file list should come back. A save writes each line with CR LF, clears
 * the buffer's changed flag and resultState, and in host mode also marks the session saved and
 * rebuilds the lesson index CLASS.000.
 */
#include "storage/plan_store.h"

#include <gtest/gtest.h>

#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

// Numbers lines from 1, with the changed flag chosen by the caller.
EditBuffer bufferOf(const std::vector<std::string>& lines, bool changed) {
  EditBuffer buffer;
  for (const auto& line : lines) buffer.line(++buffer.lastLine) = line;
  buffer.changed = changed;
  return buffer;
}

TEST(PlanStore, TitleNamesTheFile) {
  PlanRun host(true), alone(false);
  EXPECT_EQ(PlanStore(host.run, {"CLASS.004", false}).title(), "Lesson Plan: CLASS.004");
  EXPECT_EQ(PlanStore(alone.run, {"EDITNOTE.004", false}).title(), "Text Editor: EDITNOTE.004");
}

// With no changes there is a single quit question that defaults to no. A host that saved during
// this visit ends the run instead of returning to the list. resultState stays at 9, and no box is
// left open.
TEST(PlanStore, QuitWithoutChanges) {
  struct Case {
    const char* what;
    bool host;
    bool saved;
    std::string keys;
    std::string question;
    bool closes;
    bool openAgain;
  };
  const Case cases[] = {
      {"host before a save: back to the list", true, false, "y", "Quit Lesson?   yes [NO]", true, true},
      {"host after a save: the run ends", true, true, "y", "Quit Editor?   yes [NO]", true, false},
      {"document: back to the list", false, false, "y", "Quit Editor?   yes [NO]", true, true},
      {"default no", false, false, "<Enter>", "Quit Editor?", false, false},
      {"Esc", true, false, "<Right><Esc>", "Quit Lesson?", false, false},
  };
  for (const auto& c : cases) {
    PlanRun t(c.host);
    PlanStore store(t.run, {"CLASS.001", c.saved});
    EditBuffer buffer = bufferOf({"a", "b", "c"}, false);
    t.keys(c.keys);
    t.run.resultState = 9;
    EXPECT_EQ(store.quit(buffer), c.closes) << c.what;
    EXPECT_EQ(store.openAgain(), c.openAgain) << c.what;
    EXPECT_EQ(t.run.resultState, 9) << c.what << ": the host's word is left alone";
    EXPECT_TRUE(t.sawText(c.question)) << c.what << "\n" << (t.seen.empty() ? "" : t.seen[0]);
    EXPECT_EQ(t.run.openBox, nullptr);
  }
}

// With changes the save question defaults to yes. Yes writes "new" and two empty lines and sets
// resultState to 0. No closes without writing, and Esc returns to the editor.
TEST(PlanStore, QuitWithChangesAsksToSave) {
  struct Case {
    const char* what;
    bool host;
    std::string keys;
    bool closes;
    bool written;
    bool openAgain;
    int result;  // the host's word: a save clears it
  };
  const Case cases[] = {
      {"document, yes: saved, back to the list", false, "<Enter>", true, true, true, 0},
      {"lesson, yes: saved, the run ends", true, "y", true, true, false, 0},
      {"no: closes without saving", false, "n", true, false, false, 9},
      {"Esc: back to the editor", true, "<Esc>", false, false, false, 9},
  };
  for (const auto& c : cases) {
    PlanRun t(c.host);
    t.write("PLAN.001", "old\r\n");
    PlanStore store(t.run, {"PLAN.001", false});
    EditBuffer buffer = bufferOf({"new", "", ""}, true);
    t.keys(c.keys);
    t.run.resultState = 9;
    EXPECT_EQ(store.quit(buffer), c.closes) << c.what;
    EXPECT_TRUE(t.sawText(c.host ? "Quit Lesson" : "Quit Editor")) << c.what;
    EXPECT_TRUE(t.sawText("Changes have been made to this file.")) << c.what;
    EXPECT_TRUE(t.sawText("Do you want to save these changes?  [YES] no ")) << c.what;
    EXPECT_EQ(t.read("PLAN.001"), c.written ? "new\r\n\r\n\r\n" : "old\r\n") << c.what;
    EXPECT_EQ(t.run.resultState, c.result) << c.what;
    EXPECT_EQ(store.openAgain(), c.openAgain) << c.what;
    EXPECT_EQ(buffer.changed, !c.written) << c.what;
  }
}

TEST(PlanStore, ExportWordingInTheQuestion) {
  PlanRun t;
  PlanStore store(t.run, {"EDITNOTE.001", false});
  EditBuffer buffer = bufferOf({"x"}, true);
  buffer.changedByExport = true;
  t.keys("<Esc>");
  EXPECT_FALSE(store.quit(buffer));
  EXPECT_TRUE(t.sawText("Changes have been made due to EXPORT."));
}

// Yes meets a disk-full error; Esc in its box brings the save question back, and n then closes
// with the file and the changed flag untouched.
TEST(PlanStore, FailedSaveOnQuitAsksAgain) {
  PlanRun t;
  t.write("EDITNOTE.001", "old\r\n");
  PlanStore store(t.run, {"EDITNOTE.001", false});
  EditBuffer buffer = bufferOf({"new"}, true);
  t.files.failNext("writeBlock", dosError::kDiskFull);
  t.files.freeSpaceOverride = 0;
  // Yes, Esc in the error box: the question again; then No.
  t.keys("y<Esc>n");
  EXPECT_TRUE(store.quit(buffer));
  EXPECT_TRUE(t.sawText("DISK FULL"));
  EXPECT_EQ(t.timesSeen("Do you want to save these changes?"), 2);
  EXPECT_EQ(t.read("EDITNOTE.001"), "old\r\n");
  EXPECT_TRUE(buffer.changed);
}

// Each host save rewrites the index: the course title line, then the first line of every saved
// plan in number order.
TEST(PlanStore, HostSaveRebuildsTheLessonIndex) {
  PlanRun t(true);
  EditBuffer first = bufferOf({"CLASS.001     Cells", "Teacher: Ms Lee", ""}, true);
  PlanStore store1(t.run, {"CLASS.001", false});
  store1.save(first);
  EXPECT_TRUE(store1.session().savedThisVisit);
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.001     Cells\r\n");
  EditBuffer third = bufferOf({"CLASS.003     Tissues", "Teacher: Ms Lee", ""}, true);
  PlanStore store3(t.run, {"CLASS.003", false});
  store3.save(third);
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.001     Cells\r\nCLASS.003     Tissues\r\n");
  EXPECT_FALSE(t.has("^LESSON^.$$$"));
}

TEST(PlanStore, SaveOnQuitAlsoRebuildsTheIndex) {
  PlanRun t(true);
  PlanStore store(t.run, {"CLASS.002", false});
  EditBuffer buffer = bufferOf({"CLASS.002     Methods", "Teacher: Ms Lee", ""}, true);
  t.keys("y");
  EXPECT_TRUE(store.quit(buffer));
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.002     Methods\r\n");
}

// A document save writes no index file and does not mark the session saved.
TEST(PlanStore, DocumentSaveWritesNoIndex) {
  PlanRun t;
  PlanStore store(t.run, {"EDITNOTE.001", false});
  EditBuffer buffer = bufferOf({"12-12-2026    Letter"}, true);
  store.save(buffer);
  EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    Letter\r\n");
  EXPECT_FALSE(t.has("EDITNOTE.000"));
  EXPECT_FALSE(store.session().savedThisVisit);
}

// The notice stays for 36 clock ticks; onTicks captures the screen while it is up. For the 28- and
// 29-character notices col is 40 - 14 = 26, and 11 * 81 + 25 is row 12, column 26 in the captured
// text.
TEST(PlanStore, ExportIsANoticeOfTwoSeconds) {
  for (bool host : {true, false}) {
    PlanRun t(host);
    t.fake.screen.writeText(5, 5, "text under the notice", 0x1b);
    const std::string before = screenText(t.fake.screen);
    std::string during;
    int ticks = 0;
    t.clock.onTicks = [&](int n) {
      during = screenText(t.fake.screen);
      ticks += n;
    };
    PlanStore store(t.run, {"CLASS.001", false});
    store.exportNotice();
    const std::string notice = host ? "Export N/A in Lesson Planner" : "Export N/A in Document Editor";
    EXPECT_NE(during.find(notice), std::string::npos) << during;
    EXPECT_EQ(ticks, 36);
    // Centred on row 12 in yellow on black.
    const int col = 40 - static_cast<int>(notice.size()) / 2;
    EXPECT_EQ(during.substr(11 * 81 + static_cast<size_t>(col) - 1, notice.size()), notice);
    EXPECT_EQ(screenText(t.fake.screen), before) << "the notice takes itself away";
    EXPECT_EQ(t.run.openBox, nullptr);
  }
}

}  // namespace
}  // namespace orvex::test
