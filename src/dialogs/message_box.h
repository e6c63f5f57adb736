// The message box, the alert, the yes/no choice, the one-line input field and number texts.
// Each takes its texts and options as arguments and returns what the user chose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"
#include "state/run.h"

namespace orvex {

// Where a box is: the frame lies on rows top and bottom, from column left to left + width + 2.
struct BoxGeometry {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int width = 0;
};

// How a box looks: colours (mapped values) and the title in its top edge ("" for none).
struct BoxStyle {
  int fg = 0;
  int bg = 3;
  std::string title;
};

// A box still showing: it goes, and the screen under it comes back, when scope closes.
struct OpenBox {
  BoxScope scope;
  BoxGeometry geometry;
  void close() { scope.close(); }
};

// Shows up to five lines, each centred on every second row, in a framed box centred on the
// screen. A line longer than 70 characters is cut; an empty line ends the lines shown (the
// box is still sized for the ones after it). Afterwards the screen colours are the box's, so
// the caller can go on writing in it.
[[nodiscard]] OpenBox showMessageBox(Run& run, const std::vector<std::string>& lines,
                                     const BoxStyle& style);
// An empty framed box where the caller says; the caller writes its contents (the help box).
[[nodiscard]] OpenBox showFrameBox(Run& run, const BoxGeometry& geometry, const BoxStyle& style);

// The alert: the lines as showMessageBox shows them, yellow on red and without a title. Waits
// for one key (a left click is Enter, a right click Esc), takes itself away and leaves white
// on blue as the screen colours. Returns the key; its character code (0 for a key without
// one) also becomes the host's result word.
Key showAlert(Run& run, const std::vector<std::string>& lines);
// The same box for a notice that is no answer to the host (a recovery file found, an entry
// cut off): the host's result word stays as it was.
Key showNotice(Run& run, const std::vector<std::string>& lines);

enum class Answer { Yes, No, Cancel };

// The yes/no bar, drawn over the ten columns from the cursor ("  yes  no "): Left and Right
// switch, Y and N answer at once, Enter confirms the answer shown; all three show it on the
// alert colour. Esc gives Cancel and shows initial again. initial is Yes or No.
Answer askYesNo(Run& run, Answer initial);
// A box (as showMessageBox, dialog colours) whose lines hold "  Yes  No" once, with the bar
// over those words; the box is gone when the answer is given.
Answer askYesNo(Run& run, const std::vector<std::string>& lines, Answer initial,
                const std::string& title);
void drawYesNoBar(Run& run, bool answer, int row, int col, int bg, int hiBg);

// What the input field takes: charMask 1 letters, 2 digits, 4 other printable characters
// below 128 except space, 16 characters from 128, 32 space; the attribute and the width.
struct FieldOptions {
  int charMask = 0;
  uint8_t attr = 0;
  int width = 0;
};

// Reads a line at the cursor. Enter gives the text typed (perhaps empty). Esc on typed text
// empties the field and reads again; Esc on an empty field gives nothing.
std::optional<std::string> inputField(Run& run, const FieldOptions& options);

// Decimal text without blanks.
std::string numberText(int32_t n);

}  // namespace orvex
