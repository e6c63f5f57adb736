/*
 * Tests the editor's screen through EditorHarness by loading lines, calling open (startScreen),
 * typing keys and then comparing row text, cell attributes and the cursor. The screens covered are
 * the title and command rows for each document kind, the first view of long, short and tall
 * documents, page marks in the margins, and the line,column status field. Other tests check the
 * cursor placement for a new lesson plan and what closing restores, both embedded and standalone.
 * The last test shows that handleKey changes only the buffer and the view, and that the screen,
 * including a single combined scroll, changes only when paint runs.
 */
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

const std::string kRule(1, '\xcd');
// Repeats the rule byte n times to build the expected row 1 text.
std::string rule(int n) { return std::string(static_cast<size_t>(n), '\xcd'); }

TEST(EditorScreen, DocumentScreenGolden) {
  EditorHarness h;
  h.load({"first", "second", "line 3"});
  h.open();
  h.keys("");
  VideoBuffer& s = h.screen();
  // The pieces come to 17 + 8 + 29 + 14 + 12 = 80 characters, one full row, with the title taken
  // from the store.
  EXPECT_EQ(rowText(s, 1), "    Max Pages: 8 " + rule(8) + "  Text Editor: EDITNOTE.001  " +
                               rule(14) + "  9:00 am   ");
  // Three runs of cells are checked: 14 cells from column 4 cover " Max Pages: 8 ", the 8 rule
  // cells follow, and then the 29-cell title.
  EXPECT_TRUE(attrAt(s, 1, 4, 14, 0x1A));
  EXPECT_TRUE(attrAt(s, 1, 18, 8, 0x13));
  EXPECT_TRUE(attrAt(s, 1, 26, 29, 0x1E));
  // Row 2 holds text from column 7, after a six-cell margin. The text attribute covers columns 2
  // to 79.
  EXPECT_EQ(rowText(s, 2), " " + std::string(5, ' ') + "first" + std::string(68, ' ') + " ");
  EXPECT_TRUE(attrAt(s, 2, 2, 78, kTextAttr));
  EXPECT_TRUE(textAt(s, 4, 1, "\xba     line 3"));
  EXPECT_TRUE(textAt(s, 4, 80, "\xba"));
  // Row 5 comes after the last line, so it is blank across all 80 columns, frame columns included.
  EXPECT_EQ(rowText(s, 5), std::string(80, ' '));
  // The status "3,13" starts at column 72 and is padded to six characters.
  EXPECT_EQ(rowText(s, 25), "   Alt-Save document  Print document  Quit Document Editor   Help" +
                                std::string(6, ' ') + "3,13  " + "   ");
  EXPECT_TRUE(attrAt(s, 25, 3, 1, 0x30));
  EXPECT_TRUE(attrAt(s, 25, 4, 5, 0x3E));
  EXPECT_TRUE(attrAt(s, 25, 23, 1, 0x3E));
  EXPECT_TRUE(attrAt(s, 25, 72, 6, 0x30));
  // Cursor at the end of the last line, underline in insert mode.
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 13}));
  EXPECT_TRUE(attrAt(s, 4, 1, 1, 0x13));
  EXPECT_EQ(s.cursorRow(), 4);
  EXPECT_EQ(s.cursorColumn(), 13);
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(s.cursorShape(), (CursorShape{7, 7}));
}

TEST(EditorScreen, CommandBarsOfNotesAndLessonPlans) {
  {
    EditorHarness h({.kind = documentKind::kStudentNotes, .standalone = false});
    h.load({"a", "b"});
    h.open();
    // Notes get an Export command that the document editor's bar lacks.
    EXPECT_TRUE(textAt(h.screen(), 25, 3,
                       " Alt-Save notes   Print notes   Export notes   Quit Notes    Help" +
                           std::string(7, ' ')));
    EXPECT_TRUE(attrAt(h.screen(), 25, 35, 1, 0x3E));
    EXPECT_TRUE(attrAt(h.screen(), 25, 64, 1, 0x3E));
  }
  {
    EditorHarness h({.standalone = false, .lockOverride = false});
    h.store->titleText = "Lesson Plan: MATH.001";
    h.load({"a", "b", "c"});
    h.open();
    EXPECT_TRUE(textAt(h.screen(), 25, 3,
                       " Alt-Save lesson    Print lesson    Quit Lesson Planner    Help"));
    // The title text comes from the store, so changing titleText changes row 1.
    EXPECT_TRUE(textAt(h.screen(), 1, 28, "  Lesson Plan: MATH.001  "));
  }
}

