// The message box, the yes/no choice, the one-line input field and number texts.
#pragma once

#include <cstdint>
#include <string>

#include "state/run.h"

namespace orvex {

namespace boxMode {
constexpr int kFrameOnly = 0;
constexpr int kAlert = 2;
constexpr int kStays = 3;
}  // namespace boxMode

// The geometry of a box: in mode 0 given by the caller; in modes 2 and 3 computed and
// written back.
struct BoxGeometry {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int width = 0;
};

// Shows run.messageLines[1..5] (mode 2/3) in a framed, titled box. Mode 2 waits for one key,
// leaves its character code in run.resultState and removes itself.
void showMessageBox(Run& run, int fg, int bg, int mode, BoxGeometry& geometry,
                    const std::string& title);
// Convenience: fill the message lines with the given texts and show an alert (mode 2).
void showAlert(Run& run, std::initializer_list<std::string> lines);

// The yes/no bar at the cursor: answer in/out (true = yes), key out (the key that ended it).
void askYesNo(Run& run, bool& answer, int& key, int bg, int doneBg, int mouseMode);
void drawYesNoBar(Run& run, bool answer, int row, int col, int bg, int hiBg);

// Reads a line at the cursor into text (width columns, attribute attr); length and exitKey
// (13 Enter, 27 Esc) out. charMask: 1 letters, 2 digits, 4 other printable < 128 except
// space, 16 characters >= 128, 32 space.
void inputField(Run& run, int charMask, uint8_t attr, std::string& text, int& length,
                int& exitKey, int width);

// Decimal text without blanks.
std::string numberText(int32_t n);

}  // namespace orvex
