// The cursor and editing keys. Every key that would break a limit (line width, maxLines,
// the first or last line) does nothing, silently. They change the buffer and the view only:
// the screen follows in Editor::paint.
#include <algorithm>

#include "editor/editor.h"

namespace orvex {

// After the vertical moves the cursor column never lies past the end of the line.
void Editor::applyColumnRule() {
  view.cursorColumn = std::min(view.cursorColumn, lineLength() + kTextColumn);
}

void Editor::moveUp(bool shifted, bool altKey) {
  const int first = firstEditableLine();
  if (view.cursorLine == 1) return;
  if (!shifted && !altKey && buffer.blockMarked) clearBlock();
  bool headersJustAbove = first == 3 && view.cursorLine == 3 && view.cursorRow == 3;
  if (view.cursorRow == 2 || headersJustAbove) {
    if (view.topLine <= first) {
      // Bring the header lines fully into view.
      view.topLine = 1;
      view.cursorLine = first;
      view.cursorRow = first + 1;
    } else {
      --view.topLine;
      --view.cursorLine;
    }
  } else if (view.cursorRow == first + 1 && view.topLine == 1) {
    // Already on the first line the cursor may reach.
  } else {
    --view.cursorRow;
    --view.cursorLine;
  }
  if ((shifted || altKey) && buffer.blockMarked) shrinkBlock();
  applyColumnRule();
}

void Editor::moveDown(bool shifted, bool altKey) {
  if (!shifted && !altKey && buffer.blockMarked) clearBlock();
  const int rows = screenRows();
  if (view.cursorRow == lastWindowRow() && view.topLine + rows - 3 < buffer.lastLine) {
    ++view.topLine;
    ++view.cursorLine;
  } else if (view.cursorLine < buffer.lastLine) {
    ++view.cursorRow;
    ++view.cursorLine;
  }
  if (shifted || altKey) extendBlock();
  applyColumnRule();
}

void Editor::pageUp() {
  const int rows = screenRows();
  const int first = firstEditableLine();
  if (view.topLine == 1) return;
  if (view.topLine > rows - 2) {
    view.topLine -= rows - 2;
    view.cursorLine -= rows - 2;
  } else {
    view.topLine = 1;
    if (view.cursorRow > buffer.lastLine + 1) {
      view.cursorRow = buffer.lastLine + 1;
      view.cursorLine = buffer.lastLine;
    } else {
      view.cursorLine = view.cursorRow - 1;
    }
  }
  if (view.topLine == 1 && view.cursorRow < first + 1) {
    view.cursorRow = first + 1;
    view.cursorLine = first;
  }
  applyColumnRule();
}

void Editor::pageDown() {
  const int rows = screenRows();
  if (view.topLine + rows - 3 >= buffer.lastLine) return;
  if (view.topLine + 2 * rows - 5 <= buffer.lastLine) {
    view.topLine += rows - 2;
    view.cursorLine += rows - 2;
  } else {
    view.topLine = buffer.lastLine - rows + 3;
    view.cursorLine = view.topLine + view.cursorRow - 2;
  }
  applyColumnRule();
}

void Editor::documentTop() {
  const int first = firstEditableLine();
  if (view.topLine > 1) {
    view.topLine = 1;
    view.cursorLine = first;
    view.cursorRow = first + 1;
    applyColumnRule();
  } else {
    view.cursorLine = first;
    view.cursorRow = first + 1;
    view.cursorColumn = kTextColumn;
  }
}

// The end of the document: the last line, at its end. When the last line is already in the
// window the cursor only moves to it; otherwise the window is placed with the last line on
// its last row.
void Editor::documentEnd() {
  const int rows = screenRows();
  const int last = buffer.lastLine;
  if (last > view.topLine + rows - 3 || last < view.topLine)
    view.topLine = std::max(1, last - rows + 3);
  view.cursorLine = last;
  view.cursorRow = last - view.topLine + 2;
  view.cursorColumn = lineLength() + kTextColumn;
}

void Editor::moveLeft(bool shifted) {
  if (view.cursorColumn > kTextColumn) {
    --view.cursorColumn;
    return;
  }
  if (view.cursorLine == firstEditableLine() || view.cursorLine == 1) return;
  if (view.cursorLine == view.topLine) {
    view.cursorColumn = static_cast<int>(buffer.line(view.cursorLine - 1).size()) + kTextColumn;
    moveUp(shifted, false);
    return;
  }
  --view.cursorLine;
  --view.cursorRow;
  view.cursorColumn = lineLength() + kTextColumn;
}

void Editor::moveRight(bool shifted) {
  if (view.cursorColumn < lineLength() + kTextColumn) {
    ++view.cursorColumn;
    return;
  }
  if (view.cursorLine >= buffer.lastLine) return;
  view.cursorColumn = kTextColumn;
  if (view.cursorRow < lastWindowRow()) {
    ++view.cursorLine;
    ++view.cursorRow;
  } else {
    moveDown(shifted, false);
  }
}

void Editor::deleteUnderCursor() {
  ChangeScope change(*this);
  if (view.cursorColumn >= lineLength() + kTextColumn) return;
  buffer.line(view.cursorLine).erase(static_cast<size_t>(view.cursorColumn - kTextColumn), 1);
  buffer.changed = true;
}

void Editor::deleteToEndOfLine() {
  ChangeScope change(*this);
  if (view.cursorColumn < lineLength() + kTextColumn) {
    buffer.line(view.cursorLine).resize(static_cast<size_t>(view.cursorColumn - kTextColumn));
    buffer.changed = true;
  }
  applyColumnRule();
}

void Editor::backspace() {
  ChangeScope change(*this);
  const int first = firstEditableLine();
  if (view.cursorColumn > kTextColumn) {
    buffer.line(view.cursorLine).erase(static_cast<size_t>(view.cursorColumn - kTextColumn - 1), 1);
    --view.cursorColumn;
  } else if (view.cursorLine == 1) {
    return;
  } else if (view.cursorLine > first) {
    const bool onTopRow = view.cursorRow == 2;
    const int previous = view.cursorLine - 1;
    if (buffer.joinWithPrevious(view.cursorLine)) {
      view.cursorLine = previous;
      // On the top row the joined line becomes the top line.
      if (onTopRow)
        view.topLine = previous;
      else
        --view.cursorRow;
      view.cursorColumn = std::min(lineLength(), lineWidth) + kTextColumn;
    } else {
      // Too long to join: only go to the start of the previous line.
      view.cursorLine = previous;
      if (onTopRow)
        view.topLine = previous;
      else
        --view.cursorRow;
      view.cursorColumn = kTextColumn;
    }
  } else {
    // At the start of the first editable line while the header lines are locked: bring them
    // back into view when they are scrolled out.
    if (view.cursorRow == 2 && view.topLine == first) {
      view.topLine = 1;
      view.cursorRow = first + 1;
    }
  }
  buffer.changed = true;
}

void Editor::tab() {
  ChangeScope change(*this);
  if (view.cursorColumn >= 69) return;
  int k = std::clamp(lineWidth - lineLength(), 0, 4);
  buffer.line(view.cursorLine)
      .insert(static_cast<size_t>(view.cursorColumn - kTextColumn), static_cast<size_t>(k), ' ');
  view.cursorColumn += k;
  buffer.changed = true;
}

void Editor::enter() {
  ChangeScope change(*this);
  if (buffer.lastLine >= buffer.maxLines) return;
  const int p = view.cursorColumn - kTextColumn + 1;
  if (!buffer.splitLine(view.cursorLine, p)) return;
  ++view.cursorLine;
  if (view.cursorRow == lastWindowRow())
    ++view.topLine;
  else
    ++view.cursorRow;
  view.cursorColumn = kTextColumn;
  buffer.changed = true;
}

void Editor::typeCharacter(uint8_t ch) {
  ChangeScope change(*this, StepKind::Typing);
  std::string& text = buffer.line(view.cursorLine);
  const size_t p = static_cast<size_t>(view.cursorColumn - kTextColumn);
  if (!view.overstrike) {
    if (text.size() >= static_cast<size_t>(lineWidth)) return;
    text.insert(p, 1, static_cast<char>(ch));
  } else {
    if (view.cursorColumn >= kTextColumn + lineWidth) return;
    if (p < text.size()) text[p] = static_cast<char>(ch);
    else text.push_back(static_cast<char>(ch));
  }
  ++view.cursorColumn;
  buffer.changed = true;
}

}  // namespace orvex
