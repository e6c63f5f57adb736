// The one-line field editor behind the input fields.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"

namespace orvex {

struct LineInputOptions {
  char fill = ' ';              // shown in unused positions
  bool extendedKeysEnd = false; // any other extended key ends the input (exit = -scan)
  bool rejectBeep = true;       // beep on a rejected key
  bool fullBeep = false;        // beep on a character typed past the end
};

// Edits text (its size is the field width) at the cursor. length in/out (characters in use),
// charMask as for the input field, mustFill: Enter/Esc only when full, attr for the field,
// exitKey out (13, 27, or -scan). The Insert toggle of the keyboard is the insert mode.
void lineInput(VideoBuffer& screen, Keyboard& keyboard, const LineInputOptions& options,
               std::string& text, int& length, int charMask, bool mustFill, uint8_t attr,
               int& exitKey);

}  // namespace orvex
