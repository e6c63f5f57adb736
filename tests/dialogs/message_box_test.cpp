/*
 * Tests the box and input dialogs on the fake platform: showMessageBox sizing, centring, cutting,
 * titles and colours; showFrameBox; a second box replacing the first; showAlert; askYesNo, both in
 * an open box and in a box of its own; drawYesNoBar; inputField; and numberText. Screen contents
 * are compared with the pattern from fillPattern to prove that every closed box restores the cells
 * under it. onWait samples the screen while a dialog is waiting for a key, which is the only time
 * its open state can be seen.
 */
#include "dialogs/message_box.h"

#include <climits>

#include "dialogs/dialog_fixture.h"
#include "dialogs/windows.h"

namespace orvex {
namespace {

using test::attrAt;
using test::DialogRun;
using test::screenText;
using test::textAt;

// A style from the run's own dialog colours, with an optional title.
BoxStyle dialogStyle(const Run& run, const std::string& title = "") {
  return {run.colours.dialogFg, run.colours.dialogBg, title};
}

TEST(MessageBox, OneLineOfFourteenCharacters) {
  DialogRun d;
  VideoBuffer& s = d.fp.screen;
  // A 14-character line gives width 18 (text + 4) and left 30, with the text starting at 40 - 7 =
  // 33. The frame covers columns 30 to 50 (width + 3) on rows 10 to 14. The shadow is one row
  // lower and two columns to the right.
  OpenBox box = showMessageBox(d.run, {"Fourteen chars"}, dialogStyle(d.run));
  const BoxGeometry& g = box.geometry;
  EXPECT_EQ(g.top, 10);
  EXPECT_EQ(g.left, 30);
  EXPECT_EQ(g.width, 18);
  EXPECT_EQ(g.bottom, 14);
  EXPECT_TRUE(textAt(s, 10, 30, "\xd5" + std::string(19, '\xcd') + "\xb8"));
  EXPECT_TRUE(textAt(s, 14, 30, "\xd4" + std::string(19, '\xcd') + "\xbe"));
  EXPECT_TRUE(textAt(s, 11, 30, "\xb3" + std::string(19, ' ') + "\xb3"));
  EXPECT_TRUE(textAt(s, 12, 30, "\xb3  Fourteen chars   \xb3"));
  EXPECT_TRUE(attrAt(s, 12, 33, 14, 0x30));
  EXPECT_TRUE(attrAt(s, 15, 32, 20, 8));  // shadow
  EXPECT_TRUE(box.scope.isOpen());
  EXPECT_EQ(s.consoleAttribute(), 0x30);  // the caller can go on writing in the box
}

TEST(MessageBox, FiveLinesOnEverySecondRow) {
  DialogRun d;
  OpenBox box = showMessageBox(d.run, {"one", "two", "three", "four", "five", "six"}, {0, 3, "Five"});
  const BoxGeometry& g = box.geometry;
  // Lines go on every second row, so five lines take top + 12.
  EXPECT_EQ(g.bottom, g.top + 12);  // a sixth line has no place
  const char* words[] = {"one", "two", "three", "four", "five"};
  for (int i = 1; i <= 5; ++i) {
    std::string w = words[i - 1];
    // Each line is centred at column 40 - size / 2.
    EXPECT_TRUE(textAt(d.fp.screen, g.top + 2 * i, 40 - static_cast<int>(w.size()) / 2, w));
  }
  EXPECT_TRUE(textAt(d.fp.screen, g.top, g.left + 1, "[Five]"));
}

TEST(MessageBox, EmptyFirstLineGivesTheSmallestBox) {
  DialogRun d;
  // No lines at all gives width 4 at column 37 and a height of four rows.
  OpenBox box = showMessageBox(d.run, {}, {0, 3, ""});
  const BoxGeometry& g = box.geometry;
  EXPECT_EQ(g.bottom, g.top + 4);
  EXPECT_EQ(g.left, 37);
  EXPECT_EQ(g.width, 4);
  for (int r = g.top + 1; r < g.bottom; ++r)
    EXPECT_TRUE(textAt(d.fp.screen, r, 38, std::string(5, ' ')));
}

TEST(MessageBox, FiftyRowScreenCentresAtRowTwentyThree) {
  DialogRun d(50);
  // On 50 rows the box starts at row 23, so its text lands on row 25. On 25 rows that is row 12.
  OpenBox box = showMessageBox(d.run, {"Tall screen"}, {0, 3, ""});
  EXPECT_EQ(box.geometry.top, 23);
  EXPECT_TRUE(textAt(d.fp.screen, 25, 35, "Tall screen"));
}

TEST(MessageBox, LongLinesAreCutToFitTheScreen) {
  DialogRun d;
  // The 75-character line is cut to 70 and the box moves to column 2. Its right frame is at 78 and
  // the shadow fills 79 to 80.
  OpenBox box = showMessageBox(d.run, {std::string(75, 'L'), "short"}, {0, 3, ""});
  const BoxGeometry& g = box.geometry;
  EXPECT_EQ(g.left, 2);
  EXPECT_EQ(g.left + g.width + 2, 78);  // right frame column, shadow in 79-80
  EXPECT_TRUE(textAt(d.fp.screen, 12, 1, " \xb3  " + std::string(70, 'L') + "   \xb3  "));
  EXPECT_TRUE(attrAt(d.fp.screen, 12, 79, 2, 8));
  // The row between the two lines is blank inside the frame.
  EXPECT_TRUE(textAt(d.fp.screen, 13, 3, std::string(74, ' ')));
}

TEST(MessageBox, TitleLongerThanTheFrameAllowsIsLeftOut) {
  // With width 18 a title fits when it and its two brackets need at most 18 cells: 16 + 2 is
  // shown, 17 + 2 is not.
  for (int extra : {2, 3}) {
    DialogRun d;
    std::string title(14 + extra, 'T');
    OpenBox box = showMessageBox(d.run, {"Fourteen chars"}, {0, 3, title});
    bool shown = textAt(d.fp.screen, 10, 31, "[" + title + "]");
    EXPECT_EQ(shown, extra == 2) << title.size();
  }
}

TEST(MessageBox, TitleColourIsTheBrightFormOfADarkForeground) {
  struct Case {
    bool mono;
    int fg;
    int titleFg;
  };
  // In colour, foregrounds 1 to 7 gain 8 (1 to 9, 5 to 13, 7 to 15), while 0 and 8 upward stay.
  // With the monochrome map no title colour changes.
  const Case cases[] = {
      {false, 1, 9}, {false, 5, 13}, {false, 0, 0}, {false, 7, 15},
      {false, 8, 8}, {false, 14, 14}, {true, 0, 0}, {true, 7, 7}, {true, 15, 15},
  };
  for (const Case& c : cases) {
    DialogRun d;
    if (c.mono) d.useMonochrome();
    OpenBox box = showMessageBox(d.run, {"Fourteen chars"}, {c.fg, 0, "Tt"});
    // The background is 0, so the title's attribute equals its foreground. The title text starts
    // at column 32, after the bracket at 31.
    EXPECT_TRUE(attrAt(d.fp.screen, 10, 32, 2, static_cast<uint8_t>(c.titleFg)))
        << "mono " << c.mono << " fg " << c.fg;
  }
}

TEST(MessageBox, MonochromeShowsBlackOnCyanAsBlackOnGrey) {
  DialogRun d;
  d.useMonochrome();
  OpenBox box = showMessageBox(d.run, {"Mono"}, dialogStyle(d.run));
  const BoxGeometry& g = box.geometry;
  // The frame row, all width + 3 cells, is 0x70. The run's dialog colours are not changed by
  // drawing.
  EXPECT_TRUE(attrAt(d.fp.screen, g.top, g.left, g.width + 3, 0x70));
  EXPECT_TRUE(attrAt(d.fp.screen, g.top + 2, 38, 4, 0x70));
  EXPECT_EQ(d.run.colours.dialogFg, 0);
  EXPECT_EQ(d.run.colours.dialogBg, 7);
}

TEST(MessageBox, FrameBoxUsesTheCallersGeometry) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  // The fields are top 8, left 13, bottom 20 and width 54, so the right corner is at 13 + 54 + 2.
  OpenBox box = showFrameBox(d.run, BoxGeometry{8, 13, 20, 54}, {13, 0, "Help"});
  EXPECT_EQ(box.geometry.top, 8);
  EXPECT_EQ(box.geometry.bottom, 20);
  EXPECT_TRUE(textAt(d.fp.screen, 8, 13, "\xd5[Help]"));
  EXPECT_EQ(d.fp.screen.charAt(8, 13 + 54 + 2), 0xB8);
  EXPECT_EQ(d.fp.screen.charAt(20, 13), 0xD4);
  EXPECT_TRUE(textAt(d.fp.screen, 9, 14, std::string(55, ' ')));  // empty inside
  // close restores every cell and clears run.openBox.
  box.close();
  EXPECT_EQ(d.fp.screen.cells(), before);
  EXPECT_EQ(d.run.openBox, nullptr);
}

TEST(MessageBox, SecondBoxTakesTheFirstAwayAndSlotThreeHoldsTheScreenUnderBoth) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  // Opening the second box takes the first away. Closing the first afterwards has no effect, and
  // ending the second's scope restores the original screen.
  OpenBox first = showMessageBox(d.run, {"A rather long first message line"}, {0, 3, ""});
  {
    OpenBox second = showMessageBox(d.run, {"Short"}, {14, 0, ""});
    // The first box is gone where the second does not cover it.
    EXPECT_EQ(d.fp.screen.at(12, 20), before[11 * 80 + 19]);
    EXPECT_TRUE(textAt(d.fp.screen, 12, 38, "Short"));
    first.close();  // taken away already: the second box stays
    EXPECT_TRUE(textAt(d.fp.screen, 12, 38, "Short"));
    EXPECT_TRUE(second.scope.isOpen());
  }
  EXPECT_EQ(d.fp.screen.cells(), before);
  EXPECT_EQ(d.run.openBox, nullptr);
}

