/*
 * Draws centred message boxes and the yes/no and text-field prompts shown in them. Lines are cut
 * to at most five of 70 characters. centredGeometry sizes the box from those lines, drawBox sets
 * the screen colours and draws the frame one cell inside that geometry, and showCentredBox prints
 * the lines. The returned OpenBox holds a BoxScope made before anything is drawn. askYesNo puts
 * its bar where a line holds the Yes/No words.
 */
#include "dialogs/message_box.h"

#include <algorithm>

#include "platform/terminal/line_input.h"

namespace orvex {

namespace {

constexpr size_t kLineCount = 5;
// The widest line a centred box can hold with its frame and shadow inside 80 columns.
constexpr size_t kLongestLine = 70;
// Each box line is searched for this text to find where the yes/no bar goes; the bar then
// overwrites it.
const std::string kYesNoWords = "  Yes  No";

// The first five lines, each cut to what a box can hold.
std::vector<std::string> boxLines(const std::vector<std::string>& lines) {
  std::vector<std::string> shown(lines.begin(), lines.begin() + std::min(lines.size(), kLineCount));
  for (std::string& line : shown)
    if (line.size() > kLongestLine) line.resize(kLongestLine);
  return shown;
}

BoxGeometry centredGeometry(Run& run, const std::vector<std::string>& lines) {
  size_t maxLen = 0;
  int moreLines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    maxLen = std::max(maxLen, lines[i].size());
    if (i >= 1 && !lines[i].empty()) ++moreLines;
  }
  const int longest = static_cast<int>(maxLen);
  BoxGeometry geometry;
  // Each line after the first that is not empty adds two rows. Example on 25 rows with lines of 11
  // and 2 characters: top 10, left 32, width 15, bottom 16, and the frame is drawn over rows 11 to
  // 15.
  geometry.top = screenRowsOf(run) / 2 - 2;
  geometry.left = 37 - longest / 2;
  geometry.width = longest + 4;
  geometry.bottom = geometry.top + 4 + 2 * moreLines;
  return geometry;
}

// The frame, title and shadow of a box; the screen colours become the box's.
void drawBox(Run& run, const BoxGeometry& geometry, int fg, int bg, const std::string& title) {
  const ColourScheme& colours = run.colours;
  run.screen().setColours(fg, bg);
  // The bright form of a dark colour; black and the light colours keep their own.
  const int titleColour =
      (fg < colours[Colour::DarkGrey] && fg != colours[Colour::Black]) ? fg + 8 : fg;
  drawWindow(run, geometry.top + 1, geometry.left + 1, geometry.bottom - 1,
             geometry.left + geometry.width + 1, fg, bg, titleColour, title);
}

// A centred box holding lines (already cut), drawn in fg on bg.
OpenBox showCentredBox(Run& run, const std::vector<std::string>& lines, int fg, int bg,
                       const std::string& title) {
  OpenBox box{BoxScope(run), centredGeometry(run, lines)};
  drawBox(run, box.geometry, fg, bg, title);
  VideoBuffer& screen = run.screen();
  // Printing stops at the first empty line. Each line goes to row top + 2, top + 4, and so on,
  // starting at column 40 minus half its length, so rows 12 and 14 in the example above.
  for (size_t i = 0; i < lines.size() && !lines[i].empty(); ++i) {
    screen.locate(box.geometry.top + 2 * static_cast<int>(i + 1),
                  40 - static_cast<int>(lines[i].size()) / 2);
    screen.print(lines[i], true);
  }
  return box;
}

}  // namespace

OpenBox showMessageBox(Run& run, const std::vector<std::string>& lines, const BoxStyle& style) {
  return showCentredBox(run, boxLines(lines), style.fg, style.bg, style.title);
}

OpenBox showFrameBox(Run& run, const BoxGeometry& geometry, const BoxStyle& style) {
  OpenBox box{BoxScope(run), geometry};
  drawBox(run, geometry, style.fg, style.bg, style.title);
  return box;
}

Key showNotice(Run& run, const std::vector<std::string>& lines) {
  const ColourScheme& colours = run.colours;
  OpenBox box =
      showCentredBox(run, boxLines(lines), colours[Colour::Yellow], colours[Colour::Red], "");
  const Key key = waitKey(run, false, MouseMode::Buttons);
  box.close();
  run.screen().setColours(colours[Colour::White], colours[Colour::Blue]);
  return key;
}

