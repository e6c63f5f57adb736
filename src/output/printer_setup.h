// The printer control strings and the printer's device name.
#pragma once

#include <string>

#include "state/run.h"

namespace orvex {

// Built-in control strings: HP PCL (reset, PC-8 symbol set, main tray, portrait, top margin
// 2, 10 cpi, no perforation skip, Courier, 7.2/48" line spacing) and Epson ESC/P
// (initialise, pica; near-letter quality on).
extern const std::string kHpPrinterInit;
extern const std::string kEpsonPrinterInit;
extern const std::string kEpsonPrinterNlq;

// Standalone mode only (host mode keeps the parameter file's strings as they are): fills
// printerInit and printerNlq from lines 6 and 11 of "SET_UP.MTG", or else "SET_UPM.TGP", in
// setupFolder, where 0xEC stands for 0x00 and 0xED for 0x0A. Without either file, the HP set,
// or the Epson set when epsonOption (command-line option "E") is set. A set-up file that
// cannot be opened leaves both strings empty; missing lines give empty strings.
void setUpPrinterCodes(Run& run, bool epsonOption);

// printerName = "LPT" + printerPort; called at every opening of the editor, so a destination
// chosen with print-to-file lasts until the editor closes.
void namePrinter(Run& run);

}  // namespace orvex