TEST(MessageBox, AlertWaitsForAKeyAndPutsTheScreenBack) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  // The waiting key is dropped, so 'q' closes the alert.
  d.fp.keyboard.typeAhead("z");  // typed before the box: discarded
  d.fp.keyboard.type("q");
  uint8_t textAttr = 0;
  std::string shown;
  d.fp.keyboard.onWait = [&] {
    textAttr = d.fp.screen.at(12, 34).attr;
    shown = test::rowText(d.fp.screen, 12, 34, 45);
  };
  const Key key = showAlert(d.run, {"Disk is full"});
  EXPECT_EQ(shown, "Disk is full");
  EXPECT_EQ(textAttr, 0x4E);  // yellow on red
  EXPECT_EQ(key.ch, 'q');
  EXPECT_EQ(d.run.resultState, 'q');  // the host's word
  EXPECT_EQ(d.run.openBox, nullptr);
  EXPECT_EQ(d.fp.screen.cells(), before);
  // After the alert the console attribute is 0x17, white on blue.
  EXPECT_EQ(d.fp.screen.consoleAttribute(), 0x17);
}

TEST(MessageBox, AlertClosedByAnExtendedKeyLeavesZero) {
  DialogRun d;
  // An extended key sets the host's word to 0, whatever it held before.
  d.run.resultState = 99;
  d.fp.keyboard.type("<F1>");
  EXPECT_EQ(showAlert(d.run, {"CANNOT PRINT TO: LPT1"}).scan, scan::kF1);
  EXPECT_EQ(d.run.resultState, 0);
}

