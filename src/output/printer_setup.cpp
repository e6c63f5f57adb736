/*
 * Chooses the printer control strings and the printer's device name. In standalone mode only,
 * setUpPrinterCodes takes the strings from the first set-up file found in setupFolder, read
 * through readSetUpFile and controlCodes, or else from the built-in Epson or HP strings.
 * namePrinter builds printerName from printerPort.
 */
#include "output/printer_setup.h"

#include "dialogs/message_box.h"

namespace orvex {

const std::string kHpPrinterInit =
    "\x1b" "E\x1b(10U\x1b&l1H\x1b&l0O\x1b&l2E\x1b(s10H\x1b&l0L\x1b(s3T\x1b&l7.2C";
const std::string kEpsonPrinterInit = "\x1b@\x1bP";
const std::string kEpsonPrinterNlq = "\x1bx1";

namespace {

// A set-up file line with its stand-in bytes turned back into control codes.
std::string controlCodes(std::string line) {
  for (char& c : line) {
    if (static_cast<uint8_t>(c) == 0xEC) c = '\x00';
    else if (static_cast<uint8_t>(c) == 0xED) c = '\x0a';
  }
  return line;
}

void readSetUpFile(Run& run, const std::string& name) {
  SettingsRecord& s = run.settings;
  s.printerInit.clear();
  s.printerNlq.clear();
  Files& files = run.files();
  int handle = 0;
  if (files.open(name, access::kRead, sharing::kCompatibility, handle) != dosError::kOk) return;
  for (int lineNumber = 1; lineNumber <= 11; ++lineNumber) {
    // Read errors are not looked at: whatever came is the line (nothing at the end of file).
    std::string window(80, ' ');
    int length = 0;
    files.readLine(handle, window, length);
    std::string line = window.substr(0, static_cast<size_t>(std::max(length, 0)));
    if (lineNumber == 6) s.printerInit = controlCodes(line);
    if (lineNumber == 11) s.printerNlq = controlCodes(line);
  }
  files.close(handle);
}

}  // namespace

// SET_UP.MTG is used before SET_UPM.TGP, and epsonOption matters only when neither file exists.
// The HP choice clears printerNlq, so askNearLetterQuality asks no question.
void setUpPrinterCodes(Run& run, bool epsonOption) {
  if (!run.standaloneMode) return;
  SettingsRecord& s = run.settings;
  std::string folder = s.setupFolder;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  Files& files = run.files();
  if (files.exists(folder + "SET_UP.MTG")) {
    readSetUpFile(run, folder + "SET_UP.MTG");
  } else if (files.exists(folder + "SET_UPM.TGP")) {
    readSetUpFile(run, folder + "SET_UPM.TGP");
  } else if (epsonOption) {
    s.printerInit = kEpsonPrinterInit;
    s.printerNlq = kEpsonPrinterNlq;
  } else {
    s.printerInit = kHpPrinterInit;
    s.printerNlq.clear();
  }
}

void namePrinter(Run& run) { run.printerName = "LPT" + numberText(run.settings.printerPort); }

}  // namespace orvex
