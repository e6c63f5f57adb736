// The marked block: whole lines marked with Shift-Down / Alt-M, shrunk with Shift-Up /
// Alt-U, deleted with Backspace after a question. While marked, firstEditableLine <=
// blockStart <= blockEnd <= lastLine and the cursor sits on the line below the block (or on
// the last line, which the block then includes).
#include <algorithm>

#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "editor/editor.h"

namespace orvex {

// After the cursor moved down (or stayed on the last line).
void Editor::extendBlock() {
  const bool onLastLine = view.cursorLine == buffer.lastLine;
  if (!buffer.blockMarked) {
    // The block starts on the line the cursor left; on the last line that is the line above.
    // It never takes in a locked header line.
    buffer.blockMarked = true;
    buffer.blockStart = std::max(view.cursorLine - 1, firstEditableLine());
  }
  buffer.blockEnd = onLastLine ? view.cursorLine : view.cursorLine - 1;
  if (buffer.blockEnd < buffer.blockStart) buffer.blockEnd = buffer.blockStart;
}

// After the cursor moved up.
void Editor::shrinkBlock() {
  if (buffer.blockStart <= buffer.blockEnd && buffer.blockEnd > 3) {
    buffer.blockEnd = view.cursorLine - 1;
    if (buffer.blockStart > buffer.blockEnd) clearBlock();
  } else {
    clearBlock();
  }
}

void Editor::clearBlock() {
  buffer.blockMarked = false;
  buffer.blockStart = buffer.blockEnd = 0;
}

void Editor::unmarkBlock() {
  clearBlock();
  paintWindow();
}

void Editor::deleteBlock() {
  hideCursor();
  const Answer answer =
      askYesNo(run, {"DELETE marked block?  Yes  No   (No UNDO)"}, Answer::Yes, texts::kBoxTitle);
  if (answer != Answer::Yes) return;
  ChangeScope change(*this);  // ends after the view is shown again, where the undo returns
  buffer.deleteLines(buffer.blockStart, buffer.blockEnd);
  clearBlock();
  buffer.changed = true;
  resetView();
}

}  // namespace orvex