TEST(EditorScreen, WindowHeightAndInitialViewOfALongDocument) {
  // 120 lines on 25 rows: lines 100..120 on rows 2..22, rows 23 and 24 blank.
  EditorHarness h;
  h.loadNumbered(120);
  h.open();
  EXPECT_EQ(h.view().topLine, 100);
  EXPECT_EQ(h.shown(2), "line 100");
  EXPECT_EQ(h.shown(22), "line 120");
  EXPECT_EQ(h.shown(23), "");
  EXPECT_EQ(h.shown(24), "");
  EXPECT_EQ(h.cursor(), (std::vector<int>{120, 22, 15}));

  // 20 lines: from line 1, cursor on row 21.
  EditorHarness shortDoc;
  shortDoc.loadNumbered(20);
  shortDoc.open();
  EXPECT_EQ(shortDoc.view().topLine, 1);
  EXPECT_EQ(shortDoc.cursor(), (std::vector<int>{20, 21, 14}));

  // 50 rows show 48 lines.
  EditorHarness tall({.rows = 50});
  tall.loadNumbered(200);
  tall.open();
  // Fifty rows give window rows 2 to 49, with the last line on row 47, so topLine is 155.
  EXPECT_EQ(tall.view().topLine, 200 - 50 + 5);
  EXPECT_EQ(tall.view().cursorRow, 47);
  EXPECT_EQ(tall.shown(47), "line 200");
  tall.keys("<C-Home>");
  EXPECT_EQ(tall.shown(2), "line 1");
  EXPECT_EQ(tall.shown(49), "line 48");
}

TEST(EditorScreen, PageMarksInTheMargins) {
  // Line 58 on the last window row: "1" + mark at column 5 and the end mark at column 73.
  EditorHarness h;
  h.loadNumbered(100);
  h.open();
  h.keys("<C-Home>");
  for (int i = 0; i < 22 + 35; ++i) h.keys("<Down>");
  EXPECT_EQ(h.view().cursorLine, 58);
  EXPECT_EQ(h.view().cursorRow, 24);
  EXPECT_TRUE(textAt(h.screen(), 24, 4, " 1\x10"));
  EXPECT_TRUE(textAt(h.screen(), 24, 73, "\x11"));
  for (int row = 2; row <= 23; ++row) {
    EXPECT_TRUE(textAt(h.screen(), row, 4, "   ")) << row;
    EXPECT_TRUE(textAt(h.screen(), row, 73, " ")) << row;
  }
  // The mark moves with the scroll.
  h.keys("<Down>");
  EXPECT_TRUE(textAt(h.screen(), 23, 4, " 1\x10"));
  EXPECT_TRUE(textAt(h.screen(), 23, 73, "\x11"));
  EXPECT_TRUE(textAt(h.screen(), 24, 4, "   "));
  EXPECT_TRUE(textAt(h.screen(), 24, 73, " "));
  // The last page of a full document.
  EditorHarness full;
  full.loadNumbered(464);
  full.open();
  EXPECT_TRUE(textAt(full.screen(), 22, 4, " 8\x10line 464"));
  EXPECT_TRUE(textAt(full.screen(), 22, 73, "\x11"));
  EXPECT_TRUE(textAt(full.screen(), 2, 4, "   line 444"));
}

TEST(EditorScreen, StatusFieldFillsSixCharacters) {
  EditorHarness h;
  h.loadNumbered(463);
  // The 464th line has 66 characters, so the cursor at its end is at column 73. That makes
  // "464,73" fill all six cells, while column 7 leaves one blank.
  h.load({std::string(66, 'x')});
  h.open();
  h.keys("");
  EXPECT_TRUE(textAt(h.screen(), 25, 72, "464,73"));
  h.keys("<Home>");
  EXPECT_TRUE(textAt(h.screen(), 25, 72, "464,7 "));
}

TEST(EditorScreen, NewLessonPlanPutsTheCursorAfterUnit) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.load({"MATH.001      Fractions", "Teacher: x", "", "UNIT:  "});
  for (int i = 5; i <= 21; ++i) h.load({""});
  h.open();
  // With "UNIT:  " the cursor goes to column 13, six characters in. With "UNIT" it goes to column
  // 11, just past the four characters.
  EXPECT_EQ(h.cursor(), (std::vector<int>{4, 5, 13}));
  EditorHarness shortUnit({.standalone = false, .lockOverride = false});
  shortUnit.load({"MATH.001", "T", "", "UNIT"});
  for (int i = 5; i <= 21; ++i) shortUnit.load({""});
  shortUnit.open();
  EXPECT_EQ(shortUnit.cursor(), (std::vector<int>{4, 5, 11}));
}

