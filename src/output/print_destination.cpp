/*
 * Asks for a print destination and checks it before storing it in run.printerName.
 * choosePrintDestination shows the dialog again until a name passes printDestinationAllowed or the
 * input is cancelled. The check refuses names holding any listed part, short console names, and
 * characters outside kAllowedCharacters.
 */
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

// Matching is by substring, so "XCOM1" or "A.EXE.TXT" are refused too. "CON" and "SCRN:" count
// only as a prefix of a name of at most five characters, e.g. "CON:" but not "CONTENTS".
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

bool choosePrintDestination(Run& run) {
  const uint8_t fieldAttr = colourAttribute(run.colours[Colour::Black], run.colours[Colour::Cyan]);
  for (;;) {
    std::optional<std::string> typed;
    {
      OpenBox box = showMessageBox(
          run,
          {"Enter a file name, e.g. PROGRESS.RPT, C:\\ORVP\\BARTLEY.SAV, LPT1",
           "To re-direct output to a printer again, just type LPT1 or LPT2", " "},
          {run.colours.dialogFg, run.colours.dialogBg, "Print Notes To A File"});
      run.screen().locate(run.settings.screenRows / 2 + 4, 9);
      typed = inputField(run, {kFieldMask, fieldAttr, kFieldWidth});
    }
    if (!typed) return false;
    const std::string name = upperCase(*typed);
    if (!printDestinationAllowed(name)) continue;
    run.printerName = name;
    return true;
  }
}

}  // namespace orvex
