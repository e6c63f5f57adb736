// The key loop: one key read, handled completely, then the next, until a quit is confirmed.
#include "dialogs/key_wait.h"
#include "editor/editor.h"
#include "editor/find_replace.h"

namespace orvex {

namespace {
namespace scan {
constexpr int kAltQ = 16, kAltE = 18, kAltU = 22, kAltO = 24, kAltP = 25, kAltS = 31, kAltD = 32,
              kAltF = 33, kAltH = 35, kAltK = 37, kAltX = 45, kAltM = 50, kF1 = 59, kF3 = 61, kF7 = 65,
              kF8 = 66, kF9 = 67, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75,
              kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83,
              kCtrlF3 = 96, kCtrlEnd = 117, kCtrlHome = 119;
}  // namespace scan
constexpr int kCtrlF = 6, kCtrlR = 18, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kCtrlY = 25,
              kCtrlZ = 26;
}  // namespace

void Editor::runKeyLoop() {
  for (;;) {
    buffer.ensureMinimumLines();
    paint();
    KeyResult key = waitKey(run, false, MouseMode::Buttons);
    if (handleKey(key)) {
      hideCursor();
      return;
    }
  }
}

bool Editor::handleKey(const KeyResult& key) {
  const bool shifted = (key.mods & (kModLeftShift | kModRightShift)) != 0;
  // Only characters typed one after another on one line make one undo step.
  if (key.paste || key.ext != 0 || key.key < 32 || key.key > 253) history.endTypingRun();
  if (key.paste) {
    hideCursor();
    {
      ChangeScope change(*this);  // a paste is one step
      paste(*key.paste);
    }
    placeCursor();
    return false;
  }
  if (key.ext == 0 && key.key == kEsc) {
    if (buffer.blockMarked) {
      clearBlock();
      return false;
    }
    hideCursor();
    return handleExtendedKey(scan::kAltQ, shifted);
  }
  hideCursor();
  if (key.ext != 0) return handleExtendedKey(key.ext, shifted);
  const bool block = buffer.blockMarked;
  switch (key.key) {
    case kBackspace:
      if (block) deleteBlock();
      else backspace();
      break;
    case kTab:
      if (!block) tab();
      break;
    case kEnter:
      if (!block) enter();
      break;
    case kCtrlF:
      if (!block) findCommand(*this);
      break;
    case kCtrlR:
      if (!block) replaceCommand(*this);
      break;
    case kCtrlZ:
      undoChange();
      break;
    case kCtrlY:
      redoChange();
      break;
    default:
      if (!block && key.key >= 32 && key.key <= 253) typeCharacter(static_cast<uint8_t>(key.key));
      break;
  }
  return false;
}

bool Editor::handleExtendedKey(int code, bool shifted) {
  const bool block = buffer.blockMarked;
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
      if (!block) view.cursorColumn = 7;
      break;
    case scan::kEnd:
    case scan::kF8:
      if (!block) view.cursorColumn = lineLength() + 7;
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
