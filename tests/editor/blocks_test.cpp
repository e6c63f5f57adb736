/*
 * Drives the editor through EditorHarness to test marked blocks: marking with Shift-Down or Alt-M,
 * shrinking with Shift-Up or Alt-U, the keys that are ignored or that unmark, and deleting with
 * Backspace after a yes/no box. block() reads the buffer's marked flag and line range, and
 * paintedRows() reads the screen colours for the same range, so each test compares the model with
 * what is drawn. In these views line n sits on row n - topLine + 2.
 */
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

std::string repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// Gives {marked, start, end}; an unmarked buffer reads {0, 0, 0}.
std::vector<int> block(EditorHarness& h) {
  const EditBuffer& b = h.buffer();
  return {b.blockMarked ? 1 : 0, b.blockStart, b.blockEnd};
}

// Rows 2..24 whose text columns are in the block colours.
std::vector<int> paintedRows(EditorHarness& h) {
  // Every text row must be in either the block or the text colour; a row in neither fails the
  // calling test, and only block rows are returned.
  std::vector<int> rows;
  for (int row = 2; row <= 24; ++row)
    if (attrAt(h.screen(), row, 7, 66, kBlockAttr)) rows.push_back(row);
    else EXPECT_TRUE(attrAt(h.screen(), row, 7, 66, kTextAttr)) << row;
  return rows;
}

