#include "output/print_destination.h"

#include <array>
#include <cctype>

#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "platform/plain_text.h"

namespace orvex {

namespace {

constexpr int kFieldWidth = 46;
constexpr int kFieldMask = 7;  // letters, digits, other printable characters; no space

const std::string kAllowedCharacters =
    "\\:.(){}@#$%^&-_'~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Data files of the program and the suite, programs and the modem ports.
const std::array<const char*, 13> kRefusedParts = {
    ".MTG", "COM1", "COM2", ".COM", ".EXE", "COMMENTS.TXT", ".MTX",
    ".STU", ".TST", ".TGP", ".STP", ".TTP", ".MTP"};

bool refused(const std::string& name) {
  if (name.empty()) return true;
  for (const char* part : kRefusedParts) {
    if (name.find(part) != std::string::npos) return true;
  }
  bool console = name.rfind("CON", 0) == 0 || name.rfind("SCRN:", 0) == 0;
  return console && name.size() <= 5;
}

}  // namespace

bool printDestinationAllowed(const std::string& name) {
  if (refused(name)) return false;
  return name.find_first_not_of(kAllowedCharacters) == std::string::npos;
}

void choosePrintDestination(Run& run) {
  const uint8_t fieldAttr = colourAttribute(run.colours[0], run.colours[3]);
  for (;;) {
    run.messageLines[1] = "Enter a file name, e.g. PROGRESS.RPT, C:\\ORVP\\BARTLEY.SAV, LPT1";
    run.messageLines[2] = "To re-direct output to a printer again, just type LPT1 or LPT2";
    run.messageLines[3] = " ";
    BoxGeometry box;
    showMessageBox(run, run.colours.dialogFg, run.colours.dialogBg, boxMode::kStays, box,
                   "Print Notes To A File");
    std::string name;
    for (;;) {
      run.screen().locate(run.settings.screenRows / 2 + 4, 9);
      int length = 0;
      int exitKey = 0;
      inputField(run, kFieldMask, fieldAttr, name, length, exitKey, kFieldWidth);
      if (exitKey != 27) break;
      if (length == 0) {
        restoreScreen(run, 3);
        run.boxPending = false;
        run.resultState = 255;
        return;
      }
      // Esc on a typed name empties the field and reads again.
    }
    restoreScreen(run, 3);
    run.boxPending = false;
    name = upperCase(name);
    if (!printDestinationAllowed(name)) continue;
    run.printerName = name;
    return;
  }
}

}  // namespace orvex
