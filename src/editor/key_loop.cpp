// The key loop: one key read, handled completely, then the next, until a quit is confirmed.
#include "dialogs/key_wait.h"
#include "editor/editor.h"
#include "editor/find_replace.h"

namespace orvex {

// Each round paints the window and handles one key; the loop ends only when handleKey reports a
// confirmed quit, and the cursor is hidden before returning.
void Editor::runKeyLoop() {
  for (;;) {
    buffer.ensureMinimumLines();
    paint();
    Key key = waitKey(run, false, MouseMode::Buttons);
    if (handleKey(key)) {
      hideCursor();
      return;
    }
  }
}

bool Editor::handleKey(const Key& key) {
  const bool shifted = key.shift();
  // Only characters typed one after another on one line make one undo step.
  if (key.paste || key.scan != 0 || key.ch < 32 || key.ch > 253) history.endTypingRun();
  if (key.paste) {
    hideCursor();
    {
      // The inner braces make the scope commit its step before the cursor is placed again.
      ChangeScope change(*this);  // a paste is one step
      paste(*key.paste);
    }
    placeCursor();
    return false;
  }
  // With a block marked, Esc only unmarks it; with none marked it takes the Alt-Q quit path, so
  // its result can end the loop.
  if (key.isChar(keys::kEsc)) {
    if (buffer.blockMarked) {
      clearBlock();
      return false;
    }
    hideCursor();
    return handleExtendedKey(scan::kAltQ, shifted);
  }
  hideCursor();
  if (key.scan != 0) return handleExtendedKey(key.scan, shifted);
  // While a block is marked, most keys here do nothing; Backspace deletes the block, and Ctrl-Z
  // and Ctrl-Y still run because they unmark it themselves.
  const bool block = buffer.blockMarked;
  switch (key.ch) {
    case keys::kBackspace:
      if (block) deleteBlock();
      else backspace();
      break;
    case keys::kTab:
      if (!block) tab();
      break;
    case keys::kEnter:
      if (!block) enter();
      break;
    case keys::kCtrlF:
      if (!block) findCommand(*this);
      break;
    case keys::kCtrlR:
      if (!block) replaceCommand(*this);
      break;
    case keys::kCtrlZ:
      undoChange();
      break;
    case keys::kCtrlY:
      redoChange();
      break;
    default:
      // The range matches the test above, so every character typed here is one that may continue a
      // typing run.
      if (!block && key.ch >= 32 && key.ch <= 253) typeCharacter(key.ch);
      break;
  }
  return false;
}

bool Editor::handleExtendedKey(int code, bool shifted) {
  const bool block = buffer.blockMarked;
  // Up and Down, and Alt-U and Alt-M, still act with a block marked; each F-key listed beside a
  // navigation key acts exactly as that key.
  switch (code) {
    case scan::kUp: moveUp(shifted, false); break;
    case scan::kDown: moveDown(shifted, false); break;
    case scan::kAltU: moveUp(shifted, true); break;
    case scan::kAltM: moveDown(shifted, true); break;
    case scan::kPgUp:
    case scan::kF10:
      if (!block) pageUp();
      break;
    case scan::kPgDn:
    case scan::kF9:
      if (!block) pageDown();
      break;
    case scan::kCtrlHome:
      if (!block) documentTop();
      break;
    case scan::kCtrlEnd:
      if (!block) documentEnd();
      break;
    case scan::kHome:
    case scan::kF7:
      // Columns count from kTextColumn: Home goes to the first character, End just past the last.
      if (!block) view.cursorColumn = kTextColumn;
      break;
    case scan::kEnd:
    case scan::kF8:
      if (!block) view.cursorColumn = lineLength() + kTextColumn;
      break;
    case scan::kLeft:
      if (!block) moveLeft(shifted);
      break;
    case scan::kRight:
      if (!block) moveRight(shifted);
      break;
    case scan::kIns:
      if (!block) view.overstrike = !view.overstrike;
      break;
    case scan::kDel:
      if (!block) deleteUnderCursor();
      break;
    case scan::kAltD:
      if (!block) deleteToEndOfLine();
      break;
    case scan::kAltS:
    case scan::kCtrlF3:
      if (store) store->save(*this);
      break;
    case scan::kAltQ:
      // The quit dialog shows over the window without the block.
      if (buffer.blockMarked) unmarkBlock();
      // With no store the quit needs no confirmation and ends the loop.
      return store ? store->quit(*this) : true;
    case scan::kAltP:
      if (commands.print) commands.print(*this);
      break;
    case scan::kAltF:
      if (commands.printToFile) commands.printToFile(*this);
      break;
    case scan::kAltE:
      if (store) store->exportCommand(*this);
      break;
    case scan::kAltK:
      if (commands.dial) commands.dial(*this);
      break;
    case scan::kAltX:
      if (documentKind == documentKind::kStudentNotes && commands.attendance)
        commands.attendance(*this);
      break;
    case scan::kAltO: toggleEditLock(); break;
    case scan::kAltH:
      // Help may hand back the key that left it; that key is handled as if typed, and its result,
      // a quit included, is returned.
      if (auto next = showHelp()) return handleKey(*next);
      break;
    case scan::kF3:
      if (!block) findAgainCommand(*this);
      break;
    case scan::kF1:
      if (commands.manual) commands.manual(*this);
      break;
    default: break;
  }
  return false;
}

}  // namespace orvex
