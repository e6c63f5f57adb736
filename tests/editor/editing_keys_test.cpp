#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

std::string repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

TEST(EditingKeys, TabInsertsUpToFourBlanks) {
  struct Case {
    std::string line;
    std::string keys;  // from the end of the line
    std::string after;
    int column;
  };
  const Case cases[] = {
      {"", "<Tab>", "    ", 11},
      {std::string(64, 'x'), "<Home><Tab>", "  " + std::string(64, 'x'), 9},
      {std::string(62, 'x'), "<Tab>", std::string(62, 'x'), 69},  // at column 69: nothing
      {"ab", "<Home><Right><Tab>", "a    b", 12},
      {"ab", "<Ins><Home><Tab>", "    ab", 11},  // overstrike inserts as well
  };
  for (const Case& c : cases) {
    EditorHarness h;
    h.load({"one", "two", c.line});
    h.open();
    h.keys(c.keys);
    EXPECT_EQ(h.buffer().line(3), c.after) << c.keys;
    EXPECT_EQ(h.view().cursorColumn, c.column) << c.keys;
    EXPECT_EQ(h.shown(4), c.after.substr(0, c.after.find_last_not_of(' ') + 1)) << c.keys;
    EXPECT_EQ(h.buffer().changed, c.column != 69) << c.keys;
  }
  // A full line: Tab inserts nothing yet marks the document changed.
  EditorHarness full;
  full.load({"a", "b", std::string(66, 'x')});
  full.open();
  full.keys("<Home><Tab>");
  EXPECT_EQ(full.buffer().line(3), std::string(66, 'x'));
  EXPECT_EQ(full.view().cursorColumn, 7);
  EXPECT_TRUE(full.buffer().changed);
}

TEST(EditingKeys, EnterSplitsTheLineAtTheCursor) {
  EditorHarness h;
  h.load({"one", "abcdef", "three"});
  h.open();
  h.keys("<Up><Home><Right><Right><Right><Enter>");
  EXPECT_EQ(h.buffer().lastLine, 4);
  EXPECT_EQ(h.buffer().line(2), "abc");
  EXPECT_EQ(h.buffer().line(3), "def");
  EXPECT_EQ(h.buffer().line(4), "three");
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 7}));
  EXPECT_EQ(h.shown(3), "abc");
  EXPECT_EQ(h.shown(4), "def");
  EXPECT_EQ(h.shown(5), "three");
  EXPECT_TRUE(h.buffer().changed);
  // The frame and margins outside the text stay as they were.
  EXPECT_TRUE(textAt(h.screen(), 4, 1, "\xba"));
  EXPECT_TRUE(textAt(h.screen(), 4, 80, "\xba"));
  EXPECT_TRUE(textAt(h.screen(), 5, 1, " "));
}

TEST(EditingKeys, EnterOnTheLastWindowRowScrollsTheWindow) {
  EditorHarness h;
  h.loadNumbered(30);
  h.open();  // line 30 on row 22
  h.keys("<Down><Down>");  // nothing below line 30: stays
  EXPECT_EQ(h.cursor(), (std::vector<int>{30, 22, 14}));
  h.keys("<Enter><Enter>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{32, 24, 7}));
  h.screen().takeScrolls();
  h.keys("x<Enter>");
  EXPECT_EQ(h.view().topLine, 11);
  EXPECT_EQ(h.cursor(), (std::vector<int>{33, 24, 7}));
  EXPECT_EQ(h.shown(2), "line 11");
  EXPECT_EQ(h.shown(23), "x");
  // One full-width scroll of the window rows for the terminal to reuse.
  auto scrolls = h.screen().takeScrolls();
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].top, 2);
  EXPECT_EQ(scrolls[0].bottom, 24);
  EXPECT_EQ(scrolls[0].lines, 1);
  EXPECT_TRUE(textAt(h.screen(), 3, 1, " "));  // row 4's frame cell did not move up
  EXPECT_TRUE(textAt(h.screen(), 4, 1, "\xba"));
  EXPECT_TRUE(attrAt(h.screen(), 24, 2, 78, kTextAttr));
}

