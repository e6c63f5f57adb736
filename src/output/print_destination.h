// Alt-F: choosing where printouts go (a printer port or a file they are appended to).
#pragma once

#include <string>

#include "state/run.h"

namespace orvex {

// True when name (already upper case) may be a print destination: not empty, none of the
// program's or the suite's own file kinds, programs or the modem ports anywhere in it, not
// the console, and only the characters of a DOS path.
bool printDestinationAllowed(const std::string& name);

// The "Print Notes To A File" dialog. True when printerName now holds the name typed, upper
// case; false, printerName unchanged, when cancelled (Esc on an empty field). A refused name
// brings the dialog back without a message.
bool choosePrintDestination(Run& run);

}  // namespace orvex