TEST(Blocks, MarkExtendShrinkAndUnmark) {
  EditorHarness h;
  h.loadNumbered(30);
  h.open();
  h.keys("<C-Home>" + repeat("<Down>", 9) + repeat("<S-Down>", 3));
  EXPECT_EQ(block(h), (std::vector<int>{1, 10, 12}));
  EXPECT_EQ(h.view().cursorLine, 13);
  // With topLine 1, line n is on row n + 1.
  EXPECT_EQ(paintedRows(h), (std::vector<int>{11, 12, 13}));
  h.keys("<S-Up>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 10, 11}));
  EXPECT_EQ(paintedRows(h), (std::vector<int>{11, 12}));
  h.keys("<A-u>");  // Alt-U shrinks as well
  EXPECT_EQ(block(h), (std::vector<int>{1, 10, 10}));
  EXPECT_EQ(paintedRows(h), (std::vector<int>{11}));
  // Shift-Up on a one-line block drops the mark entirely and leaves the cursor on that line.
  h.keys("<S-Up>");
  EXPECT_EQ(block(h), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(paintedRows(h), std::vector<int>{});
  EXPECT_EQ(h.view().cursorLine, 10);
  // Alt-M marks like Shift-Down.
  h.keys("<A-m><A-m>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 10, 11}));
  EXPECT_FALSE(h.buffer().changed);
}

TEST(Blocks, TheLastLineJoinsTheBlock) {
  EditorHarness h;
  h.loadNumbered(20);
  h.open();
  // Opening puts the cursor on the last line, 20, so two Ups reach 18.
  h.keys("<Up><Up><S-Down>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 18, 18}));
  h.keys("<S-Down>");  // onto the last line: it is marked too
  EXPECT_EQ(block(h), (std::vector<int>{1, 18, 20}));
  EXPECT_EQ(paintedRows(h), (std::vector<int>{19, 20, 21}));
  h.keys("<S-Down><S-Down>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 18, 20}));
  EXPECT_EQ(h.view().cursorLine, 20);
  // Leaving the last line unpaints it.
  h.keys("<S-Up>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 18, 18}));
  EXPECT_EQ(paintedRows(h), (std::vector<int>{19}));

  // Marking from the last line starts at the line above.
  EditorHarness last;
  last.loadNumbered(20);
  last.open();
  last.keys("<S-Down>");
  EXPECT_EQ(block(last), (std::vector<int>{1, 19, 20}));
}

TEST(Blocks, BlockInsideTheFirstThreeLinesIsUnmarkedByOneShiftUp) {
  EditorHarness h;
  h.loadNumbered(10);
  h.open();
  h.keys("<C-Home><S-Down><S-Down>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 1, 2}));
  h.keys("<S-Up>");
  EXPECT_EQ(block(h), (std::vector<int>{0, 0, 0}));
}

TEST(Blocks, NeverTakesInALockedHeaderLine) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.load({"head 1", "head 2", "text"});
  h.open();
  h.keys("<S-Down>");
  EXPECT_EQ(block(h), (std::vector<int>{1, 3, 3}));
  EXPECT_EQ(paintedRows(h), (std::vector<int>{4}));
  h.keys("<BS>y");
  EXPECT_EQ(h.buffer().lastLine, 3);
  EXPECT_EQ(h.buffer().line(1), "head 1");
  EXPECT_EQ(h.buffer().line(2), "head 2");
  EXPECT_EQ(h.buffer().line(3), "");
}

TEST(Blocks, MostKeysAreIgnoredWhileMarked) {
  EditorHarness h;
  h.loadNumbered(40);
  h.open();
  h.keys("<C-Home><Down><End><S-Down>");
  const auto before = h.cursor();
  // With a block marked each of these keys is dropped: cursor, block, text, changed flag and
  // insert mode all stay as they were.
  h.keys("<PgDn><PgUp><C-End><C-Home><Home><End><Left><Right><Del><A-d><Enter><Tab>x<Ins>");
  EXPECT_EQ(h.cursor(), before);
  EXPECT_EQ(block(h), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(h.buffer().lastLine, 40);
  EXPECT_EQ(h.buffer().line(3), "line 3");
  EXPECT_FALSE(h.buffer().changed);
  EXPECT_FALSE(h.view().overstrike);
  // Unshifted Up unmarks and then moves.
  h.keys("<Up>");
  EXPECT_EQ(block(h), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(h.view().cursorLine, 2);
  EXPECT_EQ(paintedRows(h), std::vector<int>{});
  // So does unshifted Down.
  h.keys("<S-Down><Down>");
  EXPECT_EQ(block(h), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(h.view().cursorLine, 4);
}

TEST(Blocks, EscUnmarksFirstAndQuitsSecond) {
  EditorHarness h;
  h.loadNumbered(5);
  h.open();
  // keys returns true only once the editor has closed.
  EXPECT_FALSE(h.keys("<Up><S-Down><Esc>"));
  EXPECT_EQ(block(h), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(h.store->quits, 0);
  EXPECT_TRUE(h.keys("<Esc>"));
  EXPECT_EQ(h.store->quits, 1);
}

TEST(Blocks, DeleteAsksAndRemovesTheLines) {
  EditorHarness h;
  h.loadNumbered(30);
  h.open();
  h.keys("<C-Home>" + repeat("<Down>", 9) + repeat("<S-Down>", 3) + "<BS>y");
  // The question box.
  std::string shot = h.screenWith("DELETE marked block?");
  ASSERT_FALSE(shot.empty());
  EXPECT_NE(EditorHarness::rowOf(shot, 12).find("DELETE marked block?  "), std::string::npos);
  EXPECT_NE(EditorHarness::rowOf(shot, 10).find("Select"), std::string::npos);
  EXPECT_EQ(h.buffer().lastLine, 27);
  EXPECT_EQ(h.buffer().line(10), "line 13");
  EXPECT_EQ(h.buffer().line(27), "line 30");
  EXPECT_EQ(h.buffer().line(28), "");
  EXPECT_EQ(block(h), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(h.buffer().changed);
  // The initial view again: the end of the document.
  EXPECT_EQ(h.view().topLine, 7);
  EXPECT_EQ(h.cursor(), (std::vector<int>{27, 22, 14}));
  EXPECT_EQ(h.shown(2), "line 7");
  EXPECT_EQ(h.shown(22), "line 30");
  EXPECT_EQ(h.shown(23), "");
  EXPECT_EQ(paintedRows(h), std::vector<int>{});
  EXPECT_EQ(h.shown(10), "line 18");  // the box is gone
  EXPECT_EQ(screenText(h.screen()).find("DELETE"), std::string::npos);
  EXPECT_TRUE(h.screen().cursorVisible());
}

TEST(Blocks, NoOrEscKeepsTheBlock) {
  for (const std::string answer : {"n", "<Esc>", "<Right><Enter>"}) {
    EditorHarness h;
    h.loadNumbered(10);
    h.open();
    h.keys("<Up><Up><S-Down><BS>" + answer);
    EXPECT_EQ(block(h), (std::vector<int>{1, 8, 8})) << answer;
    EXPECT_EQ(h.buffer().lastLine, 10) << answer;
    EXPECT_FALSE(h.buffer().changed) << answer;
    EXPECT_EQ(paintedRows(h), (std::vector<int>{9})) << answer;
  }
}

TEST(Blocks, DeletingTheEndOrEverything) {
  // A block ending on the last line: no other line moves.
  EditorHarness h;
  h.loadNumbered(10);
  h.open();
  h.keys("<Up><Up><S-Down><S-Down><BS>y");
  EXPECT_EQ(h.buffer().lastLine, 7);
  EXPECT_EQ(h.buffer().line(7), "line 7");
  EXPECT_EQ(h.buffer().line(8), "");
  EXPECT_EQ(h.cursor(), (std::vector<int>{7, 8, 13}));

  // Every text line: lastLine stays 3.
  EditorHarness all;
  all.loadNumbered(6);
  all.open();
  // Enter alone answers the box with a delete, unlike Right then Enter in NoOrEscKeepsTheBlock.
  all.keys("<C-Home>" + repeat("<S-Down>", 6) + "<BS><Enter>");
  EXPECT_EQ(all.buffer().lastLine, 3);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(all.buffer().line(n), "") << n;
  EXPECT_EQ(all.cursor(), (std::vector<int>{3, 4, 7}));
}

}  // namespace
}  // namespace orvex::test
