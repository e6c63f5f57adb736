// Ctrl-Z and Ctrl-Y: the text goes back or forward one step and the window goes where that
// change was. A marked block is unmarked first, since its lines may move.
#include "editor/editor.h"

namespace orvex {

void Editor::undoChange() {
  if (buffer.blockMarked) unmarkBlock();
  ViewPlace place{view.topLine, view.cursorLine, view.cursorRow, view.cursorColumn};
  if (!history.undo(buffer, firstEditableLine() == 1, place)) return;
  buffer.changed = true;
  showChangedPlace(place);
}

void Editor::redoChange() {
  if (buffer.blockMarked) unmarkBlock();
  ViewPlace place{view.topLine, view.cursorLine, view.cursorRow, view.cursorColumn};
  if (!history.redo(buffer, firstEditableLine() == 1, place)) return;
  buffer.changed = true;
  showChangedPlace(place);
}

// The whole window is drawn again around the restored view (redrawText keeps the cursor on
// a line that exists and may be edited).
void Editor::showChangedPlace(const ViewPlace& place) {
  view.topLine = place.topLine;
  view.cursorLine = place.cursorLine;
  view.cursorColumn = place.cursorColumn;
  redrawText();
}

}  // namespace orvex
