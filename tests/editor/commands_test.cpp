/*
 * Tests the editor's help box, its command keys and the edit lock on the first two lines, through
 * EditorHarness. Commands such as print, dial and manual are std::function members of
 * editor->commands that tests replace with counters or recorders. Saving, exporting and quitting
 * go to the harness's recording store, whose counters and closeOnQuit flag the tests read and set.
 * Screens recorded while the editor waits (waitScreens, screenWith) let a test inspect a box that
 * is gone by the time keys() returns.
 */
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

// Whether a recorded screen shows text at (row, col).
bool shows(const std::string& shot, int row, int col, const std::string& text) {
  // Columns are 1-based; an empty shot, as screenWith gives when no screen matched, shows nothing.
  if (shot.empty()) return false;
  return EditorHarness::rowOf(shot, row).substr(static_cast<size_t>(col - 1), text.size()) == text;
}

TEST(HelpBox, LessonPlanHelpThenDownIsPassedOn) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  // The title makes the host-mode editor show the Lesson Planner help.
  h.store->titleText = "Lesson Plan: MATH.001";
  h.loadNumbered(10);
  h.open();
  h.keys("<Up><Up><A-h><Down>");
  const std::string shot = h.screenWith("Lesson Planner Editing Keys");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(shows(shot, 8, 14, "[Lesson Planner Editing Keys]"));
  EXPECT_TRUE(shows(shot, 10, 16, "Ctrl-Home: Top of doc't.  Ctrl-End: End of doc't."));
  EXPECT_TRUE(shows(shot, 11, 18, "Home/F7: Start of line.   End/F8: End of line.  "));
  EXPECT_TRUE(shows(shot, 12, 16, "PgUp/PgDn: Page up/down.     Alt-K: Dial a number."));
  EXPECT_TRUE(shows(shot, 13, 22, "Del: Delete right.     Alt-D: Delete to EOL."));
  EXPECT_TRUE(shows(shot, 14, 22, "Ins: Insert/Overstrike.  Tab: Tab 4 spaces."));
  EXPECT_TRUE(shows(shot, 15, 18, "Shift-\x19: Mark block.     Shift-\x18: Unmark block."));
  EXPECT_TRUE(shows(shot, 16, 15, "\x1b" "Backspace: Delete text left OR delete marked block."));
  EXPECT_TRUE(shows(shot, 17, 20, "Alt-Q: Quit editor."));
  EXPECT_TRUE(shows(shot, 17, 42, "F1: Online manual."));
  EXPECT_TRUE(shows(shot, 18, 29, "Alt-F: Print to file."));
  EXPECT_TRUE(shows(shot, 19, 20, "Alt-O: Override edit-lock on lines 1 & 2."));
  EXPECT_TRUE(shows(shot, 21, 13, "\xd4"));  // bottom of the frame: top + 13
  // Down closed the help and moved the cursor down one line.
  EXPECT_EQ(h.view().cursorLine, 9);
  EXPECT_EQ(screenText(h.screen()).find("Editing Keys"), std::string::npos);
  EXPECT_EQ(h.shown(10), "line 9");
  EXPECT_EQ(h.run.openBox, nullptr);
}

TEST(HelpBox, StudentNotesShowAttendanceAndTheOtherKeyPair) {
  FakeClock clock;
  // With PlainKeyboard the help lists Alt-M and Alt-U for blocks instead of the shifted arrows.
  PlainKeyboard plain(clock);
  EditorHarness h({.kind = documentKind::kStudentNotes, .standalone = false,
                   .lockOverride = false},
                  &plain);
  h.load({"head", "Teacher: x", "notes"});
  h.open();
  h.keys("<A-h><Esc>");
  const std::string shot = h.screenWith("Notes Editing Keys");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(shows(shot, 15, 20, "Alt-M: Mark block.       Alt-U: Unmark block."));
  EXPECT_TRUE(shows(shot, 17, 45, "Alt-X: Attendance."));
  EXPECT_EQ(shot.find("F1: Online manual."), std::string::npos);
  EXPECT_EQ(shot.find("Alt-O"), std::string::npos);
  // Without the F1 and Alt-O lines this frame ends one row higher than the Lesson Planner one.
  EXPECT_TRUE(shows(shot, 20, 13, "\xd4"));  // top + 12
  // Esc only closed the help.
  EXPECT_EQ(h.store->quits, 0);
  EXPECT_EQ(screenText(h.screen()).find("Editing Keys"), std::string::npos);
}