Key showAlert(Run& run, const std::vector<std::string>& lines) {
  const Key key = showNotice(run, lines);
  // The key's character becomes the result state, so a key known only by its scan code leaves 0.
  run.resultState = static_cast<int16_t>(key.ch);
  return key;
}

void drawYesNoBar(Run& run, bool answer, int row, int col, int bg, int hiBg) {
  VideoBuffer& screen = run.screen();
  const ColourScheme& colours = run.colours;
  screen.locate(row, col + 1);
  screen.print(answer ? " [YES] no " : "  yes [NO]", false);
  int c = col + 1;
  // A hiBg of 0 highlights the chosen word on the plain background. The six cells from col + 1
  // cover " [YES]" or "  yes ", and the next four cover " no " or "[NO]".
  int chosenBg = hiBg > 0 ? hiBg : bg;
  uint8_t chosen = colourAttribute(colours[Colour::BrightWhite], chosenBg);
  uint8_t other = colourAttribute(colours[Colour::White], bg);
  screen.paintAttributes(row, c, row, c + 5, answer ? chosen : other);
  screen.paintAttributes(row, c + 6, row, c + 9, answer ? other : chosen);
}

Answer askYesNo(Run& run, Answer initial) {
  VideoBuffer& screen = run.screen();
  const int bg = run.colours[Colour::Cyan];
  const int doneBg = run.colours.alertColour;
  bool answer = initial == Answer::Yes;
  const int row = screen.cursorRow();
  const int col = screen.cursorColumn();
  screen.print("  yes  no ", false);
  drawYesNoBar(run, answer, row, col, bg, 0);
  for (;;) {
    const Key k = waitKey(run, true, MouseMode::YesNo);
    // Input is upper-cased, so y and n work too. Enter keeps the current answer, and the final bar
    // in the alert colour marks the answer as taken.
    if (k.isChar('Y') || k.isChar('N') || k.isChar(keys::kEnter)) {
      if (!k.isChar(keys::kEnter)) answer = k.isChar('Y');
      drawYesNoBar(run, answer, row, col, bg, doneBg);
      return answer ? Answer::Yes : Answer::No;
    }
    if (k.isChar(keys::kEsc)) {
      // Esc puts the bar back to the initial answer before returning Cancel; any other key is
      // ignored.
      drawYesNoBar(run, initial == Answer::Yes, row, col, bg, 0);
      return Answer::Cancel;
    }
    if (k.isScan(scan::kLeft) || k.isScan(scan::kRight)) {
      answer = !answer;
      drawYesNoBar(run, answer, row, col, bg, 0);
    }
  }
}

Answer askYesNo(Run& run, const std::vector<std::string>& lines, Answer initial,
                const std::string& title) {
  const std::vector<std::string> shown = boxLines(lines);
  OpenBox box = showCentredBox(run, shown, run.colours.dialogFg, run.colours.dialogBg, title);
  for (size_t i = 0; i < shown.size() && !shown[i].empty(); ++i) {
    const size_t at = shown[i].find(kYesNoWords);
    if (at == std::string::npos) continue;
    // The column is showCentredBox's centring plus the offset of the words, so the bar lands on
    // them.
    run.screen().locate(box.geometry.top + 2 * static_cast<int>(i + 1),
                        40 - static_cast<int>(shown[i].size()) / 2 + static_cast<int>(at));
    return askYesNo(run, initial);
  }
  return Answer::Cancel;  // no place for the bar: nothing can be answered
}

std::optional<std::string> inputField(Run& run, const FieldOptions& options) {
  VideoBuffer& screen = run.screen();
  const int row = screen.cursorRow();
  const int col = screen.cursorColumn();
  LineInputOptions lineOptions;
  lineOptions.fill = '\xf9';
  lineOptions.extendedKeysEnd = false;
  lineOptions.rejectBeep = true;
  lineOptions.fullBeep = false;
  for (;;) {
    std::string text(static_cast<size_t>(std::max(options.width, 0)), ' ');
    int length = 0;
    int exitKey = 0;
    screen.locate(row, col);
    lineInput(screen, run.keyboard(), lineOptions, text, length, options.charMask, false,
              options.attr, exitKey);
    screen.setCursorVisible(false);
    text.resize(static_cast<size_t>(length));
    // Esc with typed text starts the field again empty; only Esc on an empty field gives no value,
    // and any other exit key returns what was typed.
    if (exitKey != keys::kEsc) return text;
    if (text.empty()) return std::nullopt;
  }
}

std::string numberText(int32_t n) { return std::to_string(n); }

}  // namespace orvex