TEST(EditingKeys, EnterOnAFullBufferChangesNothing) {
  EditorHarness h;
  h.editor->buffer.setPages(1);
  h.loadNumbered(58);
  h.open();
  h.keys("<Up><Home><Enter>");
  EXPECT_EQ(h.buffer().lastLine, 58);
  EXPECT_EQ(h.buffer().line(57), "line 57");
  EXPECT_FALSE(h.buffer().changed);
  EXPECT_TRUE(textAt(h.screen(), 1, 4, " Max Pages: 1 "));
}

TEST(EditingKeys, BackspaceJoinsLinesAndRefusesPastSixtySix) {
  EditorHarness h;
  h.load({"one", "abc", "def", "four"});
  h.open();
  h.keys("<Up><Home><BS>");
  EXPECT_EQ(h.buffer().lastLine, 3);
  EXPECT_EQ(h.buffer().line(2), "abcdef");
  EXPECT_EQ(h.buffer().line(3), "four");
  EXPECT_EQ(h.buffer().line(4), "");
  EXPECT_EQ(h.cursor(), (std::vector<int>{2, 3, 13}));
  EXPECT_EQ(h.shown(3), "abcdef");
  EXPECT_EQ(h.shown(4), "four");
  EXPECT_EQ(h.shown(5), "");

  // 40 + 27 = 67 characters: only the cursor moves, to the start of the previous line.
  EditorHarness refused;
  refused.load({"one", std::string(40, 'a'), std::string(27, 'b')});
  refused.open();
  refused.keys("<Home><BS>");
  EXPECT_EQ(refused.buffer().lastLine, 3);
  EXPECT_EQ(refused.buffer().line(3), std::string(27, 'b'));
  EXPECT_EQ(refused.cursor(), (std::vector<int>{2, 3, 7}));
  EXPECT_TRUE(refused.buffer().changed);
  // 66 exactly joins.
  EditorHarness fits;
  fits.load({"one", std::string(40, 'a'), std::string(26, 'b')});
  fits.open();
  fits.keys("<Home><BS>");
  EXPECT_EQ(fits.buffer().line(2), std::string(40, 'a') + std::string(26, 'b'));
  EXPECT_EQ(fits.view().cursorColumn, 73);
}

TEST(EditingKeys, BackspaceJoinOnTheTopRowKeepsTheRowsBelow) {
  EditorHarness h;
  h.loadNumbered(60);
  h.open();
  h.keys("<PgUp>");  // topLine 17, cursor line 37 on row 22
  h.keys(repeat("<Up>", 20) + "<Home>");
  ASSERT_EQ(h.cursor(), (std::vector<int>{17, 2, 7}));
  h.keys("<BS>");
  EXPECT_EQ(h.view().topLine, 16);
  EXPECT_EQ(h.cursor(), (std::vector<int>{16, 2, 21}));
  EXPECT_EQ(h.shown(2), "line 16line 17");
  EXPECT_EQ(h.shown(3), "line 18");
  EXPECT_EQ(h.shown(24), "line 39");
  EXPECT_EQ(h.buffer().lastLine, 59);
}

TEST(EditingKeys, BackspaceJoinOnTheTopRowMovesThePageMarks) {
  // Joining line 59 into line 58 from the top row brings line 58, the last of page 1, to
  // row 2: its page marks come with it.
  EditorHarness h;
  h.loadNumbered(100);
  h.open();
  h.keys("<C-Home>" + repeat("<Down>", 80) + repeat("<Up>", 22) + "<Home>");
  ASSERT_EQ(h.cursor(), (std::vector<int>{59, 2, 7}));
  h.keys("<BS>");
  EXPECT_EQ(h.shown(2), "line 58line 59");
  EXPECT_TRUE(textAt(h.screen(), 2, 4, " 1\x10"));
  EXPECT_TRUE(textAt(h.screen(), 2, 73, "\x11"));
  EXPECT_TRUE(textAt(h.screen(), 3, 4, "   "));
}

