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

// Discards waiting keys, then waits for a key (or a mouse event made a key). upper turns an
// ordinary key into upper case. The key has exactly one of ch and scan nonzero, or neither
// for a paste.
Key waitKey(Run& run, bool upper, MouseMode mouseMode);
void flushKeys(Run& run);
// Redraws the clock at row 1, columns 69-78 when the minute changed or clockRedraw is set.
void updateClock(Run& run);
// The 10-character clock text for "HH:MM..." (exposed for date stamps and tests).
std::string clockTextFor(const std::string& timeOfDay);

}  // namespace orvex
