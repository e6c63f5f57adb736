// The editor screen: title row, the initial view, the painting of the window, status field
// and cursor from the buffer and the view, and the closing.
#include <algorithm>
#include <string>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"
#include "editor/editor.h"
#include "platform/plain_text.h"

namespace orvex {

namespace {
constexpr uint8_t kRule = 0xCD;  // double horizontal line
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

uint8_t Editor::textAttribute() const {
  return makeAttribute(run.colours[Colour::LightCyan], run.colours[Colour::Blue]);
}

uint8_t Editor::blockAttribute() const {
  return makeAttribute(run.colours[Colour::BrightWhite], run.colours.alertColour);
}

int Editor::lineLength() const { return static_cast<int>(buffer.line(view.cursorLine).size()); }

void Editor::drawTitleRow(const std::string& title, bool withPages) {
  VideoBuffer& screen = run.screen();
  const uint8_t blue = static_cast<uint8_t>(run.colours[Colour::Blue]);
  screen.writeText(1, 9, std::string(60, static_cast<char>(kRule)),
                   makeAttribute(run.colours.titleBarColour, blue));
  std::string shown = title;
  if (shown.empty() || shown[0] != ' ') shown = "  " + shown + "  ";
  screen.writeText(1, 40 - static_cast<int>(shown.size()) / 2, shown,
                   makeAttribute(run.colours[Colour::Yellow], blue));
  run.clock.clockRedraw = true;
  updateClock(run);
  if (withPages) {
    screen.writeText(1, 4, " Max Pages: " + std::to_string(buffer.pagesPerEntry) + " ",
                     makeAttribute(run.colours[Colour::LightGreen], blue));
  }
}

void Editor::startScreen(int initialCursorLine) {
  VideoBuffer& screen = run.screen();
  const int rows = screenRows();
  saveScreen(run, run.settings.startScreenSlot);
  hideCursor();
  for (int row = 2; row <= rows - 1; ++row)
    screen.writeText(row, 2, std::string(78, ' '), textAttribute());
  drawScreenFrame(run, 4, run.colours[Colour::Cyan]);
  drawTitleRow(store ? store->title() : std::string(), true);
  drawCommandBar();
  if (buffer.lastLine < firstEditableLine()) buffer.ensureMinimumLines();
  int cursorLine = 0;
  if (initialCursorLine >= 1 && initialCursorLine <= buffer.lastLine &&
      initialCursorLine != buffer.lastLine)
    cursorLine = std::max(initialCursorLine, firstEditableLine());
  placeInitialView(cursorLine);
  history.reset(buffer);
  // The status field is first written by the key loop.
  paintWindow();
  placeCursor();
}

void Editor::showInitialView() {
  resetView();
  paintWindow();
  placeCursor();
}

void Editor::resetView() {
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
    view.cursorColumn = static_cast<int>(b.line(cursorLine).size()) + kTextColumn;
  } else {
    view.topLine = 1;
    if (b.lastLine >= rows - 2) {
      view.topLine = b.lastLine - rows + 5;
      view.cursorLine = b.lastLine;
      view.cursorRow = rows - 3;
    } else {
      view.cursorLine = b.lastLine;
      view.cursorRow = b.lastLine + 1;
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
    screen.scrollWithColour(2, 2, rows, 79, 0, run.colours[Colour::Blue]);
    drawTitleRow("Text Editor", false);
    screen.writeText(1, 3, std::string(6, static_cast<char>(kRule)),
                     makeAttribute(run.colours[Colour::Cyan], run.colours[Colour::Blue]));
  }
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
  paintWindow();
  placeCursor();
}

void Editor::paint() {
  paintWindow();
  showStatus();
  placeCursor();
}

void Editor::paintWindow() {
  painter_.paint(run.screen(), buffer, view, WindowColours{textAttribute(), blockAttribute()});
}

void Editor::placeCursor() {
  VideoBuffer& screen = run.screen();
  screen.setColours(run.colours[Colour::LightCyan], run.colours[Colour::Blue]);
  screen.locate(view.cursorRow, view.cursorColumn);
  screen.setCursorShape(view.overstrike ? kOverstrikeCursor : kInsertCursor);
  screen.setCursorVisible(true);
}

void Editor::hideCursor() { run.screen().setCursorVisible(false); }

void Editor::showStatus() {
  std::string status = std::to_string(view.cursorLine) + "," + std::to_string(view.cursorColumn);
  status.resize(6, ' ');
  run.screen().writeText(screenRows(), 72, status,
                         makeAttribute(run.colours[Colour::Black], run.colours[Colour::Cyan]));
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
