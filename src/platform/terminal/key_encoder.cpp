/*
 * Turns PC keys back into the terminal bytes that KeyDecoder reads as those keys. Extended keys
 * come from a 256-entry table that is built once by feeding candidate xterm, SS3, Alt and rxvt
 * forms through a fresh decoder. Character keys are sent as themselves, or as UTF-8 of their code
 * page glyph. A pushed-key string is a run of such keys in which a 0 byte introduces a scan code.
 */
#include "platform/terminal/key_encoder.h"

#include <array>
#include <vector>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/key_decoder.h"

namespace orvex {

namespace {

// The terminal forms of every extended key, found by decoding the xterm forms: each scan
// code gets the first form that decodes to it, so encoding and decoding always agree.
const std::array<std::string, 256>& extendedForms() {
  static const std::array<std::string, 256> forms = [] {
    std::array<std::string, 256> table;
    std::vector<std::string> bases;  // "1;mX" style and "n;m~" style bodies
    const char* letters = "ABCDHFPQRS";
    const int tildes[] = {2, 3, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24};
    // Parameters in order: plain, Shift, Ctrl, Alt, Ctrl+Shift, Ctrl+Alt. Ctrl+Shift (6) gets the
    // Ctrl scan code, which the 5 form already claimed, so the earlier form is the one kept.
    for (int m : {1, 2, 5, 3, 6, 7}) {
      for (const char* l = letters; *l; ++l) {
        std::string body = m == 1 ? std::string() : "1;" + std::to_string(m);
        // Unmodified F1-F4 use the SS3 form, "ESC O P" to "ESC O S".
        if (m == 1 && *l >= 'P') bases.push_back(std::string("\x1bO") + *l);
        else bases.push_back("\x1b[" + body + *l);
      }
      for (int n : tildes)
        bases.push_back("\x1b[" + std::to_string(n) + (m == 1 ? "" : ";" + std::to_string(m)) + "~");
    }
    bases.push_back("\x1b[Z");
    // ESC with a printable byte is Alt with that key; bytes that have no Alt code decode to
    // nothing and claim no entry.
    for (char c = ' '; c < 0x7F; ++c) bases.push_back(std::string("\x1b") + c);
    bases.push_back("\x1b\x7f");
    bases.push_back("\x1b\r");
    for (const std::string& b : bases) {
      KeyDecoder d;
      KeyDecoder::TimePoint t{};
      d.feed(b, t);
      // Settling is needed for forms that only decode at the deadline, such as "ESC O", which
      // becomes Alt-O.
      d.expire(t + std::chrono::seconds(1));
      Key k;
      // Shifted arrows have no shift code, so they decode to the plain scan code, which the m=1
      // form already holds.
      if (d.next(k) && k.extended() && table[k.scan].empty()) table[k.scan] = b;
    }
    return table;
  }();
  return forms;
}

}  // namespace

std::string terminalBytesForKey(const Key& key) {
  if (key.extended()) return extendedForms()[key.scan];
  switch (key.ch) {
    case 0: return {};
    case keys::kBackspace: return "\x7f";
    case keys::kCtrlBackspace: return "\x1b[127;5u";
    default: break;
  }
  if (key.ch >= 0x80) return std::string(cp437ToUtf8(key.ch));
  return std::string(1, static_cast<char>(key.ch));
}

std::string terminalBytesForPushedKeys(const std::string& pushed) {
  std::string out;
  for (size_t i = 0; i < pushed.size(); ++i) {
    auto b = static_cast<uint8_t>(pushed[i]);
    // A trailing 0 with no scan byte after it is dropped.
    if (b == 0) {
      if (i + 1 >= pushed.size()) break;
      out += terminalBytesForKey(Key{0, static_cast<uint8_t>(pushed[++i]), 0});
    } else {
      out += terminalBytesForKey(Key{b, usScanCodeFor(b), 0});
    }
  }
  return out;
}

}  // namespace orvex