TEST(MessageBox, AlertTakesAPendingBoxAwayFirst) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  OpenBox printing = showMessageBox(d.run, {"Printing..."}, {13, 0, ""});
  d.fp.keyboard.type("<Esc>");
  // Esc closes the alert and sets the word to 27. The pending box was taken away first, so the
  // original screen comes back.
  EXPECT_EQ(showAlert(d.run, {"Printer not ready", "Check it"}).ch, keys::kEsc);
  EXPECT_EQ(d.run.resultState, 27);
  EXPECT_EQ(d.fp.screen.cells(), before);
  EXPECT_FALSE(printing.scope.isOpen());
}

TEST(MessageBox, MonochromeAlertIsBrightWhiteOnGrey) {
  DialogRun d;
  d.useMonochrome();
  uint8_t attr = 0;
  d.fp.keyboard.onWait = [&] { attr = d.fp.screen.at(12, 38).attr; };
  d.fp.keyboard.type("<Enter>");
  showAlert(d.run, {"Mono"});
  EXPECT_EQ(attr, 0x7F);
  EXPECT_EQ(d.fp.screen.consoleAttribute(), 0x07);  // white on blue, mapped
}

TEST(MessageBox, LinesAfterAGapAreNotShown) {
  DialogRun d;
  OpenBox box = showMessageBox(d.run, {"first", "", "stray"}, {0, 3, ""});
  const BoxGeometry& g = box.geometry;
  // The empty line ends what is drawn, but the box height still counts all three lines (top + 6).
  EXPECT_EQ(g.bottom, g.top + 6);  // still sized for them
  EXPECT_TRUE(textAt(d.fp.screen, g.top + 2, 38, "first"));
  EXPECT_EQ(screenText(d.fp.screen).find("stray"), std::string::npos);
}

