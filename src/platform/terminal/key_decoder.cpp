#include "platform/terminal/key_decoder.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/plain_equivalents.h"

namespace orvex {

namespace {

constexpr uint8_t kShift = kModLeftShift;

// The largest screen is 80 x 50 cells.
constexpr int kMaxMouseColumn = 80;
constexpr int kMaxMouseRow = 50;

// Keys without a character code, and the PC scan codes they give alone and with a
// modifier. A zero shift code means "the plain code with the Shift bit set" (the editor
// reads Shift with the arrows through the shift keys).
enum KeyId { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1, kF12 = kF1 + 11, kNoKey };

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes kScanCodes[] = {
    {72, 0, 141, 152},   {80, 0, 145, 160},   {75, 0, 115, 155},   {77, 0, 116, 157},
    {71, 0, 119, 151},   {79, 0, 117, 159},   {73, 0, 132, 153},   {81, 0, 118, 161},
    {82, 0, 146, 162},   {83, 0, 147, 163},   {59, 84, 94, 104},   {60, 85, 95, 105},
    {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

// Modifier parameter m of xterm-style sequences: m - 1 has 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
uint8_t modsFromParameter(int m) {
  if (m < 2) return 0;
  int bits = m - 1;
  uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8)) mods |= kModAlt;
  if (bits & 4) mods |= kModCtrl;
  return mods;
}

// The key of "CSI n ~" (and rxvt's "CSI n ^ / $ / @").
int tildeKey(int n, uint8_t& mods) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + (n - 17);
    case 23: return kF1 + 10;
    case 24: return kF1 + 11;
    // F13-F20: what rxvt and the Linux console send for Shift-F3 .. Shift-F10.
    case 25: case 26: mods |= kShift; return kF1 + 2 + (n - 25);
    case 28: case 29: mods |= kShift; return kF1 + 4 + (n - 28);
    case 31: case 32: case 33: case 34: mods |= kShift; return kF1 + 6 + (n - 31);
    default: return kNoKey;
  }
}

// The key of a final letter (CSI or SS3): arrows, Home, End, F1-F4.
int letterKey(char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + (f - 'P');
    default: return kNoKey;
  }
}

