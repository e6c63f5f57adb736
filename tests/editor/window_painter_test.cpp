#include "editor/window_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_check.h"

namespace orvex::test {
namespace {

constexpr WindowColours kColours{0x1B, 0x4F};

// An editor-like screen of 25 rows: the frame in columns 1 and 80, blue text cells between.
VideoBuffer framedScreen() {
  VideoBuffer screen(25);
  for (int row = 2; row <= 24; ++row) {
    screen.writeText(row, 1, "\xba", 0x13);
    screen.writeText(row, 2, std::string(78, ' '), kColours.text);
    screen.writeText(row, 80, "\xba", 0x13);
  }
  return screen;
}

EditBuffer numbered(int n) {
  EditBuffer buffer;
  for (int i = 1; i <= n; ++i) {
    buffer.appendEmptyLine();
    buffer.line(i) = "line " + std::to_string(i);
  }
  return buffer;
}

EditView topAt(int topLine) {
  EditView view;
  view.topLine = topLine;
  return view;
}

// What a painter shows for (buffer, view) on a screen it never painted before.
VideoBuffer freshPaint(const EditBuffer& buffer, const EditView& view) {
  VideoBuffer screen = framedScreen();
  WindowPainter().paint(screen, buffer, view, kColours);
  return screen;
}

// Every cell (character and attribute) as on a first paint.
::testing::AssertionResult sameAsFreshPaint(const VideoBuffer& screen, const EditBuffer& buffer,
                                            const EditView& view) {
  const VideoBuffer fresh = freshPaint(buffer, view);
  if (screen.cells() == fresh.cells()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "painted:\n"
                                       << screenText(screen) << "\nfirst paint:\n"
                                       << screenText(fresh);
}

struct Change {
  const char* what;
  int linesBefore, topBefore;
  void (*edit)(EditBuffer&, EditView&);
  ScrollRecord expected;  // lines 0: no scroll at all
};

TEST(WindowPainter, MovedRowsAreScrolledAndTheRestRedrawn) {
  const Change cases[] = {
      {"window down a line", 60, 10, [](EditBuffer&, EditView& v) { ++v.topLine; }, {2, 24, 1}},
      {"window up a line", 60, 10, [](EditBuffer&, EditView& v) { --v.topLine; }, {2, 24, -1}},
      {"window up two lines", 60, 3, [](EditBuffer&, EditView& v) { v.topLine = 1; }, {2, 24, -2}},
      {"line inserted on row 6",
       60,
       1,
       [](EditBuffer& b, EditView&) { b.splitLine(5, 4); },
       {7, 24, -1}},
      {"line joined on row 6, end of text in the window",
       12,
       1,
       [](EditBuffer& b, EditView&) { b.joinWithPrevious(6); },
       {7, 13, 1}},
      {"page jump", 100, 1, [](EditBuffer&, EditView& v) { v.topLine = 24; }, {0, 0, 0}},
      {"one line edited", 60, 1, [](EditBuffer& b, EditView&) { b.line(3) = "x"; }, {0, 0, 0}},
  };
  for (const Change& c : cases) {
    SCOPED_TRACE(c.what);
    EditBuffer buffer = numbered(c.linesBefore);
    EditView view = topAt(c.topBefore);
    VideoBuffer screen = framedScreen();
    WindowPainter painter;
    painter.paint(screen, buffer, view, kColours);
    screen.takeScrolls();
    c.edit(buffer, view);
    painter.paint(screen, buffer, view, kColours);
    const auto scrolls = screen.takeScrolls();
    if (c.expected.lines == 0) {
      EXPECT_TRUE(scrolls.empty());
    } else {
      ASSERT_EQ(scrolls.size(), 1u);
      EXPECT_EQ(scrolls[0].top, c.expected.top);
      EXPECT_EQ(scrolls[0].bottom, c.expected.bottom);
      EXPECT_EQ(scrolls[0].lines, c.expected.lines);
    }
    // Whatever was scrolled, the screen is what a first paint shows, the frame included.
    EXPECT_TRUE(sameAsFreshPaint(screen, buffer, view));
    for (int row = 2; row <= 24; ++row) {
      ASSERT_TRUE(textAt(screen, row, 1, "\xba")) << row;
      ASSERT_TRUE(attrAt(screen, row, 1, 1, 0x13)) << row;
    }
  }
}

TEST(WindowPainter, RowsThatLookAlikeAreNeitherScrolledNorWritten) {
  // Moving the window over empty lines, or painting twice, changes no cell.
  EditBuffer buffer = numbered(3);
  for (int i = 4; i <= 80; ++i) buffer.appendEmptyLine();
  VideoBuffer screen = framedScreen();
  WindowPainter painter;
  EditView view = topAt(30);
  painter.paint(screen, buffer, view, kColours);
  screen.takeScrolls();
  const std::vector<Cell> before = screen.cells();
  view.topLine = 31;
  painter.paint(screen, buffer, view, kColours);
  view.topLine = 33;
  painter.paint(screen, buffer, view, kColours);
  EXPECT_TRUE(screen.takeScrolls().empty());
  EXPECT_EQ(screen.cells(), before);
}

TEST(WindowPainter, PageMarksAndBlockFollowTheLines) {
  EditBuffer buffer = numbered(70);
  buffer.blockMarked = true;
  buffer.blockStart = 57;
  buffer.blockEnd = 59;
  VideoBuffer screen = framedScreen();
  WindowPainter painter;
  painter.paint(screen, buffer, topAt(50), kColours);
  // Line 58 on row 10: page 1 ends there.
  EXPECT_TRUE(textAt(screen, 10, 4, " 1\x10line 58"));
  EXPECT_TRUE(textAt(screen, 10, 73, "\x11"));
  EXPECT_TRUE(attrAt(screen, 9, 7, 66, kColours.block));
  EXPECT_TRUE(attrAt(screen, 11, 7, 66, kColours.block));
  EXPECT_TRUE(attrAt(screen, 12, 7, 66, kColours.text));
  EXPECT_TRUE(attrAt(screen, 10, 4, 3, kColours.text));
  // One line up: the mark and the block move with their lines.
  painter.paint(screen, buffer, topAt(51), kColours);
  EXPECT_TRUE(textAt(screen, 9, 4, " 1\x10line 58"));
  EXPECT_TRUE(textAt(screen, 10, 4, "   line 59"));
  EXPECT_TRUE(textAt(screen, 10, 73, " "));
  EXPECT_TRUE(attrAt(screen, 10, 7, 66, kColours.block));
  EXPECT_TRUE(attrAt(screen, 11, 7, 66, kColours.text));
}

TEST(WindowPainter, CellsChangedBehindItsBackAreRepainted) {
  // What is shown is read from the screen: cells a box left behind are put right.
  EditBuffer buffer = numbered(30);
  VideoBuffer screen = framedScreen();
  WindowPainter painter;
  painter.paint(screen, buffer, topAt(1), kColours);
  screen.writeText(8, 10, "leftover", 0x70);
  painter.paint(screen, buffer, topAt(1), kColours);
  EXPECT_TRUE(sameAsFreshPaint(screen, buffer, topAt(1)));
}

}  // namespace
}  // namespace orvex::test