TEST(HelpBox, FOneOpensTheManualAndComesBack) {
  EditorHarness h;
  int manuals = 0;
  h.editor->commands.manual = [&](Editor&) { ++manuals; };
  h.loadNumbered(5);
  h.open();
  // F1 runs the manual with the help open; the help is shown again and Alt-S then saves.
  h.keys("<A-h><F1><A-s>");
  EXPECT_EQ(manuals, 1);
  // The help was shown twice: before and after the manual.
  int helpWaits = 0;
  for (const auto& shot : h.waitScreens)
    if (shot.find("Document Editing Keys") != std::string::npos) ++helpWaits;
  EXPECT_EQ(helpWaits, 2);
  EXPECT_EQ(h.store->saves, 1);  // Alt-S in the help is handled by the editor
}

TEST(CommandKeys, EachKeyReachesItsCommand) {
  EditorHarness h;
  std::vector<std::string> calls;
  // Each recorder holds calls by reference and its name by value, so one factory serves all five
  // commands.
  auto record = [&](const char* name) { return [&calls, name](Editor&) { calls.push_back(name); }; };
  h.editor->commands.print = record("print");
  h.editor->commands.printToFile = record("file");
  h.editor->commands.dial = record("dial");
  h.editor->commands.manual = record("manual");
  h.editor->commands.attendance = record("attendance");
  h.loadNumbered(5);
  h.open();
  // x marks the buffer changed; Alt-S, Ctrl-F3 and Alt-E make two saves and one export, and the
  // rest reach their commands in key order.
  h.keys("x<A-s><C-F3><A-p><A-f><A-k><F1><A-x><A-e>");
  EXPECT_EQ(h.store->saves, 2);
  EXPECT_EQ(h.store->exports, 1);
  // Alt-X is for student notes only.
  EXPECT_EQ(calls, (std::vector<std::string>{"print", "file", "dial", "manual"}));
  EXPECT_FALSE(h.buffer().changed);  // the recording store's save clears it
  EXPECT_TRUE(h.screen().cursorVisible());

  EditorHarness notes({.kind = documentKind::kStudentNotes, .standalone = false});
  int attendance = 0;
  notes.editor->commands.attendance = [&](Editor&) { ++attendance; };
  notes.load({"a", "b"});
  notes.open();
  notes.keys("<A-x>");
  EXPECT_EQ(attendance, 1);
}

TEST(CommandKeys, EmptyCommandsDoNothing) {
  EditorHarness h;
  h.loadNumbered(5);
  h.open();
  // An empty keys call settles the screen so before holds the drawn editor.
  h.keys("");
  const std::string before = screenText(h.screen());
  // With no commands set none of these keys changes the screen, nor do the unbound F2 and Alt-Z.
  h.keys("<A-p><A-f><A-k><F1><A-x><F2><A-z>");
  EXPECT_EQ(screenText(h.screen()), before);
}

TEST(CommandKeys, QuitUnmarksAndAsksTheStore) {
  EditorHarness h;
  // The store refuses to close, so keys() keeps returning false.
  h.store->closeOnQuit = false;
  h.loadNumbered(5);
  h.open();
  EXPECT_FALSE(h.keys("<Up><S-Down><A-q>"));
  EXPECT_EQ(h.store->quits, 1);
  EXPECT_FALSE(h.buffer().blockMarked);
  // Esc with no block marked also asks the store to quit.
  EXPECT_FALSE(h.keys("<Esc>"));
  EXPECT_EQ(h.store->quits, 2);
  h.store->closeOnQuit = true;
  EXPECT_TRUE(h.keys("<A-q>"));
  EXPECT_FALSE(h.screen().cursorVisible());
}

TEST(CommandKeys, SaveKeepsTheBlock) {
  EditorHarness h;
  h.loadNumbered(5);
  h.open();
  h.keys("<Up><S-Down><A-s>");
  EXPECT_EQ(h.store->saves, 1);
  EXPECT_TRUE(h.buffer().blockMarked);
}

