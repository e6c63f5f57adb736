// Text rules shared by every layer: upper case as DOS makes it (only the letters a-z change;
// code page 437 letters stay as they are), and a fixed-width field without its trailing
// blanks (only the space counts as a blank here).
#pragma once

#include <string>

namespace orvex {

std::string upperCase(std::string text);
std::string withoutTrailingBlanks(std::string text);

}  // namespace orvex