// A box holding one line with "  Yes  No" at its end; the cursor on its first blank.
struct YesNoCase : DialogRun {
  // The 26-character line starts at 40 - 13 = 27, and "  Yes  No" starts 17 characters in, at
  // column 44. askYesNo without lines draws its bar at the cursor.
  YesNoCase() : box(showMessageBox(run, {"Save the changes?  Yes  No"}, dialogStyle(run))) {
    row = box.geometry.top + 2;
    col = 40 - 13 + 17;
    fp.screen.locate(row, col);
  }
  OpenBox box;
  int row = 0;
  int col = 0;
};

TEST(YesNo, RightThenEnterConfirmsYes) {
  YesNoCase y;
  y.fp.keyboard.type("<Right><Enter>");
  EXPECT_EQ(askYesNo(y.run, Answer::No), Answer::Yes);
  // A confirmed Yes is 0x4F over six cells, and the No half is 0x37.
  EXPECT_TRUE(textAt(y.fp.screen, y.row, y.col, "  [YES] no "));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 1, 6, 0x4F));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 7, 4, 0x37));
}

TEST(YesNo, RightThenEscCancelsAndShowsTheInitialAnswer) {
  YesNoCase y;
  y.fp.keyboard.type("<Right><Esc>");
  EXPECT_EQ(askYesNo(y.run, Answer::No), Answer::Cancel);
  // Esc redraws the initial answer, unconfirmed and in box colours, and returns Cancel.
  EXPECT_TRUE(textAt(y.fp.screen, y.row, y.col, "   yes [NO]"));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 1, 6, 0x37));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 7, 4, 0x3F));  // unconfirmed: no red
}

TEST(YesNo, LettersAnswerDirectlyAndOtherKeysAreIgnored) {
  struct Case {
    Answer initial;
    const char* keys;
    Answer answer;
  };
  // "x" and F1 are ignored. Left twice from No toggles to Yes and back to No.
  const Case cases[] = {
      {Answer::No, "y", Answer::Yes},
      {Answer::Yes, "n", Answer::No},
      {Answer::Yes, "x<F1><Enter>", Answer::Yes},
      {Answer::No, "<Left><Left><Enter>", Answer::No},
      {Answer::Yes, "<Left><Esc>", Answer::Cancel},
  };
  for (const Case& c : cases) {
    YesNoCase y;
    y.fp.keyboard.type(c.keys);
    EXPECT_EQ(askYesNo(y.run, c.initial), c.answer) << c.keys;
  }
}

