#include "dialogs/message_box.h"

#include <climits>

#include "dialogs/dialog_fixture.h"
#include "dialogs/windows.h"

namespace orvex {
namespace {

using test::attrAt;
using test::DialogRun;
using test::textAt;

void setLines(Run& run, std::initializer_list<std::string> lines) {
  int i = 1;
  for (const std::string& l : lines) run.messageLines[i++] = l;
}

TEST(MessageBox, OneLineOfFourteenCharacters) {
  DialogRun d;
  VideoBuffer& s = d.fp.screen;
  setLines(d.run, {"Fourteen chars"});
  BoxGeometry g;
  showMessageBox(d.run, d.run.colours.dialogFg, d.run.colours.dialogBg, boxMode::kStays, g, "");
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
  EXPECT_TRUE(d.run.boxPending);
  EXPECT_TRUE(d.run.messageLines[1].empty());
  EXPECT_EQ(s.consoleAttribute(), 0x30);  // the caller can go on writing in the box
}

TEST(MessageBox, FiveLinesOnEverySecondRow) {
  DialogRun d;
  setLines(d.run, {"one", "two", "three", "four", "five"});
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kStays, g, "Five");
  EXPECT_EQ(g.bottom, g.top + 12);
  const char* words[] = {"one", "two", "three", "four", "five"};
  for (int i = 1; i <= 5; ++i) {
    std::string w = words[i - 1];
    EXPECT_TRUE(textAt(d.fp.screen, g.top + 2 * i, 40 - static_cast<int>(w.size()) / 2, w));
    EXPECT_TRUE(d.run.messageLines[i].empty());
  }
  EXPECT_TRUE(textAt(d.fp.screen, g.top, g.left + 1, "[Five]"));
}

TEST(MessageBox, EmptyFirstLineGivesTheSmallestBox) {
  DialogRun d;
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kStays, g, "");
  EXPECT_EQ(g.bottom, g.top + 4);
  EXPECT_EQ(g.left, 37);
  EXPECT_EQ(g.width, 4);
  for (int r = g.top + 1; r < g.bottom; ++r)
    EXPECT_TRUE(textAt(d.fp.screen, r, 38, std::string(5, ' ')));
}

TEST(MessageBox, FiftyRowScreenCentresAtRowTwentyThree) {
  DialogRun d(50);
  setLines(d.run, {"Tall screen"});
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kStays, g, "");
  EXPECT_EQ(g.top, 23);
  EXPECT_TRUE(textAt(d.fp.screen, 25, 35, "Tall screen"));
}

TEST(MessageBox, LongLinesAreCutToFitTheScreen) {
  DialogRun d;
  setLines(d.run, {std::string(75, 'L'), "short"});
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kStays, g, "");
  EXPECT_EQ(g.left, 2);
  EXPECT_EQ(g.left + g.width + 2, 78);  // right frame column, shadow in 79-80
  EXPECT_TRUE(textAt(d.fp.screen, 12, 1, " \xb3  " + std::string(70, 'L') + "   \xb3  "));
  EXPECT_TRUE(attrAt(d.fp.screen, 12, 79, 2, 8));
  EXPECT_TRUE(textAt(d.fp.screen, 13, 3, std::string(74, ' ')));
}

