// Alt-K: dialing a telephone number through a Hayes-command modem on a serial port.
#pragma once

#include <string>

#include "state/run.h"

namespace orvex {

// The modem speaks on COM dialPort at 300 bits per second, 8N1. number "" takes the number
// shown at the cursor (columns c .. c + n, trimmed; nothing at all from column 67 on) and asks
// for it when the cursor stands on blanks; "\x1b" asks for it; anything else is dialed. Every
// failure ends in one alert that names the COM port and dialing method.
void autoDial(Run& run, const std::string& number);

// The number as it goes into the dial command: only the characters the number field takes
// (printable ASCII and space), without ";" (which would end the dial command and return the
// modem to its command state). No carriage return or other control code can get through,
// so the number can never end the command line or start another command.
std::string dialableNumber(const std::string& number);

// "ATM1D" + method ("P" pulse, else "T" tone) + number + CR.
std::string dialString(const std::string& dialMethod, const std::string& number);

}  // namespace orvex
