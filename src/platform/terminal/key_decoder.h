// Terminal input bytes to PC keys. Pure: bytes and the time they arrived go in, keys come
// out; no system calls, so every case (and the Esc timing) is testable without a terminal.
//
// Every known form of every key is decoded whatever TERM says: xterm, tmux, screen, rxvt and
// Linux console forms, SS3 and CSI variants, modifier parameters, CSI-u and CSI 27;m;c~.
// A lone Esc is told from the start of a sequence by a short deadline: bytes that end on an
// ESC or inside a sequence wait until deadline(); expire() then turns a lone ESC into Esc and
// drops a partial sequence. A bracketed paste is delivered as one key carrying its whole
// text (Key::paste): code page bytes, '\n' for each line end, '\t' for a tab; control codes
// and escape sequences inside it are left out (and counted), never taken as a command. SGR mouse reports update mouse() and never become keys.
// A character the code page lacks is typed as its plain equivalent ("€" as E, U, R) or as
// "?" with a beep (takeBeeps()); bytes that are no UTF-8 give "?" and a beep too.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/keyboard.h"

namespace orvex {

class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kDefaultEscDelay{30};
  // A paste whose end marker never comes ends after this long without input.
  static constexpr std::chrono::milliseconds kPasteIdleLimit{1000};

  explicit KeyDecoder(std::chrono::milliseconds escDelay = kDefaultEscDelay);
  // The Esc delay given by an ORVEX_ESCDELAY value (milliseconds, 0-5000); the default when
  // the value is missing or not a number.
  static std::chrono::milliseconds escDelayFrom(const char* value);

  // Decodes bytes that arrived at `now` (a tail left from earlier input whose deadline has
  // passed is settled first).
  void feed(std::string_view bytes, TimePoint now);
  // Settles a waiting tail once its deadline has passed.
  void expire(TimePoint now);
  // When expire() has something to settle; none when nothing waits.
  std::optional<TimePoint> deadline() const;

  // Takes the next decoded key.
  bool next(Key& key);
  bool hasKey() const { return !keys_.empty(); }
  // Drops the decoded keys that were typed, except the first keepFirst of them; a paste and
  // an undecoded tail stay. Only the keys after the first keepFirst are looked at.
  void discardTyped(size_t keepFirst = 0);
  size_t keyCount() const { return keys_.size(); }
  // Input bytes decoded and queued keys visited so far: what the decoder's work grows with,
  // for checking that it stays in proportion to the input.
  size_t work() const { return work_; }
  // Drops every decoded key.
  void clearKeys() { keys_.clear(); }

  // Mouse reports are always consumed; they change mouse() only while enabled.
  void setMouseEnabled(bool on) { mouseEnabled_ = on; }
  bool mouseEnabled() const { return mouseEnabled_; }
  const MouseState& mouse() const { return mouse_; }
  // Counts the mouse reports taken while enabled (to tell whether the mouse moved).
  unsigned mouseReports() const { return mouseReports_; }
  bool pasting() const { return paste_; }
  // Beeps owed for typed characters that came through as "?" (or as nothing), taken.
  unsigned takeBeeps() { unsigned n = beeps_; beeps_ = 0; return n; }

 private:
  void process(bool settle);
  size_t decodeOne(std::string_view s, bool settle);
  size_t decodeEscape(std::string_view s, bool settle);
  size_t decodeCsi(std::string_view s, bool settle, uint8_t extraMods);
  size_t decodeSs3(std::string_view s, bool settle, uint8_t extraMods);
  size_t decodeUtf8(std::string_view s, bool settle);
  static size_t readUtf8(std::string_view s, bool settle, char32_t& code, bool& valid);
  size_t decodePasted(std::string_view s, bool settle);
  static size_t escapeLength(std::string_view s, bool settle);
  void finishPaste();
  void interpretCsi(char final, std::string_view params, uint8_t extraMods);
  void sgrMouse(std::string_view params, bool release);
  void mouseEvent(int button, int col, int row, bool release);
  void pushChar(uint8_t ch, uint8_t mods = 0);
  void pushExtended(int keyId, uint8_t mods);
  void pushCodepoint(uint32_t code, uint8_t mods);
  void pushAlt(uint8_t ch, uint8_t mods);
  void pushText(char32_t code);
  void pushInvalid();

  std::chrono::milliseconds escDelay_;
  std::string pending_;
  std::deque<Key> keys_;
  TimePoint lastInput_{};
  bool paste_ = false;
  bool pasteAfterCr_ = false;
  PastedText pasteText_;
  bool mouseEnabled_ = false;
  MouseState mouse_;
  unsigned mouseReports_ = 0;
  size_t work_ = 0;
  unsigned beeps_ = 0;
};

}  // namespace orvex