TEST(MessageBox, TitleLongerThanTheFrameAllowsIsLeftOut) {
  for (int extra : {2, 3}) {
    DialogRun d;
    setLines(d.run, {"Fourteen chars"});
    BoxGeometry g;
    std::string title(14 + extra, 'T');
    showMessageBox(d.run, 0, 3, boxMode::kStays, g, title);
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
  const Case cases[] = {
      {false, 1, 9}, {false, 5, 13}, {false, 0, 0}, {false, 7, 15},
      {false, 8, 8}, {false, 14, 14}, {true, 0, 0}, {true, 7, 7}, {true, 15, 15},
  };
  for (const Case& c : cases) {
    DialogRun d;
    if (c.mono) d.useMonochrome();
    setLines(d.run, {"Fourteen chars"});
    BoxGeometry g;
    showMessageBox(d.run, c.fg, 0, boxMode::kStays, g, "Tt");
    EXPECT_TRUE(attrAt(d.fp.screen, 10, 32, 2, static_cast<uint8_t>(c.titleFg)))
        << "mono " << c.mono << " fg " << c.fg;
  }
}

TEST(MessageBox, MonochromeShowsBlackOnCyanAsBlackOnGrey) {
  DialogRun d;
  d.useMonochrome();
  setLines(d.run, {"Mono"});
  BoxGeometry g;
  showMessageBox(d.run, d.run.colours.dialogFg, d.run.colours.dialogBg, boxMode::kStays, g, "");
  EXPECT_TRUE(attrAt(d.fp.screen, g.top, g.left, g.width + 3, 0x70));
  EXPECT_TRUE(attrAt(d.fp.screen, g.top + 2, 38, 4, 0x70));
  EXPECT_EQ(d.run.colours.dialogFg, 0);
  EXPECT_EQ(d.run.colours.dialogBg, 7);
}

TEST(MessageBox, DialogColoursAreResetAfterEveryBox) {
  DialogRun d;
  d.run.colours.dialogFg = 13;
  d.run.colours.dialogBg = 0;
  BoxGeometry g{8, 13, 20, 54};
  showMessageBox(d.run, 13, 0, boxMode::kFrameOnly, g, "Keys");
  EXPECT_EQ(d.run.colours.dialogFg, 0);
  EXPECT_EQ(d.run.colours.dialogBg, 3);
}

TEST(MessageBox, FrameOnlyUsesTheCallersGeometryAndKeepsTheLines) {
  DialogRun d;
  setLines(d.run, {"kept"});
  BoxGeometry g{8, 13, 20, 54};
  showMessageBox(d.run, 13, 0, boxMode::kFrameOnly, g, "Help");
  EXPECT_EQ(g.top, 8);
  EXPECT_EQ(g.bottom, 20);
  EXPECT_TRUE(textAt(d.fp.screen, 8, 13, "\xd5[Help]"));
  EXPECT_EQ(d.fp.screen.charAt(8, 13 + 54 + 2), 0xB8);
  EXPECT_EQ(d.fp.screen.charAt(20, 13), 0xD4);
  EXPECT_EQ(d.run.messageLines[1], "kept");
  EXPECT_TRUE(d.run.boxPending);
}

TEST(MessageBox, SecondBoxTakesTheFirstAwayAndSlotThreeHoldsTheScreenUnderBoth) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  setLines(d.run, {"A rather long first message line"});
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kStays, g, "");
  setLines(d.run, {"Short"});
  showMessageBox(d.run, 14, 0, boxMode::kStays, g, "");
  // The first box is gone where the second does not cover it.
  EXPECT_EQ(d.fp.screen.at(12, 20), before[11 * 80 + 19]);
  EXPECT_TRUE(textAt(d.fp.screen, 12, 38, "Short"));
  restoreScreen(d.run, 3);
  EXPECT_EQ(d.fp.screen.cells(), before);
}

TEST(MessageBox, AlertWaitsForAKeyAndPutsTheScreenBack) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  d.fp.keyboard.typeAhead("z");  // typed before the box: discarded
  d.fp.keyboard.type("q");
  uint8_t textAttr = 0;
  std::string shown;
  d.fp.keyboard.onWait = [&] {
    textAttr = d.fp.screen.at(12, 34).attr;
    shown = test::rowText(d.fp.screen, 12, 34, 45);
  };
  setLines(d.run, {"Disk is full"});
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kAlert, g, "");
  EXPECT_EQ(shown, "Disk is full");
  EXPECT_EQ(textAttr, 0x4E);  // yellow on red whatever was passed
  EXPECT_EQ(d.run.resultState, 'q');
  EXPECT_FALSE(d.run.boxPending);
  EXPECT_EQ(d.fp.screen.cells(), before);
  EXPECT_EQ(d.fp.screen.consoleAttribute(), 0x17);
  EXPECT_TRUE(d.run.messageLines[1].empty());
}

TEST(MessageBox, AlertClosedByAnExtendedKeyLeavesZero) {
  DialogRun d;
  d.run.resultState = 99;
  d.fp.keyboard.type("<F1>");
  showAlert(d.run, {"CANNOT PRINT TO: LPT1"});
  EXPECT_EQ(d.run.resultState, 0);
}

TEST(MessageBox, AlertTakesAPendingBoxAwayFirst) {
  DialogRun d;
  d.fillPattern();
  const std::vector<Cell> before = d.fp.screen.cells();
  setLines(d.run, {"Printing..."});
  BoxGeometry g;
  showMessageBox(d.run, 13, 0, boxMode::kStays, g, "");
  d.fp.keyboard.type("<Esc>");
  showAlert(d.run, {"Printer not ready", "Check it"});
  EXPECT_EQ(d.run.resultState, 27);
  EXPECT_EQ(d.fp.screen.cells(), before);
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

TEST(MessageBox, LinesAfterAGapDoNotReappearLater) {
  DialogRun d;
  d.run.messageLines[1] = "first";
  d.run.messageLines[3] = "stray";
  BoxGeometry g;
  showMessageBox(d.run, 0, 3, boxMode::kStays, g, "");
  EXPECT_EQ(g.bottom, g.top + 6);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(d.run.messageLines[i].empty()) << i;
}

// A mode-3 box holding one line with "  Yes  No" at its end; the cursor on its first blank.
struct YesNoCase : DialogRun {
  YesNoCase() {
    setLines(run, {"Save the changes?  Yes  No"});
    BoxGeometry g;
    showMessageBox(run, run.colours.dialogFg, run.colours.dialogBg, boxMode::kStays, g, "");
    row = g.top + 2;
    col = 40 - 13 + 17;
    fp.screen.locate(row, col);
  }
  int row = 0;
  int col = 0;
};

TEST(YesNo, RightThenEnterConfirmsYes) {
  YesNoCase y;
  y.fp.keyboard.type("<Right><Enter>");
  bool answer = false;
  int key = 0;
  askYesNo(y.run, answer, key, 3, 4, 3);
  EXPECT_TRUE(answer);
  EXPECT_EQ(key, 13);
  EXPECT_TRUE(textAt(y.fp.screen, y.row, y.col, "  [YES] no "));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 1, 6, 0x4F));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 7, 4, 0x37));
}

