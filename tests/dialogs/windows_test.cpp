/*
 * Checks window drawing, screen frames and screen save slots against a `VideoBuffer` owned by a
 * `DialogRun` fixture, reading cells back with `textAt` and `attrAt`. `colourAttribute` builds the
 * attribute byte. `drawWindow` paints a double-topped frame one cell outside the given inner
 * rectangle, a bracketed title and an attribute-8 shadow. `saveScreen` and `restoreScreen` keep
 * whole screens in numbered slots. `drawScreenFrame` draws one of four border styles.
 */
#include "dialogs/windows.h"

#include "dialogs/dialog_fixture.h"

namespace orvex {
namespace {

using test::attrAt;
using test::DialogRun;
using test::textAt;

// Inner width of the example window: columns 31 to 49 give 19 cells.
const std::string kRule(19, '\xcd');

TEST(ColourAttribute, ComposesBackgroundForegroundAndBlink) {
  EXPECT_EQ(colourAttribute(0, 3), 0x30);
  EXPECT_EQ(colourAttribute(14, 4), 0x4E);
  // A foreground of 17 is 16 plus 1, so the blink bit 0x80 is added to fg 1 and bg 4 to give 0xC1.
  EXPECT_EQ(colourAttribute(17, 4), 0xC1);  // blinking blue on red
  // A background of 18 comes out as background 2, the same as 16 + 2 minus the 16.
  EXPECT_EQ(colourAttribute(15, 16 + 2), 0x2F);
}

TEST(DrawWindow, FrameTitleAndShadowOfTheExampleWindow) {
  DialogRun d;
  VideoBuffer& s = d.fp.screen;
  for (int r = 1; r <= 25; ++r) s.writeText(r, 1, std::string(80, 'x'), 0x07);
  // Inner rows 11-13 and columns 31-49, so the frame takes rows 10-14 and columns 30-50.
  drawWindow(d.run, 11, 31, 13, 49, 0, 3, 15, "Title");

  EXPECT_FALSE(s.cursorVisible());
  EXPECT_TRUE(textAt(s, 10, 30, "\xd5[Title]" + std::string(12, '\xcd') + "\xb8"));
  EXPECT_TRUE(attrAt(s, 10, 30, 2, 0x30));
  // 0x3F is foreground 15 on the window's background 3, because a title colour below 32 is a
  // foreground.
  EXPECT_TRUE(attrAt(s, 10, 32, 5, 0x3F));  // the title in its own colour
  EXPECT_TRUE(attrAt(s, 10, 37, 14, 0x30));
  for (int r = 11; r <= 13; ++r) {
    EXPECT_TRUE(textAt(s, r, 30, "\xb3" + std::string(19, ' ') + "\xb3"));
    EXPECT_TRUE(attrAt(s, r, 30, 21, 0x30));
  }
  EXPECT_TRUE(textAt(s, 14, 30, "\xd4" + kRule + "\xbe"));
  // Shadow: columns 51-52 of rows 11-15 and columns 32-51 of row 15, characters kept.
  for (int r = 11; r <= 15; ++r) {
    // The shadow changes only attributes, so the underlying 'x' characters must survive.
    EXPECT_TRUE(attrAt(s, r, 51, 2, 8)) << "row " << r;
    EXPECT_TRUE(textAt(s, r, 51, "xx"));
  }
  EXPECT_TRUE(attrAt(s, 15, 32, 20, 8));
  EXPECT_TRUE(textAt(s, 15, 30, std::string(25, 'x')));
  // Nothing else is touched.
  EXPECT_TRUE(attrAt(s, 10, 51, 3, 0x07));
  // The shadow starts two columns right of the frame, so columns 30-31 of row 15 keep 0x07.
  EXPECT_TRUE(attrAt(s, 15, 30, 2, 0x07));
  EXPECT_TRUE(attrAt(s, 11, 53, 1, 0x07));
  EXPECT_TRUE(attrAt(s, 16, 30, 25, 0x07));
}

TEST(DrawWindow, TitleShownOnlyUpToWidthLessThree) {
  struct Case {
    std::string title;
    bool shown;
  };
  const Case cases[] = {
      {"", false},
      {std::string(16, 'T'), true},   // w - 3
      {std::string(17, 'T'), false},  // w - 2: left out completely
      {std::string(30, 'T'), false},
  };
  for (const Case& c : cases) {
    DialogRun d;
    drawWindow(d.run, 11, 31, 13, 49, 0, 3, 0, c.title);
    std::string edge = test::rowText(d.fp.screen, 10, 30, 50);
    if (c.shown)
      EXPECT_EQ(edge, "\xd5[" + c.title + "]\xcd\xb8") << c.title.size();
    else
      EXPECT_EQ(edge, "\xd5" + kRule + "\xb8") << c.title.size();
  }
}

TEST(DrawWindow, TitleColourOfThirtyTwoOrMoreIsAReadyAttribute) {
  DialogRun d;
  drawWindow(d.run, 11, 31, 13, 49, 0, 3, 0xCE, "Hi");
  EXPECT_TRUE(attrAt(d.fp.screen, 10, 32, 2, 0xCE));
  // Colour 20 is blink plus 4 on background 3, giving 0x80 | 0x30 | 0x04 = 0xB4.
  drawWindow(d.run, 11, 31, 13, 49, 0, 3, 20, "Hi");  // blinking red on cyan
  EXPECT_TRUE(attrAt(d.fp.screen, 10, 32, 2, 0xB4));
}

TEST(DrawWindow, ShadowAtTheScreenEdgeIsClipped) {
  DialogRun d;
  d.fillPattern();
  // The frame reaches row 25 and column 79, so only column 80 of the shadow is on screen.
  drawWindow(d.run, 23, 70, 24, 78, 0, 3, 0, "");
  VideoBuffer& s = d.fp.screen;
  EXPECT_TRUE(textAt(s, 22, 69, "\xd5" + std::string(9, '\xcd') + "\xb8"));
  EXPECT_TRUE(textAt(s, 25, 69, "\xd4" + std::string(9, '\xcd') + "\xbe"));
  EXPECT_TRUE(attrAt(s, 23, 80, 1, 8));
  EXPECT_TRUE(attrAt(s, 25, 80, 1, 8));
  // Clipping must not grow the buffer past 25 by 80 cells.
  EXPECT_EQ(s.cells().size(), 25u * 80u);
}

TEST(ScreenSlots, SaveDrawRestoreGivesBackEveryCell) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  saveScreen(d.run, 2);
  drawWindow(d.run, 11, 31, 13, 49, 0, 3, 0, "Box");
  ASSERT_NE(d.fp.screen.cells(), before);
  restoreScreen(d.run, 2);
  EXPECT_EQ(d.fp.screen.cells(), before);
  // A slot keeps its screen: it can be restored again.
  d.fp.screen.clearScreen();
  restoreScreen(d.run, 2);
  EXPECT_EQ(d.fp.screen.cells(), before);
}

TEST(ScreenSlots, TwoSlotsRestoredInOppositeOrder) {
  DialogRun d(50);
  d.fillPattern();
  const std::vector<Cell> first = d.fp.screen.cells();
  saveScreen(d.run, 1);
  drawWindow(d.run, 40, 10, 47, 60, 14, 4, 0, "Low");
  const std::vector<Cell> second = d.fp.screen.cells();
  saveScreen(d.run, 5);
  // Slots are independent, so restoring 5 and then 1 unwinds each window in turn.
  drawWindow(d.run, 3, 3, 8, 20, 15, 1, 0, "");

  restoreScreen(d.run, 5);
  EXPECT_EQ(d.fp.screen.cells(), second);
  restoreScreen(d.run, 1);
  EXPECT_EQ(d.fp.screen.cells(), first);
}

TEST(ScreenSlots, SlotNumbersOutsideOneToFiveAreIgnored) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  saveScreen(d.run, 0);
  // Slots 0 and 6 neither store nor restore anything, so the screen is unchanged.
  saveScreen(d.run, 6);
  restoreScreen(d.run, 6);
  EXPECT_EQ(d.fp.screen.cells(), before);
}

