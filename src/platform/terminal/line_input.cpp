/*
 * Runs a one-line field editor over a buffer the caller owns. lineInput builds a FieldEditor on
 * the caller's text and length, runs its key loop, and afterwards puts the cursor shape and
 * visibility back. Each turn of the loop redraws the field, reads one key and sends it through
 * handle to the character path, the extended-key path or the paste path; these change text_,
 * length_ and position_ in place. Insert mode is not stored here: it is read from the keyboard's
 * Insert toggle each time it is needed. The loop returns only on Enter, Esc, or an extended key
 * while extendedKeysEnd is set.
 */
#include "platform/terminal/line_input.h"

#include <algorithm>

namespace orvex {

namespace {

// Mask bits: 1 letters, 2 digits, 32 the space, 16 bytes from 128 up, 4 every other byte. A mask
// of 0 takes nothing.
bool maskAllows(int charMask, uint8_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return charMask & 1;
  if (ch >= '0' && ch <= '9') return charMask & 2;
  if (ch == ' ') return charMask & 32;
  if (ch >= 128) return charMask & 16;
  return charMask & 4;
}

// The editing commands, whichever key (or Ctrl-Q pair) asked for them.
enum class Command {
  Home, End, Left, Right, WordLeft, WordRight, ClearToEnd, Delete, Backspace, InsertShape,
  FlipInsert
};

// Holds references to the caller's text and length, so the caller sees every edit at once. width_
// is fixed as the buffer size, and position_ starts at 0 whatever the length.
class FieldEditor {
 public:
  FieldEditor(VideoBuffer& screen, Keyboard& keyboard, const LineInputOptions& options,
              std::string& text, int& length, int charMask, bool mustFill, uint8_t attr)
      : screen_(screen), keyboard_(keyboard), options_(options), text_(text), length_(length),
        charMask_(charMask), mustFill_(mustFill), attr_(attr),
        width_(static_cast<int>(text.size())), row_(screen.cursorRow()),
        column_(screen.cursorColumn()) {
    // Keeps 0 <= length_ <= width_, which redraw's copy_n and the shifting loops rely on.
    length_ = std::clamp(length_, 0, width_);
  }

  int run() {
    bool prefixed = false;
    for (;;) {
      redraw();
      Key key = keyboard_.read();
      // Ctrl-Q only arms a prefix for the next key. A second Ctrl-Q right after it goes on as an
      // ordinary key and is rejected as a control character.
      if (!prefixed && key.ch == keys::kCtrlQ) {
        prefixed = true;
        continue;
      }
      bool afterCtrlQ = prefixed;
      prefixed = false;
      int exitKey = 0;
      if (handle(key, afterCtrlQ, exitKey)) return exitKey;
    }
  }

 private:
  bool insertMode() const { return keyboard_.toggles().insert; }

  void rejectBeep() {
    if (options_.rejectBeep) screen_.beep();
  }

  void redraw() {
    // Unused positions show options_.fill, while the buffer keeps whatever bytes it holds there.
    // The cursor column is capped at kScreenColumns.
    std::string shown(static_cast<size_t>(width_), options_.fill);
    std::copy_n(text_.begin(), length_, shown.begin());
    screen_.writeText(row_, column_, shown, attr_);
    screen_.locate(row_, std::min(column_ + position_, kScreenColumns));
    screen_.setCursorShape(insertMode() ? cursor::kBlock : cursor::kLowerHalf);
    screen_.setCursorVisible(true);
  }

  bool isWordStart(int i) const { return text_[i] != ' ' && i > 0 && text_[i - 1] == ' '; }

