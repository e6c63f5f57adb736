#include "platform/terminal/keyboard.h"

#include <array>
#include <cctype>

namespace orvex {

namespace {

uint8_t scanCodeSearch(uint8_t ch) {
  static const char* const rows[] = {
      "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const int starts[] = {2, 16, 30, 43};
  static const char* const shifted[] = {
      "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  if (ch == keys::kEnter) return 28;
  if (ch == keys::kEsc) return 1;
  if (ch == keys::kBackspace) return 14;
  if (ch == keys::kTab) return 15;
  if (ch == ' ') return 57;
  if (ch >= 1 && ch <= 26) ch = static_cast<uint8_t>('a' + ch - 1);
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      if (rows[r][i] == ch || shifted[r][i] == ch) return static_cast<uint8_t>(starts[r] + i);
    }
  }
  return 0;
}

}  // namespace

uint8_t usScanCodeFor(uint8_t ch) {
  // Asked for every typed key: the search is done once for all 256 codes.
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = scanCodeSearch(static_cast<uint8_t>(c));
    return t;
  }();
  return table[ch];
}

std::string pushedKeyText(const std::string& text) {
  std::string keys = text.substr(0, 15);
  if (keys.size() == 15 && keys[14] == '\0') {
    // A 0x00 in the last place has no scan code after it: dropped, unless it is itself the
    // scan-code byte of an extended key that starts at the 14th byte.
    size_t i = 0;
    while (i < 14) i += (keys[i] == '\0') ? 2 : 1;
    if (i == 14) keys.pop_back();
  }
  return keys;
}

}  // namespace orvex