TEST(YesNo, RightThenEscGivesBackTheDefault) {
  YesNoCase y;
  y.fp.keyboard.type("<Right><Esc>");
  bool answer = false;
  int key = 0;
  askYesNo(y.run, answer, key, 3, 4, 3);
  EXPECT_FALSE(answer);
  EXPECT_EQ(key, 27);
  EXPECT_TRUE(textAt(y.fp.screen, y.row, y.col, "   yes [NO]"));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 1, 6, 0x37));
  EXPECT_TRUE(attrAt(y.fp.screen, y.row, y.col + 7, 4, 0x3F));  // unconfirmed: no red
}

TEST(YesNo, LettersAnswerDirectlyAndOtherKeysAreIgnored) {
  struct Case {
    bool start;
    const char* keys;
    bool answer;
    int key;
  };
  const Case cases[] = {
      {false, "y", true, 'Y'},       {true, "n", false, 'N'},
      {true, "x<F1><Enter>", true, 13}, {false, "<Left><Left><Enter>", false, 13},
      {true, "<Left><Esc>", true, 27},
  };
  for (const Case& c : cases) {
    YesNoCase y;
    y.fp.keyboard.type(c.keys);
    bool answer = c.start;
    int key = 0;
    askYesNo(y.run, answer, key, 3, 4, 3);
    EXPECT_EQ(answer, c.answer) << c.keys;
    EXPECT_EQ(key, c.key) << c.keys;
  }
}

TEST(YesNo, BarWithoutHighlightUsesTheBoxBackground) {
  DialogRun d;
  d.fp.screen.setColours(0, 3);
  drawYesNoBar(d.run, true, 5, 10, 3, 0);
  EXPECT_TRUE(textAt(d.fp.screen, 5, 11, " [YES] no "));
  EXPECT_TRUE(attrAt(d.fp.screen, 5, 11, 6, 0x3F));
  EXPECT_TRUE(attrAt(d.fp.screen, 5, 17, 4, 0x37));
}

TEST(InputField, TypedTextEndsWithEnterOrEsc) {
  struct Case {
    const char* keys;
    std::string text;
    int exitKey;
  };
  const Case cases[] = {
      {"abc<Enter>", "abc", 13},
      {"ab<Esc>", "ab", 27},
      {"<Enter>", "", 13},
      {"a b.c<Enter>", "a b.c", 13},  // mask 39 takes the space and other characters
  };
  for (const Case& c : cases) {
    DialogRun d;
    d.fp.keyboard.type(c.keys);
    d.fp.screen.locate(12, 44);
    std::string text = "old";
    int length = -1, exitKey = 0;
    inputField(d.run, 39, 0x0C, text, length, exitKey, 14);
    EXPECT_EQ(text, c.text) << c.keys;
    EXPECT_EQ(length, static_cast<int>(c.text.size()));
    EXPECT_EQ(exitKey, c.exitKey);
    EXPECT_FALSE(d.fp.screen.cursorVisible());
    std::string shown = c.text + std::string(14 - c.text.size(), '\xf9');
    EXPECT_TRUE(textAt(d.fp.screen, 12, 44, shown));
    EXPECT_TRUE(attrAt(d.fp.screen, 12, 44, 14, 0x0C));
  }
}

TEST(InputField, RejectedCharacterBeepsAndFullFieldDoesNot) {
  DialogRun d;
  d.fp.keyboard.type("1a2345<Enter>");
  std::string text;
  int length = 0, exitKey = 0;
  inputField(d.run, 2, 0x30, text, length, exitKey, 3);
  EXPECT_EQ(text, "123");
  EXPECT_EQ(d.fp.screen.beepCount(), 1);
}

TEST(NumberText, SixteenAndThirtyTwoBitValues) {
  EXPECT_EQ(numberText(-5), "-5");
  EXPECT_EQ(numberText(7), "7");
  EXPECT_EQ(numberText(0), "0");
  EXPECT_EQ(numberText(int16_t{-32768}), "-32768");
  EXPECT_EQ(numberText(100000), "100000");
  EXPECT_EQ(numberText(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace orvex
