/*
 * Splits text on spaces and tabs into words; runs of blanks count as one, so "  a\tb " gives
 * {"a","b"}.
 */
#include "platform/devices/command_words.h"

namespace orvex {

std::vector<std::string> commandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace orvex