TEST(EditorScreen, ClosingPutsBackScreenTogglesAndCursor) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.screen().writeText(10, 10, "host screen", 0x47);
  h.fake.keyboard.setToggles(Toggles{false, true, true, false});
  h.loadNumbered(5);
  h.open();
  // Opening sets its own toggle state, and closing puts back the state from before, along with the
  // host screen's text, its attributes and a hidden cursor.
  EXPECT_EQ(h.fake.keyboard.toggles(), (Toggles{true, true, false, false}));
  EXPECT_TRUE(h.keys("abc<A-q>"));
  h.editor->closeScreen();
  EXPECT_TRUE(textAt(h.screen(), 10, 10, "host screen"));
  EXPECT_TRUE(attrAt(h.screen(), 10, 10, 11, 0x47));
  EXPECT_EQ(h.fake.keyboard.toggles(), (Toggles{false, true, true, false}));
  EXPECT_FALSE(h.screen().cursorVisible());
}

TEST(EditorScreen, StandaloneClosingLeavesThePickerScreen) {
  EditorHarness h;
  h.loadNumbered(5);
  h.open();
  EXPECT_TRUE(h.keys("<Esc>"));
  h.editor->closeScreen();
  VideoBuffer& s = h.screen();
  // A standalone editor leaves the picker's frame behind instead of the screen it covered.
  EXPECT_EQ(rowText(s, 1, 3, 80), rule(30) + "  Text Editor  " + rule(21) + "  9:00 am   ");
  EXPECT_TRUE(attrAt(s, 1, 3, 6, 0x13));
  EXPECT_EQ(rowText(s, 12, 2, 79), std::string(78, ' '));
  EXPECT_TRUE(attrAt(s, 12, 2, 78, 0x10));
  EXPECT_TRUE(attrAt(s, 25, 2, 78, 0x10));
}

}  // namespace
}  // namespace orvex::test

namespace orvex::test {
namespace {

TEST(EditorScreen, CommandsLeaveTheDrawingToPaint) {
  // Typing, Enter on the last row and Shift-Down change the buffer and the view only; the
  // screen follows when the key loop paints, scrolled as the window moved.
  EditorHarness h;
  h.loadNumbered(30);
  h.open();
  h.keys("<C-Home>");
  for (int i = 0; i < 22; ++i) h.keys("<Down>");
  h.keys("<End>");
  ASSERT_EQ(h.cursor(), (std::vector<int>{23, 24, 14}));
  h.screen().takeScrolls();
  const std::string before = screenText(h.screen());
  h.editor->handleKey(Key{'x'});
  h.editor->handleKey(Key{keys::kEnter});
  h.editor->handleKey(Key{0, scan::kDown, kModLeftShift});
  // Before paint the screen is untouched and no scroll has been recorded.
  EXPECT_EQ(screenText(h.screen()), before);
  EXPECT_TRUE(h.screen().takeScrolls().empty());
  h.editor->paint();
  EXPECT_EQ(h.view().topLine, 3);
  EXPECT_EQ(h.shown(21), "line 22");
  EXPECT_EQ(h.shown(22), "line 23x");
  EXPECT_EQ(h.shown(23), "");
  EXPECT_EQ(h.shown(24), "line 24");
  EXPECT_TRUE(attrAt(h.screen(), 23, 7, 66, kBlockAttr));
  EXPECT_TRUE(attrAt(h.screen(), 24, 7, 66, kTextAttr));
  EXPECT_TRUE(textAt(h.screen(), 25, 72, "25,7  "));
  EXPECT_EQ(h.screen().cursorRow(), 24);
  const auto scrolls = h.screen().takeScrolls();
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].lines, 2);
}

TEST(EditorScreen, RedrawAfterTheBufferShrankKeepsTheCursorOnALine) {
  EditorHarness h;
  h.loadNumbered(60);
  h.open();  // cursor on line 60
  h.editor->buffer.deleteLines(11, 60);
  h.editor->redrawText();
  EXPECT_EQ(h.buffer().lastLine, 10);
  EXPECT_EQ(h.cursor(), (std::vector<int>{10, 11, 14}));
  EXPECT_EQ(h.view().topLine, 1);
  EXPECT_EQ(h.shown(2), "line 1");
  EXPECT_EQ(h.shown(11), "line 10");
  EXPECT_EQ(h.shown(12), "");
  EXPECT_EQ(h.screen().cursorRow(), 11);
}

}  // namespace
}  // namespace orvex::test
