// A hidden mode for checking the terminal backend end to end (ORVEX_KEYTEST=1): every key
// read is listed with its character code, scan code and shift bits; F11 runs the program
// named by ORVEX_KEYTEST_CHILD as a child; F12 ends the mode.
#pragma once

namespace orvex {

class TerminalPlatform;

// Runs until F12; returns the exit status.
int runKeyTestMode(TerminalPlatform& terminal, bool withMouse);

}  // namespace orvex