// Numeric parameters of a sequence ("1;5" -> {1, 5}); an empty field is -1. Sub-parameters
// after ':' are ignored.
std::vector<int> splitParams(std::string_view params) {
  std::vector<int> out;
  if (params.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t end = params.find(';', start);
    std::string_view field = params.substr(start, end == std::string_view::npos ? end : end - start);
    field = field.substr(0, field.find(':'));
    int v = -1;
    if (!field.empty()) {
      auto r = std::from_chars(field.data(), field.data() + field.size(), v);
      if (r.ec != std::errc() || r.ptr != field.data() + field.size()) v = -1;
    }
    out.push_back(v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

int param(const std::vector<int>& p, size_t i, int fallback) {
  return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
size_t utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

KeyDecoder::KeyDecoder(std::chrono::milliseconds escDelay) : escDelay_(escDelay) {}

std::chrono::milliseconds KeyDecoder::escDelayFrom(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultEscDelay;
  std::string_view v(value);
  int ms = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), ms);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || ms < 0 || ms > 5000)
    return kDefaultEscDelay;
  return std::chrono::milliseconds(ms);
}

void KeyDecoder::feed(std::string_view bytes, TimePoint now) {
  expire(now);
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastInput_ = now;
  process(false);
}

void KeyDecoder::expire(TimePoint now) {
  auto due = deadline();
  if (!due || now < *due) return;
  process(true);
  // A paste that went quiet without its end marker is over.
  if (paste_) finishPaste();
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::deadline() const {
  if (paste_) return lastInput_ + kPasteIdleLimit;
  if (!pending_.empty()) return lastInput_ + escDelay_;
  return std::nullopt;
}

bool KeyDecoder::next(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void KeyDecoder::discardTyped(size_t keepFirst) {
  // Only the keys after the first keepFirst are looked at: a key loop that calls this before
  // every key costs nothing for the keys that wait.
  if (keepFirst >= keys_.size()) return;
  auto from = keys_.begin() + static_cast<std::ptrdiff_t>(keepFirst);
  auto kept = from;
  for (auto it = from; it != keys_.end(); ++it) {
    ++work_;
    if (it->paste) *kept++ = std::move(*it);
  }
  keys_.erase(kept, keys_.end());
}

void KeyDecoder::process(bool settle) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    std::string_view rest(pending_.data() + pos, pending_.size() - pos);
    size_t used = paste_ ? decodePasted(rest, settle) : decodeOne(rest, settle);
    if (used == 0) break;  // an incomplete tail waits for more input or the deadline
    pos += used;
    work_ += used;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::pushChar(uint8_t ch, uint8_t mods) {
  // Ctrl-@ (NUL) is no key here, whichever form it came in (a raw 0 byte is dropped too).
  if (ch == 0) return;
  keys_.push_back(Key{ch, usScanCodeFor(ch), mods});
}

void KeyDecoder::pushExtended(int keyId, uint8_t mods) {
  if (keyId < 0 || keyId >= kNoKey) return;
  const ScanCodes& codes = kScanCodes[keyId];
  uint8_t scan = codes.plain;
  if (mods & kModCtrl) scan = codes.ctrl;
  else if (mods & kModAlt) scan = codes.alt;
  else if ((mods & kShift) && codes.shift) scan = codes.shift;
  keys_.push_back(Key{0, scan, mods});
}

// Alt with a printable character: the extended code of the US key.
void KeyDecoder::pushAlt(uint8_t ch, uint8_t mods) {
  mods |= kModAlt;
  if (ch >= 'A' && ch <= 'Z') {
    mods |= kShift;
    ch = static_cast<uint8_t>(ch - 'A' + 'a');
  }
  uint8_t scan = 0;
  if (ch >= 'a' && ch <= 'z') scan = usScanCodeFor(ch);
  else if (ch >= '1' && ch <= '9') scan = static_cast<uint8_t>(120 + (ch - '1'));
  else if (ch == '0') scan = 129;
  else if (ch == '-') scan = 130;
  else if (ch == '=') scan = 131;
  if (scan) keys_.push_back(Key{0, scan, mods});
}

// A key reported by its Unicode code (CSI-u, CSI 27;m;c~).
void KeyDecoder::pushCodepoint(uint32_t code, uint8_t mods) {
  bool ctrl = mods & kModCtrl, alt = mods & kModAlt, shift = mods & kShift;
  switch (code) {
    case 8: case 127:
      if (ctrl) keys_.push_back(Key{127, 14, mods});
      else if (alt) keys_.push_back(Key{0, 14, mods});
      else keys_.push_back(Key{8, 14, mods});
      return;
    case 9:
      if (ctrl) keys_.push_back(Key{0, 148, mods});
      else if (alt) keys_.push_back(Key{0, 165, mods});
      else if (shift) keys_.push_back(Key{0, 15, mods});
      else keys_.push_back(Key{9, 15, mods});
      return;
    case 13:
      if (ctrl) keys_.push_back(Key{10, 28, mods});
      else if (alt) keys_.push_back(Key{0, 166, mods});
      else keys_.push_back(Key{13, 28, mods});
      return;
    case 27:
      keys_.push_back(Key{27, 1, mods});
      return;
    default:
      break;
  }
  if (code < 32 || code == 127) return;
  if (code < 127) {
    auto ch = static_cast<uint8_t>(code);
    if (alt) return pushAlt(ch, mods & ~kModAlt);
    if (ctrl) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
      if (ch >= '@' && ch <= '_') pushChar(static_cast<uint8_t>(ch - '@'), mods);
      return;
    }
    if (shift && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    pushChar(ch, mods);
    return;
  }
  if (alt || ctrl) return;
  pushText(code);
}

// A character as text: its code page byte, the keys of its plain equivalent, or "?" with a
// beep. A C1 control character is no text and gives nothing.
void KeyDecoder::pushText(char32_t code) {
  std::string text;
  CharFit fit = appendCp437(code, text);
  for (char c : text) pushChar(static_cast<uint8_t>(c));
  // The beep is the sign of a character that did not come through as itself and left
  // nothing readable in its place: "?" or an empty equivalent (a soft hyphen).
  if (fit == CharFit::Unknown || (fit == CharFit::Replaced && text.empty())) ++beeps_;
}

// Bytes that are no UTF-8 stand for a character all the same: "?" and a beep.
void KeyDecoder::pushInvalid() {
  pushChar('?');
  ++beeps_;
}

size_t KeyDecoder::decodeOne(std::string_view s, bool settle) {
  auto b = static_cast<uint8_t>(s[0]);
  if (b == 0x1B) return decodeEscape(s, settle);
  if (b == 0x7F || b == 0x08) {
    pushChar(8);
    return 1;
  }
  if (b == 0x09 || b == 0x0D) {
    pushChar(b);
    return 1;
  }
  if (b == 0x00) return 1;  // Ctrl-Space / Ctrl-@: no use here
  if (b < 0x20) {
    pushChar(b, kModCtrl);
    return 1;
  }
  if (b < 0x80) {
    pushChar(b);
    return 1;
  }
  return decodeUtf8(s, settle);
}

// One UTF-8 character at the start of s: its length (0: cut short, wait for more), and its
// code, or valid false for bytes that are no UTF-8 (a stray byte, a broken or overlong
// sequence, a surrogate): those are one character of their own.
size_t KeyDecoder::readUtf8(std::string_view s, bool settle, char32_t& code, bool& valid) {
  auto lead = static_cast<uint8_t>(s[0]);
  size_t len = utf8Length(lead);
  valid = false;
  if (len == 0) return 1;
  code = lead & (0xFF >> (len + 1));
  for (size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return settle ? s.size() : 0;
    auto c = static_cast<uint8_t>(s[i]);
    if ((c & 0xC0) != 0x80) return i;  // broken: what came so far is one, this byte is read again
    code = (code << 6) | (c & 0x3F);
  }
  static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  valid = !(code < kMinimum[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF));
  return len;
}

size_t KeyDecoder::decodeUtf8(std::string_view s, bool settle) {
  char32_t code = 0;
  bool valid = false;
  size_t used = readUtf8(s, settle, code, valid);
  if (used == 0) return 0;
  if (valid) pushText(code);
  else pushInvalid();
  return used;
}

size_t KeyDecoder::decodeEscape(std::string_view s, bool settle) {
  if (s.size() == 1) {
    if (!settle) return 0;
    keys_.push_back(Key{27, 1, 0});
    return 1;
  }
  auto c = static_cast<uint8_t>(s[1]);
  if (c == '[') return decodeCsi(s, settle, 0);
  if (c == 'O') return decodeSs3(s, settle, 0);
  if (c == 0x1B) {
    // ESC ESC: rxvt's Alt with a sequence (ESC ESC [ A), or Esc pressed twice.
    if (s.size() == 2) {
      if (!settle) return 0;
      keys_.push_back(Key{27, 1, 0});
      return 1;
    }
    if (s[2] == '[' || s[2] == 'O') {
      std::string_view inner = s.substr(1);
      size_t used = s[2] == '[' ? decodeCsi(inner, settle, kModAlt) : decodeSs3(inner, settle, kModAlt);
      return used == 0 ? 0 : used + 1;
    }
    keys_.push_back(Key{27, 1, 0});
    return 1;
  }
  if (c >= 0x20 && c < 0x7F) {
    pushAlt(c, 0);
    return 2;
  }
  if (c == 0x7F || c == 0x08) {
    keys_.push_back(Key{0, 14, kModAlt});
    return 2;
  }
  if (c == 0x0D) {
    keys_.push_back(Key{0, 166, kModAlt});
    return 2;
  }
  if (c >= 0x80) {
    // Alt with a non-ASCII character has no PC code: the character is dropped with it.
    size_t len = utf8Length(c);
    if (len == 0) return 2;
    if (s.size() < 1 + len) return settle ? s.size() : 0;
    return 1 + len;
  }
  // Alt with a control character has no PC code either.
  return 2;
}

size_t KeyDecoder::decodeSs3(std::string_view s, bool settle, uint8_t extraMods) {
  // ESC O [digits ;]* final
  size_t i = 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size()) {
    if (!settle) return 0;
    // "ESC O" alone is Alt-O typed; anything longer is a broken sequence.
    if (s.size() == 2) pushAlt('o', extraMods);
    return s.size();
  }
  char f = s[i];
  std::vector<int> p = splitParams(s.substr(2, i - 2));
  uint8_t mods = static_cast<uint8_t>(extraMods | modsFromParameter(p.empty() ? 1 : p.back()));
  int key = letterKey(f);
  if (key != kNoKey) {
    pushExtended(key, mods);
  } else if (f >= 'a' && f <= 'd') {
    // rxvt: Ctrl with the arrows
    static const int arrows[] = {kUp, kDown, kRight, kLeft};
    pushExtended(arrows[f - 'a'], static_cast<uint8_t>(mods | kModCtrl));
  } else if (f == 'M') {
    pushChar(13, mods);  // keypad Enter
  } else if (f >= 'p' && f <= 'y') {
    pushChar(static_cast<uint8_t>('0' + (f - 'p')), mods);
  } else {
    static const std::string_view keypad = "j*k+l,m-n.o/X=";
    for (size_t k = 0; k + 1 < keypad.size(); k += 2)
      if (keypad[k] == f) pushChar(static_cast<uint8_t>(keypad[k + 1]), mods);
  }
  return i + 1;
}

size_t KeyDecoder::decodeCsi(std::string_view s, bool settle, uint8_t extraMods) {
  constexpr size_t kLongest = 48;
  size_t i = 2;
  if (i >= s.size()) return settle ? s.size() : 0;
  if (s[i] == '[') {
    // Linux console F1-F5: CSI [ A .. E
    if (i + 1 >= s.size()) return settle ? s.size() : 0;
    char f = s[i + 1];
    if (f >= 'A' && f <= 'E') pushExtended(kF1 + (f - 'A'), extraMods);
    return i + 2;
  }
  if (s[i] == 'M') {
    // X10 mouse report: three raw bytes follow.
    if (s.size() < 6) return settle ? s.size() : 0;
    int b = static_cast<uint8_t>(s[3]) - 32;
    mouseEvent(b, static_cast<uint8_t>(s[4]) - 32, static_cast<uint8_t>(s[5]) - 32, (b & 3) == 3);
    return 6;
  }
  size_t start = i;
  while (i < s.size()) {
    auto b = static_cast<uint8_t>(s[i]);
    if (b == '$' && i > start) break;    // rxvt's Shift form ends in '$'
    if (b >= 0x20 && b <= 0x3F) {
      ++i;
      continue;
    }
    if (b >= 0x40 && b <= 0x7E) break;
    return i;  // a control byte cuts the sequence: drop it and re-read from that byte
  }
  if (i >= s.size()) return settle || i - start > kLongest ? s.size() : 0;
  std::string_view body = s.substr(start, i - start);
  char final = s[i];
  if (!body.empty() && body[0] == '<') {
    if (final == 'M' || final == 'm') sgrMouse(body.substr(1), final == 'm');
  } else if (body == "200" && final == '~') {
    paste_ = true;
    pasteAfterCr_ = false;
    pasteText_ = PastedText{};
  } else if (body.find_first_of(" !\"#%&'()*+,-./<=>?") == std::string_view::npos) {
    interpretCsi(final, body, extraMods);
  }
  return i + 1;
}

void KeyDecoder::interpretCsi(char final, std::string_view body, uint8_t extraMods) {
  std::vector<int> p = splitParams(body);
  uint8_t mods = extraMods;
  switch (final) {
    case '~': case '^': case '$': case '@': {
      int n = param(p, 0, -1);
      if (final == '~' && n == 27) {
        // xterm modifyOtherKeys: CSI 27 ; m ; code ~
        int code = param(p, 2, -1);
        if (code >= 0) pushCodepoint(static_cast<uint32_t>(code), mods | modsFromParameter(param(p, 1, 1)));
        return;
      }
      if (final == '^') mods |= kModCtrl;
      if (final == '$') mods |= kShift;
      if (final == '@') mods |= kModCtrl | kShift;
      mods |= modsFromParameter(param(p, 1, 1));
      int key = tildeKey(n, mods);
      if (key != kNoKey) pushExtended(key, mods);
      return;
    }
    case 'u': {
      int code = param(p, 0, -1);
      if (code >= 0) pushCodepoint(static_cast<uint32_t>(code), mods | modsFromParameter(param(p, 1, 1)));
      return;
    }
    case 'Z':
      keys_.push_back(Key{0, 15, static_cast<uint8_t>(mods | kShift)});
      return;
    case 'a': case 'b': case 'c': case 'd': {
      // rxvt: Shift with the arrows
      static const int arrows[] = {kUp, kDown, kRight, kLeft};
      pushExtended(arrows[final - 'a'], static_cast<uint8_t>(mods | kShift));
      return;
    }
    default:
      break;
  }
  int key = letterKey(final);
  if (key == kNoKey) return;
  // "CSI 1 ; m X" is the usual form; "CSI m X" an older one. Any other first parameter
  // is not a key (a cursor position report looks like "CSI row ; col R").
  int first = param(p, 0, 1);
  if (p.size() >= 2) {
    if (first != 1) return;
    mods |= modsFromParameter(param(p, 1, 1));
  } else {
    mods |= modsFromParameter(first);
  }
  pushExtended(key, mods);
}

void KeyDecoder::sgrMouse(std::string_view params, bool release) {
  std::vector<int> p = splitParams(params);
  if (p.size() < 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return;
  mouseEvent(p[0], p[1], p[2], release);
}

void KeyDecoder::mouseEvent(int button, int col, int row, bool release) {
  if (!mouseEnabled_) return;
  // A report from outside the largest screen is no position of ours.
  if (col < 1 || col > kMaxMouseColumn || row < 1 || row > kMaxMouseRow) return;
  ++mouseReports_;
  mouse_.col = col;
  mouse_.row = row;
  if (button & 64) return;  // the wheel: no buttons change
  int which = button & 3;
  if (button & 32) {
    // Motion reports the button held (3 = none).
    mouse_.left = which == 0;
    mouse_.right = which == 2;
    return;
  }
  if (which == 3) {  // X10 release: all buttons up
    mouse_.left = mouse_.right = false;
    return;
  }
  if (which == 0) mouse_.left = !release;
  if (which == 2) mouse_.right = !release;
}

// Pasted text goes into one PastedText, delivered as a single key when the paste ends.
size_t KeyDecoder::decodePasted(std::string_view s, bool settle) {
  static constexpr std::string_view kEnd = "\x1b[201~";
  PastedText& p = pasteText_;
  auto b = static_cast<uint8_t>(s[0]);
  bool afterCr = pasteAfterCr_;
  pasteAfterCr_ = false;
  if (b >= 0x20 && b < 0x7F) {
    // A run of plain ASCII in one go: most of any paste.
    size_t n = 1;
    while (n < s.size() && static_cast<uint8_t>(s[n]) >= 0x20 && static_cast<uint8_t>(s[n]) < 0x7F) ++n;
    p.text.append(s.data(), n);
    return n;
  }
  if (b == 0x1B) {
    if (s.substr(0, kEnd.size()) == kEnd) {
      finishPaste();
      return kEnd.size();
    }
    size_t used = escapeLength(s, settle);
    if (used == 0) {
      pasteAfterCr_ = afterCr;
      return 0;
    }
    // An escape sequence inside pasted text is neither text nor a command.
    ++p.leftOut;
    return used;
  }
  if (b == 0x0D) {
    p.text.push_back('\n');
    pasteAfterCr_ = true;
    return 1;
  }
  if (b == 0x0A) {
    if (!afterCr) p.text.push_back('\n');  // a line end in any convention is one
    return 1;
  }
  if (b == 0x09) {
    p.text.push_back('\t');
    return 1;
  }
  if (b < 0x80) {  // control codes in a paste would act as commands
    ++p.leftOut;
    return 1;
  }
  char32_t code = 0;
  bool valid = false;
  size_t used = readUtf8(s, settle, code, valid);
  if (used == 0) {
    pasteAfterCr_ = afterCr;
    return 0;
  }
  if (!valid) {
    p.text.push_back('?');
    ++p.replaced;
    ++p.unknown;
    return used;
  }
  switch (appendCp437(code, p.text)) {
    case CharFit::Exact: break;
    case CharFit::Replaced: ++p.replaced; break;
    case CharFit::Unknown:
      ++p.replaced;
      ++p.unknown;
      break;
    case CharFit::Control: ++p.leftOut; break;
  }
  return used;
}

// The length of the escape sequence at the start of s (ESC first) inside pasted text: CSI
// with its parameters and final byte, or OSC up to its terminator (what copied terminal
// output carries: colours, titles, links); anything else is the ESC alone, so that no
// pasted character goes with it. 0 when the sequence is cut short and more may come.
size_t KeyDecoder::escapeLength(std::string_view s, bool settle) {
  constexpr size_t kLongest = 4096;
  if (s.size() < 2) return settle ? s.size() : 0;
  auto c = static_cast<uint8_t>(s[1]);
  if (c == '[') {
    for (size_t i = 2; i < s.size() && i < kLongest; ++i) {
      auto x = static_cast<uint8_t>(s[i]);
      if (x >= 0x40 && x <= 0x7E) return i + 1;
      if (x < 0x20 || x > 0x3F) return 1;  // not a sequence after all
    }
  } else if (c == ']') {
    for (size_t i = 2; i < s.size() && i < kLongest; ++i) {
      if (s[i] == '\x07') return i + 1;
      if (s[i] == '\x1b') {
        if (i + 1 >= s.size()) break;
        return s[i + 1] == '\\' ? i + 2 : 1;
      }
    }
  } else {
    return 1;
  }
  if (s.size() >= kLongest) return 1;
  return settle ? 1 : 0;
}

void KeyDecoder::finishPaste() {
  paste_ = false;
  pasteAfterCr_ = false;
  PastedText text;
  std::swap(text, pasteText_);
  if (text.text.empty() && text.replaced == 0 && text.leftOut == 0) return;
  Key key;
  key.paste = std::make_shared<const PastedText>(std::move(text));
  keys_.push_back(std::move(key));
}

}  // namespace orvex
