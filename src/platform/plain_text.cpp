/*
 * Upper-cases ASCII letters only and trims trailing spaces, each working on its own copy of the
 * text.
 */
#include "platform/plain_text.h"

namespace orvex {

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string withoutTrailingBlanks(std::string text) {
  // When the text is empty or all blanks, npos + 1 wraps to 0 and everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace orvex
