// Waiting for a key while the clock on the top row keeps time; mouse as keys.
#pragma once

#include <memory>

#include "state/run.h"

namespace orvex {

// What the mouse does while a key is awaited; in every mode but None a left click is Enter
// and a right click Esc.
enum class MouseMode {
  None,
  List,     // Up/Down by movement
  YesNo,    // Left/Right by movement
  Buttons,  // buttons only
};

// ext: scan code of an extended key; key: character code of an ordinary key. Exactly one is
// nonzero, or neither for a paste. mods: the shift state of the key (for Shift-arrows).
struct KeyResult {
  int ext = 0;
  int key = 0;
  uint8_t mods = 0;
  // A bracketed paste instead of a key (ext and key 0): its text.
  std::shared_ptr<const PastedText> paste = nullptr;
};

// Discards waiting keys, then waits for a key (or a mouse event made a key). upper turns an
// ordinary key into upper case.
KeyResult waitKey(Run& run, bool upper, MouseMode mouseMode);
void flushKeys(Run& run);
// Redraws the clock at row 1, columns 69-78 when the minute changed or clockRedraw is set.
void updateClock(Run& run);
// The 10-character clock text for "HH:MM..." (exposed for date stamps and tests).
std::string clockTextFor(const std::string& timeOfDay);

}  // namespace orvex