  // Returns true when the input ends, with its exit key.
  bool handle(const Key& key, bool afterCtrlQ, int& exitKey) {
    if (key.paste) {
      pasteText(*key.paste);
      return false;
    }
    if (afterCtrlQ) {
      // Setting bit 0x20 folds 'S' to 's', but control codes do not fold to letters (Ctrl-S, 19,
      // becomes '3'), hence the separate checks. Any other key after Ctrl-Q falls through to the
      // plain handling below.
      uint8_t letter = static_cast<uint8_t>(key.ch | 0x20);
      if (key.ch == keys::kCtrlS || letter == 's') return apply(Command::Home);
      if (key.ch == keys::kCtrlD || letter == 'd') return apply(Command::End);
      if (key.ch == keys::kCtrlY || letter == 'y') return apply(Command::ClearToEnd);
    }
    if (key.ch != 0) return handleCharacter(key.ch, exitKey);
    if (key.scan != 0) return handleExtended(key.scan, exitKey);
    return false;
  }

  bool handleCharacter(uint8_t ch, int& exitKey) {
    switch (ch) {
      case keys::kBackspace:
      case keys::kCtrlBackspace: return apply(Command::Backspace);
      case keys::kCtrlG: return apply(Command::Delete);
      case keys::kCtrlS: return apply(Command::Left);
      case keys::kCtrlD: return apply(Command::Right);
      case keys::kCtrlA: return apply(Command::WordLeft);
      case keys::kCtrlF: return apply(Command::WordRight);
      case keys::kCtrlV: return apply(Command::FlipInsert);
      case keys::kEnter:
      case keys::kEsc:
        // This beep sounds even when rejectBeep is off.
        if (mustFill_ && length_ < width_) {
          screen_.beep();
          return false;
        }
        exitKey = ch;
        return true;
      // These four become Up, Down, PgUp and PgDn, which are not editing commands. They end the
      // input with -72, -80, -73 or -81 when extendedKeysEnd is set, and are rejected otherwise.
      case keys::kCtrlE: return handleExtended(scan::kUp, exitKey);
      case keys::kCtrlX: return handleExtended(scan::kDown, exitKey);
      case keys::kCtrlR: return handleExtended(scan::kPgUp, exitKey);
      case keys::kCtrlC: return handleExtended(scan::kPgDn, exitKey);
      default: break;
    }
    if (ch < 32) {  // Tab, Ctrl-Y alone and every other control character
      rejectBeep();
      return false;
    }
    typeCharacter(ch);
    return false;
  }

  bool handleExtended(int scan, int& exitKey) {
    switch (scan) {
      case scan::kDel: return apply(Command::Delete);
      case scan::kLeft: return apply(Command::Left);
      case scan::kRight: return apply(Command::Right);
      case scan::kHome: return apply(Command::Home);
      case scan::kEnd: return apply(Command::End);
      case scan::kCtrlLeft: return apply(Command::WordLeft);
      case scan::kCtrlRight: return apply(Command::WordRight);
      case scan::kCtrlEnd: return apply(Command::ClearToEnd);
      case scan::kIns: return apply(Command::InsertShape);
      default: break;
    }
    if (options_.extendedKeysEnd) {
      // Negated so callers can tell an extended exit from 13 and 27: F1 (scan 59) gives -59.
      exitKey = -scan;
      return true;
    }
    rejectBeep();
    return false;
  }

  void typeCharacter(uint8_t ch) {
    if (position_ == width_) {
      if (options_.fullBeep) screen_.beep();
      return;
    }
    // A mask of 0 rejects without the beep.
    if (!maskAllows(charMask_, ch)) {
      if (charMask_ != 0) rejectBeep();
      return;
    }
    if (insertMode()) {
      // A character inserted into a full field is dropped without a beep.
      if (length_ == width_) return;
      // Shifts the tail right by one. With "abc", length 3 and position 1, typing 'x' gives
      // "axbc", length 4, position 2.
      for (int i = length_; i > position_; --i) text_[i] = text_[i - 1];
      text_[position_] = static_cast<char>(ch);
      ++length_;
    } else {
      text_[position_] = static_cast<char>(ch);
      if (position_ == length_) ++length_;
    }
    ++position_;
  }

