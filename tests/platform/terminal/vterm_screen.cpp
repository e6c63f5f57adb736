/*
 * Runs a libvterm terminal in-process so tests can feed it the renderer's bytes and read back what
 * a terminal would show. The constructor turns on UTF-8 input, hooks the screen's property
 * callback and resets the screen; write then feeds bytes, and cell, rowText and the cursor getters
 * read cells and cursor, turning the program's 1-based positions into libvterm's 0-based ones.
 * cursorVisible and cursorShape change only through the property callback.
 */
#include "platform/terminal/vterm_screen.h"

#ifdef ORVEX_HAVE_VTERM

namespace orvex::test {

VtermScreen::VtermScreen(int rows, int cols) : vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &VtermScreen::setTermProp;
  // Passing this as user data lets the static callback reach the object; callbacks_ is a member so
  // it lives as long as the screen.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

int VtermScreen::setTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = val->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = val->number;
  // Returning 1 tells libvterm the property was accepted.
  return 1;
}

void VtermScreen::write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

ShownCell VtermScreen::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  ShownCell s;
  s.ch = c.chars[0];
  // Only indexed, non-default colours are reported; default colours leave -1.
  if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) s.fg = c.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) s.bg = c.bg.indexed.idx;
  s.bold = c.attrs.bold;
  s.blink = c.attrs.blink;
  s.reverse = c.attrs.reverse;
  return s;
}

std::string VtermScreen::rowText(int row, int fromCol, int toCol) const {
  std::string out;
  for (int c = fromCol; c <= toCol; ++c) {
    char32_t ch = cell(row, c).ch;
    // Cells never written read as 0 and count as blanks.
    if (ch == 0) ch = ' ';
    // UTF-8 by hand: under 0x80 one byte, under 0x800 two, otherwise three; U+2550 gives E2 95 90.
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
      out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

int VtermScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace orvex::test

#endif
