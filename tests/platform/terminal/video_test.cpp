/*
 * Checks VideoBuffer's behaviour as the rest of the program relies on it: scrolls that clear in
 * the region's top-left attribute, full-width scrolls recorded for later taking, clipping of
 * writes and paints that run off the screen, console printing that scrolls at the bottom,
 * rectangle save and restore, and how makeAttribute packs colours. Each test builds its own buffer
 * and checks runs of cells with textAt and attrAt.
 */
#include "platform/terminal/video.h"

#include <gtest/gtest.h>

#include "support/screen_check.h"

namespace orvex {
namespace {

TEST(VideoBuffer, ScrollUpByHeightClearsInTopLeftAttribute) {
  VideoBuffer screen(25);
  for (int r = 5; r <= 9; ++r) screen.writeText(r, 10, "xxxx", 0x1E);
  // Scrolling by the region's whole height (5 rows) blanks it, and the blanks take the top-left
  // cell's attribute, 0x47, not the 0x1E the text had.
  screen.at(5, 10).attr = 0x47;
  screen.scrollUp(5, 10, 9, 13, 5);
  for (int r = 5; r <= 9; ++r) {
    EXPECT_TRUE(test::textAt(screen, r, 10, "    "));
    EXPECT_TRUE(test::attrAt(screen, r, 10, 4, 0x47));
  }
  // The scroll is expected to leave the cursor at the region's top-left corner, (5,10).
  EXPECT_EQ(screen.cursorRow(), 5);
  EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST(VideoBuffer, ScrollMovesRowsAndRecordsFullWidthScrolls) {
  VideoBuffer screen(25);
  screen.writeText(3, 1, "three", 7);
  screen.writeText(4, 1, "four", 7);
  // Drains anything recorded earlier, so the count below covers only these two scrolls.
  screen.takeScrolls();
  screen.scrollUp(3, 1, 10, 80, 1);
  EXPECT_TRUE(test::textAt(screen, 3, 1, "four "));
  // Negative lines scroll down: "four" moves from row 3 to row 5, and the freed rows get colour 1
  // as background, attribute 0x10.
  screen.scrollWithColour(3, 1, 10, 80, -2, 1);
  EXPECT_TRUE(test::textAt(screen, 5, 1, "four"));
  EXPECT_TRUE(test::attrAt(screen, 3, 1, 80, 0x10));
  auto scrolls = screen.takeScrolls();
  // Both scrolls span columns 1 to 80, so both are recorded, in order, with their sign.
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].lines, 1);
  EXPECT_EQ(scrolls[1].lines, -2);
}

TEST(VideoBuffer, WritesOutsideTheScreenAreClipped) {
  VideoBuffer screen(25);
  // From column 78 only three cells remain, so "def" is dropped; rows 0 and 26 lie outside the 25
  // rows and write nothing.
  screen.writeText(1, 78, "abcdef", 7);
  screen.writeText(26, 1, "x", 7);
  screen.writeText(0, 1, "x", 7);
  EXPECT_TRUE(test::textAt(screen, 1, 78, "abc"));
  // The rectangle reaching row 30, column 90 is clipped, so the bottom-right cell still gets
  // painted.
  screen.paintAttributes(24, 79, 30, 90, 0x70);
  EXPECT_EQ(screen.at(25, 80).attr, 0x70);
}

TEST(VideoBuffer, ConsolePrintScrollsAtTheBottom) {
  VideoBuffer screen(25);
  screen.setColours(7, 1);
  screen.locate(25, 1);
  screen.print("last", true);
  EXPECT_TRUE(test::textAt(screen, 24, 1, "last"));
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.at(25, 1).attr, 0x17);
}

TEST(VideoBuffer, SaveAndRestoreRectangleRoundTrip) {
  VideoBuffer screen(50);
  screen.writeText(50, 1, "bottom", 0x4E);
  std::vector<uint16_t> slot;
  screen.saveRect(slot, 1, 1, 50, 80);
  // One 16-bit entry per cell: 50 rows times 80 columns is 4000.
  EXPECT_EQ(slot.size(), 4000u);
  screen.clearScreen();
  screen.restoreRect(slot, 1, 1, 50, 80);
  EXPECT_TRUE(test::textAt(screen, 50, 1, "bottom"));
  EXPECT_EQ(screen.at(50, 1).attr, 0x4E);
}

TEST(VideoBuffer, MakeAttributeFoldsBlinkingForegrounds) {
  // Foreground 16+14 sets the blink bit, 0x4E becoming 0xCE; background 12 shifts to 0xC0, so it
  // sets that same bit.
  EXPECT_EQ(makeAttribute(14, 4), 0x4E);
  EXPECT_EQ(makeAttribute(16 + 14, 4), 0xCE);
  EXPECT_EQ(makeAttribute(15, 12), 0xCF);
}

}  // namespace
}  // namespace orvex