TEST(EditingKeys, BackspaceAtTheStartOfTheFirstEditableLine) {
  // Lock on, headers in view: nothing moves, yet the document counts as changed.
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.load({"head 1", "head 2", "text"});
  h.open();
  h.keys("<Home><BS>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 7}));
  EXPECT_EQ(h.buffer().line(2), "head 2");
  EXPECT_TRUE(h.buffer().changed);

  // Headers scrolled out of view: they come back.
  EditorHarness scrolled({.standalone = false, .lockOverride = false});
  scrolled.loadNumbered(60);
  scrolled.open();
  scrolled.keys("<PgUp>");
  scrolled.keys(repeat("<Up>", 34));  // topLine 3, cursor line 3 on row 2
  ASSERT_EQ(scrolled.view().topLine, 3);
  ASSERT_EQ(scrolled.view().cursorRow, 2);
  scrolled.keys("<Home><BS>");
  EXPECT_EQ(scrolled.view().topLine, 1);
  EXPECT_EQ(scrolled.cursor(), (std::vector<int>{3, 4, 7}));
  EXPECT_EQ(scrolled.shown(2), "line 1");
  EXPECT_EQ(scrolled.shown(3), "line 2");
  EXPECT_EQ(scrolled.shown(4), "line 3");

  // Lock off, line 1: nothing at all.
  EditorHarness top;
  top.load({"a", "b", "c"});
  top.open();
  top.keys("<C-Home><BS>");
  EXPECT_EQ(top.cursor(), (std::vector<int>{1, 2, 7}));
  EXPECT_FALSE(top.buffer().changed);
}

TEST(EditingKeys, TypingRespectsTheLineWidth) {
  EditorHarness h;
  h.load({"a", "b", std::string(66, 'x')});
  h.open();
  h.keys("<Home>y");
  EXPECT_EQ(h.buffer().line(3), std::string(66, 'x'));
  EXPECT_FALSE(h.buffer().changed);
  // Overstrike replaces up to the 66th character and rests at column 73.
  h.keys("<Ins><End><Left>yz");
  EXPECT_EQ(h.buffer().line(3), std::string(65, 'x') + "y");
  EXPECT_EQ(h.view().cursorColumn, 73);
  EXPECT_EQ(h.screen().cursorShape(), (CursorShape{1, 7}));
  EXPECT_EQ(h.shown(4), std::string(65, 'x') + "y");
  // Insert in the middle, and the status field.
  EditorHarness ins;
  ins.load({"a", "b", "held"});
  ins.open();
  ins.keys("<Home><Right>o");
  EXPECT_EQ(ins.buffer().line(3), "hoeld");
  EXPECT_TRUE(textAt(ins.screen(), 25, 72, "3,9   "));
  EXPECT_EQ(ins.screen().cursorShape(), (CursorShape{7, 7}));
  // Control codes and 254/255 are ignored.
  ins.keys("<x01><xFE><xFF><x1B>");
  EXPECT_EQ(ins.buffer().line(3), "hoeld");
}

TEST(EditingKeys, DeleteKeys) {
  EditorHarness h;
  h.load({"abc", "def", "ghij"});
  h.open();
  h.keys("<Del>");  // at the end: never joins
  EXPECT_EQ(h.buffer().line(3), "ghij");
  EXPECT_EQ(h.buffer().lastLine, 3);
  EXPECT_FALSE(h.buffer().changed);
  h.keys("<Home><Del>");
  EXPECT_EQ(h.buffer().line(3), "hij");
  EXPECT_EQ(h.shown(4), "hij");
  h.keys("<Right><A-d>");
  EXPECT_EQ(h.buffer().line(3), "h");
  EXPECT_EQ(h.shown(4), "h");
  EXPECT_EQ(h.view().cursorColumn, 8);
  h.keys("<BS>");
  EXPECT_EQ(h.buffer().line(3), "");
  EXPECT_EQ(h.view().cursorColumn, 7);
}

TEST(EditingKeys, LeftAndRightAtTheEdges) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.load({"h1", "h2", "ab", "cd"});
  h.open();
  h.keys("<Right>");  // end of the last line: nothing
  EXPECT_EQ(h.cursor(), (std::vector<int>{4, 5, 9}));
  h.keys("<Home><Left>");  // wraps to the end of line 3
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 9}));
  h.keys("<Home><Left>");  // first editable line: nothing
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 7}));
  h.keys("<End><Right>");  // wraps to the start of line 4
  EXPECT_EQ(h.cursor(), (std::vector<int>{4, 5, 7}));
}