TEST(EditLock, LessonPlannerLockAndOverride) {
  EditorHarness h({.standalone = false, .lockOverride = true});
  EXPECT_FALSE(h.run.editLockOverride);  // host mode locks at every opening
  h.load({"MATH.001      desc", "Teacher: x", "three", "four"});
  h.open();
  h.keys("<Up><Up><Up><C-Home>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 7}));
  h.keys("<A-o>");
  EXPECT_TRUE(h.run.editLockOverride);
  // The notice stays for 18 clock ticks and is cleared afterwards.
  EXPECT_EQ(h.clock.ticksWaited, 18);
  EXPECT_EQ(screenText(h.screen()).find("Edit-lock"), std::string::npos);  // gone again
  h.keys("<Up>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{2, 3, 7}));
  h.keys("<Up>x");
  EXPECT_EQ(h.buffer().line(1), "xMATH.001      desc");
  // Locking again with the cursor on line 1 moves it to the end of line 3.
  h.keys("<A-o>");
  EXPECT_FALSE(h.run.editLockOverride);
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 12}));
}

TEST(EditLock, TheNoticeAndItsColours) {
  EditorHarness h;  // the document editor starts with the override on
  h.loadNumbered(5);
  h.open();
  std::vector<std::string> notices;
  // Runs during each wait, while the notice is drawn; the word after "Edit-lock override " (19
  // characters) decides which colour and width to check.
  h.clock.onTicks = [&](int n) {
    EXPECT_EQ(n, 18);
    for (int row = 1; row <= 25; ++row) {
      std::string text = rowText(h.screen(), row);
      size_t at = text.find("Edit-lock override ");
      if (at == std::string::npos) continue;
      std::string word = text.substr(at + 19, 3);
      if (word == "OFF") EXPECT_TRUE(attrAt(h.screen(), row, static_cast<int>(at) + 1, 22, 0x0D));
      else EXPECT_TRUE(attrAt(h.screen(), row, static_cast<int>(at) + 1, 21, 0x0E));
      notices.push_back(text.substr(at, 22));
    }
  };
  h.keys("<A-o>");
  EXPECT_FALSE(h.run.editLockOverride);
  h.keys("<A-o>");
  EXPECT_TRUE(h.run.editLockOverride);
  // The ON notice is one character shorter, so the 22 characters taken include a trailing space.
  EXPECT_EQ(notices, (std::vector<std::string>{"Edit-lock override OFF", "Edit-lock override ON "}));
}

TEST(EditLock, NotesIgnoreAltO) {
  EditorHarness h({.kind = documentKind::kTestNotes, .standalone = false});
  h.load({"head", "Teacher: x", "text"});
  h.open();
  h.keys("");
  const std::string before = screenText(h.screen());
  h.keys("<A-o>");
  EXPECT_FALSE(h.run.editLockOverride);
  // Test notes get no notice and no wait.
  EXPECT_EQ(h.clock.ticksWaited, 0);
  EXPECT_EQ(screenText(h.screen()), before);
}

TEST(EditLock, UpFromTheFirstEditableLineRevealsTheHeaders) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.loadNumbered(60);
  h.open();  // topLine 40
  h.keys("<PgUp>");  // topLine 17, cursor row 22
  for (int i = 0; i < 20 + 15; ++i) h.keys("<Up>");
  // Through the top: from topLine 3 the headers come fully into view.
  EXPECT_EQ(h.view().topLine, 1);
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 13}));
  EXPECT_EQ(h.shown(2), "line 1");
  // Line 3 on row 3 (window from line 2) also brings the headers in.
  EditorHarness k({.standalone = false, .lockOverride = false});
  k.loadNumbered(60);
  k.open();
  k.keys("<C-Home>");
  for (int i = 0; i < 21; ++i) k.keys("<Down>");  // cursor line 24 on row 24, window from 2
  ASSERT_EQ(k.view().topLine, 2);
  for (int i = 0; i < 21; ++i) k.keys("<Up>");
  ASSERT_EQ(k.cursor(), (std::vector<int>{3, 3, 13}));
  k.keys("<Up>");
  EXPECT_EQ(k.view().topLine, 1);
  EXPECT_EQ(k.cursor(), (std::vector<int>{3, 4, 13}));
}

}  // namespace
}  // namespace orvex::test
