// An in-process terminal emulator (libvterm) for the renderer tests: bytes in, the cells,
// colours and cursor a terminal would show out. Available when ORVEX_HAVE_VTERM is set.
#pragma once

#ifdef ORVEX_HAVE_VTERM

#include <string>

extern "C" {
#include <vterm.h>
}

namespace orvex::test {

struct ShownCell {
  char32_t ch = 0;
  int fg = -1;  // palette index, -1 default
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int cols);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void write(const std::string& bytes);
  // 1-based like the program's screen.
  ShownCell cell(int row, int col) const;
  std::string rowText(int row, int fromCol, int toCol) const;  // UTF-8
  int cursorRow() const;
  int cursorCol() const;
  bool cursorVisible = true;
  int cursorShape = 0;  // VTERM_PROP_CURSORSHAPE_*

 private:
  static int setTermProp(VTermProp prop, VTermValue* val, void* user);
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

}  // namespace orvex::test

#endif