TEST(ScreenFrame, StylesOneToFour) {
  const std::string top = "\xc9" + std::string(78, '\xcd') + "\xbb";
  const std::string bottom = "\xc8" + std::string(78, '\xcd') + "\xbc";
  for (int style = 1; style <= 4; ++style) {
    DialogRun d;
    VideoBuffer& s = d.fp.screen;
    s.setColours(4, 0);
    drawScreenFrame(d.run, style, 3);
    const uint8_t attr = 0x13;  // cyan on blue
    SCOPED_TRACE(style);
    // Styles 1-3 leave the console attribute at white on blue, while style 4 leaves the earlier
    // 0x04 in place.
    if (style <= 3) {
      EXPECT_TRUE(textAt(s, 1, 1, top));
      EXPECT_TRUE(attrAt(s, 1, 1, 80, attr));
      EXPECT_EQ(s.consoleAttribute(), 0x17);  // white on blue afterwards
    } else {
      EXPECT_TRUE(textAt(s, 1, 1, std::string(80, ' ')));
      EXPECT_EQ(s.consoleAttribute(), 0x04);
    }
    EXPECT_EQ(textAt(s, 25, 1, bottom), style == 2 || style == 3);
    bool sides = style == 3;
    EXPECT_EQ(s.charAt(2, 1) == 0xBA && s.charAt(24, 80) == 0xBA, sides);
    EXPECT_EQ(s.charAt(1, 1) == 0xBA || s.charAt(25, 1) == 0xBA, false);
    // Style 4 has a blank top row and sides beginning at row 4, with the bottom rule present at
    // column 41 but not at 40.
    if (style == 4) {
      EXPECT_EQ(s.charAt(4, 1), 0xBA);
      EXPECT_EQ(s.charAt(4, 80), 0xBA);
      EXPECT_EQ(s.charAt(25, 41), 0xCD);
      EXPECT_EQ(s.at(25, 41).attr, attr);
      EXPECT_EQ(s.charAt(25, 40), ' ');
      EXPECT_EQ(s.charAt(5, 1), ' ');
    }
  }
}

TEST(ScreenFrame, BlueIsTakenThroughTheColourMap) {
  DialogRun d;
  d.useMonochrome();
  // The colour passed in is looked up through `run.colours`, so monochrome turns cyan on blue into
  // 0x07.
  drawScreenFrame(d.run, 1, d.run.colours[Colour::Cyan]);
  EXPECT_TRUE(attrAt(d.fp.screen, 1, 1, 80, 0x07));  // grey on black
  EXPECT_EQ(d.fp.screen.consoleAttribute(), 0x07);
}

}  // namespace
}  // namespace orvex