TEST(EditingKeys, RightAtTheEndOfTheBottomRowScrolls) {
  EditorHarness h;
  h.loadNumbered(40);
  h.open();
  h.keys("<C-Home>" + repeat("<Down>", 22) + "<End>");
  ASSERT_EQ(h.cursor(), (std::vector<int>{23, 24, 14}));
  h.keys("<Right>");
  EXPECT_EQ(h.view().topLine, 2);
  EXPECT_EQ(h.cursor(), (std::vector<int>{24, 24, 7}));
  EXPECT_EQ(h.shown(24), "line 24");
}

TEST(EditingKeys, ColumnRuleOnVerticalMoves) {
  EditorHarness h;
  h.load({"a long line here", "ab", "another long line"});
  h.open();
  h.keys("<Up>");
  EXPECT_EQ(h.view().cursorColumn, 9);
  h.keys("<Up>");  // no remembered column: stays at 9
  EXPECT_EQ(h.view().cursorColumn, 9);
}

struct Geometry {
  int topLine, line, row, column;
};

std::vector<int> geometry(EditorHarness& h) {
  return {h.view().topLine, h.view().cursorLine, h.view().cursorRow, h.view().cursorColumn};
}

TEST(EditingKeys, PageKeysOnTwentyFiveRows) {
  EditorHarness h;
  h.loadNumbered(100);
  h.open();
  h.keys("<C-Home>");
  EXPECT_EQ(geometry(h), (std::vector<int>{1, 1, 2, 13}));  // window scrolled: keeps the column
  h.keys("<C-Home>");
  EXPECT_EQ(geometry(h), (std::vector<int>{1, 1, 2, 7}));
  h.keys("<Down><Down><End>");
  const std::vector<std::vector<int>> downs = {
      {24, 26, 4, 13}, {47, 49, 4, 13}, {70, 72, 4, 13}, {78, 80, 4, 13}, {78, 80, 4, 13}};
  for (const auto& expected : downs) {
    h.keys("<PgDn>");
    EXPECT_EQ(geometry(h), expected);
  }
  EXPECT_EQ(h.shown(2), "line 78");
  EXPECT_EQ(h.shown(24), "line 100");
  const std::vector<std::vector<int>> ups = {
      {55, 57, 4, 13}, {32, 34, 4, 13}, {9, 11, 4, 13}, {1, 3, 4, 13}, {1, 3, 4, 13}};
  for (const auto& expected : ups) {
    h.keys("<PgUp>");
    EXPECT_EQ(geometry(h), expected);
  }
  h.keys("<F9><F10>");  // the function-key forms
  EXPECT_EQ(geometry(h), (std::vector<int>{1, 3, 4, 13}));
  h.keys("<C-End>");
  EXPECT_EQ(geometry(h), (std::vector<int>{78, 100, 24, 15}));
}

