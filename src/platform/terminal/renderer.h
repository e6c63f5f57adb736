// The cell buffer to terminal bytes. Pure: the renderer keeps its own picture of what the
// terminal shows and returns the bytes that bring the terminal to the next frame; it makes
// no system calls, so what a keystroke costs on the wire is testable.
//
// Only the changed runs of each row are sent (one cursor move per run, a colour change only
// when the colour changes), full-width scrolls go out as the terminal's own scroll, and the
// cursor position, shape and visibility follow. Colours are the 16 PC colours sent as SGR
// 30-37/90-97 and 40-47/100-107 (Linux console: bold and blink for the bright halves).
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/video.h"

namespace orvex {

struct TerminalCaps {
  int rows = 25;
  int columns = 80;
  bool linuxConsole = false;  // TERM=linux: 8 colours, cursor shape through ESC [ ? n c
  bool operator==(const TerminalCaps&) const = default;
};

class Renderer {
 public:
  // The bytes that bring the terminal from the last frame to `screen`. `scrolls` are the
  // full-width scrolls the program made since the last frame, in order; `beeps` > 0 adds a
  // bell. The first frame, and any frame after forget() or with other caps or another
  // number of rows, repaints everything.
  // The bytes stay valid until the next call (the buffer is kept, so a frame allocates
  // nothing once it has grown).
  const std::string& frame(const VideoBuffer& screen, const std::vector<ScrollRecord>& scrolls,
                           const TerminalCaps& caps, int beeps = 0);
  // The terminal's contents are unknown (resized, or another program drew on it).
  void forget() { valid_ = false; }

  // The notice shown on the last row of a terminal too small for the screen.
  static std::string smallTerminalNotice(int screenRows);

 private:
  struct Sgr {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool operator==(const Sgr&) const = default;
  };
  enum class Shape { Unknown, Underline, Half, Block };

  void layout(const VideoBuffer& screen, const TerminalCaps& caps);
  bool scrollPays(const VideoBuffer& screen, const ScrollRecord& scroll) const;
  void applyScroll(const ScrollRecord& scroll);
  bool changed(const VideoBuffer& screen, int row, int col) const;
  int shortGap(const VideoBuffer& screen, int row, int col) const;
  int drawRun(const VideoBuffer& screen, int row, int col);
  void drawRow(const VideoBuffer& screen, int row);
  void drawAtTerminalCursor(const VideoBuffer& screen);
  void moveTo(int row, int col);
  void setSgr(uint8_t attr);
  Sgr sgrFor(uint8_t attr) const;
  void placeCursor(const VideoBuffer& screen);
  size_t index(int row, int col) const {
    return static_cast<size_t>(row - 1) * kScreenColumns + (col - 1);
  }

  std::string out_;
  bool valid_ = false;
  TerminalCaps caps_;
  int screenRows_ = 0;
  int shownRows_ = 0;     // rows of the screen the terminal shows
  int shownColumns_ = 0;  // columns of the screen the terminal shows
  bool blink_ = true;
  std::vector<Cell> cells_;
  std::vector<uint8_t> known_;  // 1: cells_ holds what the terminal shows there
  // The terminal's state as last set; 0 / invalid = unknown.
  int termRow_ = 0;
  int termCol_ = 0;
  Sgr sgr_;
  bool sgrKnown_ = false;
  int cursorVisible_ = -1;  // -1 unknown
  Shape shape_ = Shape::Unknown;
  // A cursor position and colour saved with ESC 7 during this frame.
  bool saved_ = false;
  size_t savedAt_ = 0;  // the length of the output just after the ESC 7
  int savedRow_ = 0;
  int savedCol_ = 0;
  Sgr savedSgr_;
};

}  // namespace orvex
