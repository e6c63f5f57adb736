// Alt-O: lifting and restoring the lock on header lines 1 and 2 (lesson plans and documents
// only; notes stay locked).
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "editor/editor.h"

namespace orvex {

void Editor::toggleEditLock() {
  if (documentKind != documentKind::kLessonPlan) return;
  run.editLockOverride = !run.editLockOverride;
  if (!run.editLockOverride && view.cursorLine < 3) {
    // Locked again with the cursor on a header line: it goes to the end of line 3.
    view.cursorLine = 3;
    view.cursorRow = 3 - view.topLine + 2;
    view.cursorColumn = lineLength() + kTextColumn;
  }
  hideCursor();
  const bool overrideOn = run.editLockOverride;
  OpenBox notice =
      showMessageBox(run, {std::string("Edit-lock override ") + (overrideOn ? "ON" : "OFF")},
                     {run.colours[overrideOn ? Colour::Yellow : Colour::LightMagenta],
                      run.colours[Colour::Black], ""});
  run.clockService().waitTicks(18);
}

}  // namespace orvex