  // A paste fills the field from the cursor as far as it goes: line ends and tabs become
  // blanks. One beep when anything did not go in (no room, a character the field does not
  // take, or one that came as "?").
  void pasteText(const PastedText& pasted) {
    bool lost = pasted.unknown > 0 || pasted.leftOut > 0;
    for (char c : pasted.text) {
      auto ch = static_cast<uint8_t>(c == '\n' || c == '\t' ? ' ' : c);
      // In insert mode, room means a free slot at the end; in overwrite mode, a cursor short of
      // the last position. A character the mask refuses is skipped, but running out of room stops
      // the paste.
      bool room = insertMode() ? length_ < width_ : position_ < width_;
      if (!room || !maskAllows(charMask_, ch)) {
        lost = true;
        if (!room) break;
        continue;
      }
      if (insertMode()) {
        for (int i = length_; i > position_; --i) text_[i] = text_[i - 1];
        ++length_;
      } else if (position_ == length_) {
        ++length_;
      }
      text_[position_++] = static_cast<char>(ch);
    }
    if (lost) screen_.beep();
  }

  void deleteAtPosition() {
    if (position_ >= length_) return;
    // Shifts the whole width left, not just the used part, and blanks the last slot.
    for (int i = position_; i < width_ - 1; ++i) text_[i] = text_[i + 1];
    text_[width_ - 1] = ' ';
    --length_;
  }

  // Editing commands never end the input.
  bool apply(Command command) {
    switch (command) {
      case Command::Home: position_ = 0; break;
      case Command::End: position_ = length_; break;
      case Command::Left:
        if (position_ > 0) --position_;
        break;
      case Command::Right:
        if (position_ < length_) ++position_;
        break;
      case Command::WordLeft: {
        // Starts one left of the cursor, so a cursor already on a word start moves to the previous
        // one. At position 0, i is -1 and the max brings it back to 0. In "ab cd", position 4
        // stops at 3 (the 'c'), and from 3 it goes to 0.
        int i = position_ - 1;
        while (i > 0 && !isWordStart(i)) --i;
        position_ = std::max(i, 0);
        break;
      }
      case Command::WordRight: {
        // At the end of the text, i starts at length_ + 1, so the min keeps position_ at length_.
        int i = position_ + 1;
        while (i < length_ && !isWordStart(i)) ++i;
        position_ = std::min(i, length_);
        break;
      }
      case Command::ClearToEnd:
        for (int i = position_; i < width_; ++i) text_[i] = ' ';
        length_ = position_;
        break;
      case Command::Delete: deleteAtPosition(); break;
      case Command::Backspace:
        if (position_ == 0) {
          rejectBeep();
        } else {
          --position_;
          deleteAtPosition();
        }
        break;
      case Command::FlipInsert: {
        Toggles t = keyboard_.toggles();
        t.insert = !t.insert;
        keyboard_.setToggles(t);
        break;
      }
      case Command::InsertShape:  // the keyboard flipped the toggle; redraw shows the shape
        break;
    }
    return false;
  }

  VideoBuffer& screen_;
  Keyboard& keyboard_;
  const LineInputOptions& options_;
  std::string& text_;
  int& length_;
  int charMask_;
  bool mustFill_;
  uint8_t attr_;
  int width_;
  int row_;
  int column_;
  int position_ = 0;
};

}  // namespace

void lineInput(VideoBuffer& screen, Keyboard& keyboard, const LineInputOptions& options,
               std::string& text, int& length, int charMask, bool mustFill, uint8_t attr,
               int& exitKey) {
  // Saved before the editor changes the cursor, and put back once run returns.
  CursorShape shape = screen.cursorShape();
  bool visible = screen.cursorVisible();
  FieldEditor editor(screen, keyboard, options, text, length, charMask, mustFill, attr);
  exitKey = editor.run();
  screen.setCursorShape(shape);
  screen.setCursorVisible(visible);
}

}  // namespace orvex
