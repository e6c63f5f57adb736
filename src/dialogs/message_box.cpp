#include "dialogs/message_box.h"

#include <algorithm>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"
#include "platform/line_input.h"

namespace orvex {

namespace {

constexpr int kMessageSlot = 3;
constexpr int kLineCount = 5;
// The widest line a centred box can hold with its frame and shadow inside 80 columns.
constexpr size_t kLongestLine = 70;

void computeCentredGeometry(Run& run, BoxGeometry& geometry) {
  auto& lines = run.messageLines;
  size_t maxLen = 0;
  int moreLines = 0;
  for (int i = 1; i <= kLineCount; ++i) {
    maxLen = std::max(maxLen, lines[i].size());
    if (i >= 2 && !lines[i].empty()) ++moreLines;
  }
  int longest = static_cast<int>(maxLen);
  geometry.top = screenRowsOf(run) / 2 - 2;
  geometry.left = 37 - longest / 2;
  geometry.width = longest + 4;
  geometry.bottom = geometry.top + 4 + 2 * moreLines;
}

}  // namespace

void showMessageBox(Run& run, int fg, int bg, int mode, BoxGeometry& geometry,
                    const std::string& title) {
  VideoBuffer& screen = run.screen();
  const ColourScheme& colours = run.colours;
  if (run.boxPending) {
    restoreScreen(run, kMessageSlot);
    run.boxPending = false;
  }
  saveScreen(run, kMessageSlot);

  bool alert = mode == boxMode::kAlert;
  bool centred = mode >= boxMode::kAlert;
  if (alert) {
    fg = colours[14];
    bg = colours[4];
  }
  if (centred) {
    for (int i = 1; i <= kLineCount; ++i)
      if (run.messageLines[i].size() > kLongestLine) run.messageLines[i].resize(kLongestLine);
    computeCentredGeometry(run, geometry);
  }

  screen.setColours(fg, bg);
  // The bright form of a dark colour; black and the light colours keep their own.
  int titleColour = (fg < colours[8] && fg != colours[0]) ? fg + 8 : fg;
  drawWindow(run, geometry.top + 1, geometry.left + 1, geometry.bottom - 1,
             geometry.left + geometry.width + 1, fg, bg, titleColour, title);

  if (centred) {
    for (int i = 1; i <= kLineCount; ++i) {
      std::string& line = run.messageLines[i];
      if (line.empty()) break;
      screen.locate(geometry.top + 2 * i, 40 - static_cast<int>(line.size()) / 2);
      screen.print(line, true);
      line.clear();
    }
    // Lines left after a gap are never shown; they must not turn up in a later box.
    for (int i = 1; i <= kLineCount; ++i) run.messageLines[i].clear();
  }

  if (alert) {
    KeyResult key = waitKey(run, false, mouseMode::kButtons);
    run.resultState = static_cast<int16_t>(key.key);
    restoreScreen(run, kMessageSlot);
    run.boxPending = false;
    screen.setColours(colours[7], colours[1]);
  } else {
    run.boxPending = true;
  }

  run.colours.dialogFg = colours[0];
  run.colours.dialogBg = colours[3];
}

void showAlert(Run& run, std::initializer_list<std::string> lines) {
  for (int i = 1; i <= kLineCount; ++i) run.messageLines[i].clear();
  int i = 1;
  for (const std::string& line : lines) {
    if (i > kLineCount) break;
    run.messageLines[i++] = line;
  }
  BoxGeometry geometry;
  showMessageBox(run, run.colours[14], run.colours[4], boxMode::kAlert, geometry, "");
}

void drawYesNoBar(Run& run, bool answer, int row, int col, int bg, int hiBg) {
  VideoBuffer& screen = run.screen();
  const ColourScheme& colours = run.colours;
  screen.locate(row, col + 1);
  screen.print(answer ? " [YES] no " : "  yes [NO]", false);
  int c = col + 1;
  int chosenBg = hiBg > 0 ? hiBg : bg;
  uint8_t chosen = colourAttribute(colours[15], chosenBg);
  uint8_t other = colourAttribute(colours[7], bg);
  screen.paintAttributes(row, c, row, c + 5, answer ? chosen : other);
  screen.paintAttributes(row, c + 6, row, c + 9, answer ? other : chosen);
}

void askYesNo(Run& run, bool& answer, int& key, int bg, int doneBg, int mouseMode) {
  VideoBuffer& screen = run.screen();
  bool entryAnswer = answer;
  int row = screen.cursorRow();
  int col = screen.cursorColumn();
  screen.print("  yes  no ", false);
  drawYesNoBar(run, answer, row, col, bg, 0);
  for (;;) {
    KeyResult k = waitKey(run, true, mouseMode);
    key = k.key;
    if (k.key == 'Y' || k.key == 'N' || k.key == 13) {
      if (k.key != 13) answer = k.key == 'Y';
      drawYesNoBar(run, answer, row, col, bg, doneBg);
      return;
    }
    if (k.key == 27) {
      answer = entryAnswer;
      drawYesNoBar(run, answer, row, col, bg, 0);
      return;
    }
    if (k.ext == 75 || k.ext == 77) {
      answer = !answer;
      drawYesNoBar(run, answer, row, col, bg, 0);
    }
  }
}

void inputField(Run& run, int charMask, uint8_t attr, std::string& text, int& length,
                int& exitKey, int width) {
  text.assign(static_cast<size_t>(std::max(width, 0)), ' ');
  length = 0;
  LineInputOptions options;
  options.fill = '\xf9';
  options.extendedKeysEnd = false;
  options.rejectBeep = true;
  options.fullBeep = false;
  lineInput(run.screen(), run.keyboard(), options, text, length, charMask, false, attr, exitKey);
  run.screen().setCursorVisible(false);
  text.resize(static_cast<size_t>(length));
}

std::string numberText(int32_t n) { return std::to_string(n); }

}  // namespace orvex