TEST(EditingKeys, PageKeysOnFiftyRows) {
  EditorHarness h({.rows = 50});
  h.loadNumbered(120);
  h.open();
  EXPECT_EQ(geometry(h), (std::vector<int>{75, 120, 47, 15}));
  h.keys("<PgUp>");
  EXPECT_EQ(geometry(h), (std::vector<int>{27, 72, 47, 14}));
  h.keys("<PgUp>");
  EXPECT_EQ(geometry(h), (std::vector<int>{1, 46, 47, 14}));
  h.keys("<PgDn>");
  EXPECT_EQ(geometry(h), (std::vector<int>{49, 94, 47, 14}));
  h.keys("<PgDn>");
  EXPECT_EQ(geometry(h), (std::vector<int>{73, 118, 47, 14}));
  EXPECT_EQ(h.shown(49), "line 120");
}

TEST(EditingKeys, PageUpOnAShortDocumentKeepsTheCursor) {
  EditorHarness h;
  h.loadNumbered(10);
  h.open();
  h.keys("<Up><PgUp><PgDn>");
  EXPECT_EQ(geometry(h), (std::vector<int>{1, 9, 10, 13}));
}

TEST(EditingKeys, PageUpNeverLandsOnALockedHeader) {
  EditorHarness h({.standalone = false, .lockOverride = false});
  h.loadNumbered(40);
  h.open();  // topLine 20, cursor line 40 row 22
  h.keys(repeat("<Up>", 20));  // cursor line 20 on row 2
  ASSERT_EQ(geometry(h), (std::vector<int>{20, 20, 2, 14}));
  h.keys("<PgUp>");
  EXPECT_EQ(geometry(h), (std::vector<int>{1, 3, 4, 13}));
}

TEST(EditingKeys, CtrlEndGoesToTheLastLine) {
  // The last line already in the window: the cursor goes to it without a redraw.
  EditorHarness h;
  h.loadNumbered(30);
  h.open();
  h.keys(repeat("<Up>", 22));
  ASSERT_EQ(h.view().topLine, 8);
  h.keys("<C-End>");
  EXPECT_EQ(geometry(h), (std::vector<int>{8, 30, 24, 14}));
  // The last line just below the window: it comes onto the last row.
  EditorHarness below;
  below.loadNumbered(24);
  below.open();
  below.keys("<C-Home>");
  ASSERT_EQ(below.view().topLine, 1);
  below.keys("<C-End>");
  EXPECT_EQ(geometry(below), (std::vector<int>{2, 24, 24, 14}));
  EXPECT_EQ(below.shown(24), "line 24");
  EXPECT_EQ(below.shown(2), "line 2");
  // A document that fits: the row that shows the last line.
  EditorHarness fits;
  fits.loadNumbered(5);
  fits.open();
  fits.keys("<C-Home><C-End>");
  EXPECT_EQ(geometry(fits), (std::vector<int>{1, 5, 6, 13}));
}

TEST(EditingKeys, UpAndDownScrollTheWindowByOneLine) {
  EditorHarness h;
  h.loadNumbered(60);
  h.open();  // topLine 40
  h.screen().takeScrolls();
  h.keys(repeat("<Up>", 21));
  EXPECT_EQ(geometry(h), (std::vector<int>{39, 39, 2, 14}));
  EXPECT_EQ(h.shown(2), "line 39");
  EXPECT_EQ(h.shown(23), "line 60");
  EXPECT_EQ(h.shown(24), "");
  auto up = h.screen().takeScrolls();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].lines, -1);
  h.keys("<C-Home>" + repeat("<Down>", 23));
  EXPECT_EQ(geometry(h), (std::vector<int>{2, 24, 24, 13}));
  EXPECT_EQ(h.shown(24), "line 24");
  EXPECT_EQ(h.shown(2), "line 2");
  auto down = h.screen().takeScrolls();
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].top, 2);
  EXPECT_EQ(down[0].bottom, 24);
  EXPECT_EQ(down[0].lines, 1);
}

}  // namespace
}  // namespace orvex::test