// The question in a box of its own: the bar sits over the "  Yes  No" of its line, and the box
// is gone with the answer.
TEST(YesNo, QuestionInABox) {
  struct Case {
    Answer initial;
    const char* keys;
    Answer answer;
  };
  const Case cases[] = {
      {Answer::No, "<Enter>", Answer::No},   {Answer::Yes, "<Enter>", Answer::Yes},
      {Answer::Yes, "<Esc>", Answer::Cancel}, {Answer::No, "y", Answer::Yes},
  };
  for (const Case& c : cases) {
    DialogRun d;
    d.fillPattern();
    const std::vector<Cell> before = d.fp.screen.cells();
    std::string barRow;
    d.fp.keyboard.onWait = [&] { barRow = test::rowText(d.fp.screen, 12, 29, 51); };
    d.fp.keyboard.type(c.keys);
    // With lines and a title, askYesNo opens its own box, places the bar on that line, and removes
    // the box when it has the answer.
    EXPECT_EQ(askYesNo(d.run, {"Quit Editor?  Yes  No "}, c.initial, "Select"), c.answer) << c.keys;
    EXPECT_EQ(barRow, c.initial == Answer::Yes ? "Quit Editor?  [YES] no " : "Quit Editor?   yes [NO]")
        << c.keys;
    EXPECT_EQ(d.fp.screen.cells(), before) << c.keys;
    EXPECT_EQ(d.run.openBox, nullptr);
  }
}

TEST(YesNo, BarWithoutHighlightUsesTheBoxBackground) {
  DialogRun d;
  d.fp.screen.setColours(0, 3);
  // The chosen half gets 0x3F and the other 0x37, the same pair as the unconfirmed bar after Esc.
  drawYesNoBar(d.run, true, 5, 10, 3, 0);
  EXPECT_TRUE(textAt(d.fp.screen, 5, 11, " [YES] no "));
  EXPECT_TRUE(attrAt(d.fp.screen, 5, 11, 6, 0x3F));
  EXPECT_TRUE(attrAt(d.fp.screen, 5, 17, 4, 0x37));
}

TEST(InputField, TypedTextEndsWithEnterOrEsc) {
  struct Case {
    const char* keys;
    std::optional<std::string> text;
    std::string shown;  // in the field afterwards
  };
  // Esc on typed text only empties the field. Esc on an empty field returns nullopt.
  const Case cases[] = {
      {"abc<Enter>", "abc", "abc"},
      {"<Enter>", "", ""},
      {"a b.c<Enter>", "a b.c", "a b.c"},  // mask 39 takes the space and other characters
      {"<Esc>", std::nullopt, ""},
      {"ab<Esc>cd<Enter>", "cd", "cd"},  // Esc on typed text empties the field
      {"ab<Esc><Esc>", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    DialogRun d;
    d.fp.keyboard.type(c.keys);
    d.fp.screen.locate(12, 44);
    // The 14-cell field starts at the cursor, and unused cells show a filler character in
    // attribute 0x0C.
    EXPECT_EQ(inputField(d.run, {39, 0x0C, 14}), c.text) << c.keys;
    // The cursor is hidden again on every way out of the field.
    EXPECT_FALSE(d.fp.screen.cursorVisible());
    std::string shown = c.shown + std::string(14 - c.shown.size(), '\xf9');
    EXPECT_TRUE(textAt(d.fp.screen, 12, 44, shown)) << c.keys;
    EXPECT_TRUE(attrAt(d.fp.screen, 12, 44, 14, 0x0C));
    EXPECT_EQ(d.fp.keyboard.remaining(), 0u) << c.keys;
  }
}

TEST(InputField, RejectedCharacterBeepsAndFullFieldDoesNot) {
  DialogRun d;
  // Mask 2 rejects 'a' with one beep. Once three characters fill the field, '4' and '5' are
  // dropped silently.
  d.fp.keyboard.type("1a2345<Enter>");
  EXPECT_EQ(inputField(d.run, {2, 0x30, 3}), "123");
  EXPECT_EQ(d.fp.screen.beepCount(), 1);
}

TEST(NumberText, SixteenAndThirtyTwoBitValues) {
  EXPECT_EQ(numberText(-5), "-5");
  EXPECT_EQ(numberText(7), "7");
  EXPECT_EQ(numberText(0), "0");
  // The limits of both widths print with their full minus sign and digits.
  EXPECT_EQ(numberText(int16_t{-32768}), "-32768");
  EXPECT_EQ(numberText(100000), "100000");
  EXPECT_EQ(numberText(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace orvex
