// Text as office programs put it on the clipboard, and what the editor makes of it.
#pragma once

#include <string>
#include <vector>

namespace orvex::test {

// Five sentences with curly quotes, an en dash, an ellipsis and a euro sign: 410 characters,
// 25 of them ones the code page lacks.
inline std::string officeParagraph(int sentences = 5) {
  std::string p;
  for (int i = 0; i < sentences; ++i)
    p += "The class read \u201cThe Hobbit\u201d \u2013 chapter one\u2026 each copy costs 5 \u20ac at the shop. ";
  p.pop_back();
  return p;
}

// The same as the editor writes it: the plain equivalents, in code page 437 (ASCII here).
inline std::string plainParagraph(int sentences = 5) {
  std::string p;
  for (int i = 0; i < sentences; ++i)
    p += "The class read \"The Hobbit\" - chapter one... each copy costs 5 EUR at the shop. ";
  p.pop_back();
  return p;
}

// The words of a text, in order.
inline std::vector<std::string> wordsIn(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\r') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  return out;
}

}  // namespace orvex::test
