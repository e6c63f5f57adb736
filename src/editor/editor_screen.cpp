// The editor screen: title row, text window, page marks, status field, cursor, the initial
// view and the closing.
#include <algorithm>
#include <string>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"
#include "editor/editor.h"
#include "platform/plain_text.h"

namespace orvex {

namespace {
constexpr uint8_t kRule = 0xCD;          // double horizontal line
constexpr uint8_t kPageEndLeft = 0x10;   // right-pointing triangle after the page number
constexpr uint8_t kPageEndRight = 0x11;  // left-pointing triangle at column 73
constexpr int kTextColumn = 7;
constexpr int kMarginLeft = 4;
constexpr int kMarginRight = 73;
constexpr CursorShape kInsertCursor{7, 7};
constexpr CursorShape kOverstrikeCursor{1, 7};
}  // namespace

Editor::Editor(Run& r, int kind) : run(r), documentKind(kind) {
  // Every opening in host mode starts with the header lines locked; a document editor run
  // keeps whatever Alt-O last chose.
  if (!run.standaloneMode) run.editLockOverride = false;
}

int Editor::firstEditableLine() const { return run.editLockOverride ? 1 : 3; }

int Editor::screenRows() const { return run.screen().rows(); }

uint8_t Editor::textAttribute() const { return makeAttribute(run.colours[11], run.colours[1]); }

uint8_t Editor::blockAttribute() const {
  return makeAttribute(run.colours[15], run.colours.alertColour);
}

int Editor::lineLength() const { return static_cast<int>(buffer.line(view.cursorLine).size()); }

void Editor::drawTitleRow(const std::string& title, bool withPages) {
  VideoBuffer& screen = run.screen();
  const uint8_t blue = static_cast<uint8_t>(run.colours[1]);
  screen.writeText(1, 9, std::string(60, static_cast<char>(kRule)),
                   makeAttribute(run.colours.titleBarColour, blue));
  std::string shown = title;
  if (shown.empty() || shown[0] != ' ') shown = "  " + shown + "  ";
  screen.writeText(1, 40 - static_cast<int>(shown.size()) / 2, shown,
                   makeAttribute(run.colours[14], blue));
  run.clock.clockRedraw = true;
  updateClock(run);
  if (withPages) {
    screen.writeText(1, 4, " Max Pages: " + std::to_string(buffer.pagesPerEntry) + " ",
                     makeAttribute(run.colours[10], blue));
  }
}

void Editor::startScreen(int initialCursorLine) {
  VideoBuffer& screen = run.screen();
  const int rows = screenRows();
  saveScreen(run, run.settings.startScreenSlot);
  hideCursor();
  for (int row = 2; row <= rows - 1; ++row)
    screen.writeText(row, 2, std::string(78, ' '), textAttribute());
  drawScreenFrame(run, 4, run.colours[3]);
  drawTitleRow(store ? store->title() : std::string(), true);
  drawCommandBar();
  if (buffer.lastLine < firstEditableLine()) buffer.ensureMinimumLines();
  int cursorLine = 0;
  if (initialCursorLine >= 1 && initialCursorLine <= buffer.lastLine &&
      initialCursorLine != buffer.lastLine)
    cursorLine = std::max(initialCursorLine, firstEditableLine());
  placeInitialView(cursorLine);
  history.reset(buffer);
}

void Editor::showInitialView() {
  clearWindow();
  if (buffer.lastLine < firstEditableLine()) buffer.ensureMinimumLines();
  placeInitialView(0);
}

void Editor::placeInitialView(int cursorLine) {
  const int rows = screenRows();
  EditBuffer& b = buffer;
  if (cursorLine > 0) {
    // A line chosen by the opener: the window starts at line 1 when the line is in the first
    // screenful, else the line sits where the last line of the usual view would.
    view.topLine = cursorLine <= rows - 2 ? 1 : cursorLine - rows + 5;
    view.cursorLine = cursorLine;
    view.cursorRow = cursorLine - view.topLine + 2;
    redrawRows(0, rows - 3);
    view.cursorColumn = static_cast<int>(b.line(cursorLine).size()) + kTextColumn;
  } else {
    view.topLine = 1;
    if (b.lastLine >= rows - 2) {
      view.topLine = b.lastLine - rows + 5;
      view.cursorLine = b.lastLine;
      view.cursorRow = rows - 3;
      redrawRows(0, rows - 5);
    } else {
      view.cursorLine = b.lastLine;
      view.cursorRow = b.lastLine + 1;
      redrawRows(0, b.lastLine - 1);
    }
    if (documentKind == documentKind::kLessonPlan && b.lastLine == 21) {
      // A new lesson plan: the cursor waits after "UNIT:  ".
      view.cursorLine = 4;
      view.cursorRow = 5;
      int n = static_cast<int>(b.line(4).size());
      view.cursorColumn = n > 6 ? 13 : n + kTextColumn;
    } else {
      view.cursorColumn = lineLength() + kTextColumn;
    }
  }
  view.cursorColumn = std::min(view.cursorColumn, kTextColumn + lineWidth);
  view.overstrike = false;
  view.pageMarksStale = true;
  refreshPageMarks();
  placeCursor();
  takeToggleSnapshot();
}

void Editor::takeToggleSnapshot() {
  Keyboard& keyboard = run.keyboard();
  Toggles now = keyboard.toggles();
  if (!toggleSnapshotTaken_) {
    // The states to give back at closing are those found when the editor opened.
    savedToggles_ = now;
    toggleSnapshotTaken_ = true;
  }
  now.insert = true;
  now.numLock = false;
  keyboard.setToggles(now);
}

void Editor::closeScreen() {
  VideoBuffer& screen = run.screen();
  hideCursor();
  restoreScreen(run, run.settings.startScreenSlot);
  if (toggleSnapshotTaken_) run.keyboard().setToggles(savedToggles_);
  toggleSnapshotTaken_ = false;
  if (run.standaloneMode) {
    const int rows = screenRows();
    screen.scrollWithColour(2, 2, rows, 79, 0, run.colours[1]);
    drawTitleRow("Text Editor", false);
    screen.writeText(1, 3, std::string(6, static_cast<char>(kRule)),
                     makeAttribute(run.colours[3], run.colours[1]));
  }
}

void Editor::drawRow(int row) {
  int n = view.topLine + row - 2;
  std::string text;
  if (n >= 1 && n <= buffer.lastLine) text = buffer.line(n).substr(0, lineWidth);
  text.resize(lineWidth, ' ');
  run.screen().writeText(row, kTextColumn, text,
                         buffer.inBlock(n) ? blockAttribute() : textAttribute());
}

void Editor::redrawRows(int firstOffset, int lastOffset) {
  lastOffset = std::min(lastOffset, screenRows() - 3);
  for (int r = std::max(firstOffset, 0); r <= lastOffset; ++r) drawRow(r + 2);
  refreshPageMarks();
}

void Editor::redrawText() {
  // The buffer may have changed under the view: keep the cursor on a line that exists.
  buffer.ensureMinimumLines();
  const int rows = screenRows();
  view.cursorLine = std::clamp(view.cursorLine, firstEditableLine(), buffer.lastLine);
  if (view.cursorLine < view.topLine || view.cursorLine > view.topLine + rows - 3)
    view.topLine = std::max(1, view.cursorLine - rows + 5);
  view.cursorRow = view.cursorLine - view.topLine + 2;
  view.cursorColumn = std::clamp(view.cursorColumn, kTextColumn, lineLength() + kTextColumn);
  clearWindow();
  redrawRows(0, rows - 3);
  placeCursor();
}

void Editor::clearWindow() {
  const std::string blanks(kMarginRight - kMarginLeft + 1, ' ');
  for (int row = 2; row <= lastWindowRow(); ++row)
    run.screen().writeText(row, kMarginLeft, blanks, textAttribute());
  view.pageMarksStale = true;
}

void Editor::scrollWindowUp(int topRow, int bottomRow, int n) {
  shiftWindowRows(topRow, bottomRow, n);
}

void Editor::scrollWindowDown(int topRow, int bottomRow, int n) {
  shiftWindowRows(topRow, bottomRow, -n);
}

// Moves the window rows topRow..bottomRow up (n > 0) or down by |n| lines, columns 4-73, with
// the vacated rows blank. The scroll is made over the full screen width so that a terminal
// can use its own scrolling; the cells outside columns 4-73 are then put back as they were.
void Editor::shiftWindowRows(int topRow, int bottomRow, int n) {
  VideoBuffer& screen = run.screen();
  topRow = std::max(topRow, 2);
  bottomRow = std::min(bottomRow, lastWindowRow());
  if (topRow > bottomRow || n == 0) return;
  view.pageMarksStale = true;
  const int height = bottomRow - topRow + 1;
  const int moved = n > 0 ? n : -n;
  const std::string blanks(kMarginRight - kMarginLeft + 1, ' ');
  if (moved >= height) {
    for (int row = topRow; row <= bottomRow; ++row)
      screen.writeText(row, kMarginLeft, blanks, textAttribute());
    return;
  }
  std::vector<uint16_t> left, right;
  screen.saveRect(left, topRow, 1, bottomRow, kMarginLeft - 1);
  screen.saveRect(right, topRow, kMarginRight + 1, bottomRow, kScreenColumns);
  if (n > 0) screen.scrollUp(topRow, 1, bottomRow, kScreenColumns, moved);
  else screen.scrollDown(topRow, 1, bottomRow, kScreenColumns, moved);
  screen.restoreRect(left, topRow, 1, bottomRow, kMarginLeft - 1);
  screen.restoreRect(right, topRow, kMarginRight + 1, bottomRow, kScreenColumns);
  int firstVacated = n > 0 ? bottomRow - moved + 1 : topRow;
  for (int row = firstVacated; row < firstVacated + moved; ++row)
    screen.writeText(row, kMarginLeft, blanks, textAttribute());
}

void Editor::refreshPageMarks() {
  if (!view.pageMarksStale) return;
  VideoBuffer& screen = run.screen();
  const uint8_t attr = textAttribute();
  for (int row = 2; row <= lastWindowRow(); ++row) {
    int n = view.topLine + row - 2;
    bool pageEnd = n % linesPerPage == 0 && n <= buffer.maxLines;
    std::string margin = "   ";
    if (pageEnd) {
      std::string mark = std::to_string(n / linesPerPage) + static_cast<char>(kPageEndLeft);
      margin = mark.size() == 2 ? " " + mark : mark;
    }
    screen.writeText(row, kMarginLeft, margin, attr);
    screen.writeText(row, kMarginRight, std::string(1, pageEnd ? kPageEndRight : ' '), attr);
  }
  view.pageMarksStale = false;
}

void Editor::paintRows(int topRow, int bottomRow, uint8_t attr) {
  topRow = std::max(topRow, 2);
  bottomRow = std::min(bottomRow, lastWindowRow());
  if (topRow > bottomRow) return;
  run.screen().paintAttributes(topRow, kTextColumn, bottomRow, kTextColumn + lineWidth - 1, attr);
}

void Editor::paintLines(int firstLine, int lastLine, uint8_t attr) {
  paintRows(firstLine - view.topLine + 2, lastLine - view.topLine + 2, attr);
}

void Editor::placeCursor() {
  VideoBuffer& screen = run.screen();
  screen.setColours(run.colours[11], run.colours[1]);
  screen.locate(view.cursorRow, view.cursorColumn);
  screen.setCursorShape(view.overstrike ? kOverstrikeCursor : kInsertCursor);
  screen.setCursorVisible(true);
}

void Editor::hideCursor() { run.screen().setCursorVisible(false); }

void Editor::showStatus() {
  std::string status = std::to_string(view.cursorLine) + "," + std::to_string(view.cursorColumn);
  status.resize(6, ' ');
  run.screen().writeText(screenRows(), 72, status, makeAttribute(run.colours[0], run.colours[3]));
}

void makeOpeningAdditions(Editor& editor) {
  EditBuffer& b = editor.buffer;
  b.appendEmptyLine();
  b.appendEmptyLine();
  if (editor.documentKind == documentKind::kStudentNotes && b.lastLine < b.maxLines) {
    updateClock(editor.run);
    ++b.lastLine;
    b.line(b.lastLine) =
        editor.run.settings.todayDate + "   " + withoutTrailingBlanks(editor.run.clock.clockText);
    b.appendEmptyLine();
    b.appendEmptyLine();
  }
}

}  // namespace orvex
