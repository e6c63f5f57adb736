// The editor's text window drawn from the buffer and the view, in one place.
//
// Commands change the EditBuffer and the EditView only; before each key wait the painter
// brings window rows 2 .. screenRows - 1 in line with them. A window row is the 70 cells of
// columns 4-73: the page number mark (columns 4-6), the line (columns 7-72, in the block
// colour while the line is in the marked block) and the page end mark (column 73). Row r
// shows line topLine + r - 2; rows past the last line are blank.
//
// The screen itself is the record of what each row shows: a box puts back the cells it
// covered, so comparing with the cells is right after any dialog, where a copy kept here
// would go stale. Only rows that differ are written. When rows that are to be shown stand one
// or two rows higher or lower on the screen (the window moved by a line or two, or a line
// was inserted or deleted and the rows below it shifted), the painter first moves them there
// with a full-width scroll of the cell buffer, which the renderer can send as the terminal's
// own scroll; the cells outside columns 4-73 are put back as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/edit_buffer.h"
#include "platform/terminal/video.h"

namespace orvex {

struct WindowColours {
  uint8_t text = 0;
  uint8_t block = 0;
};

class WindowPainter {
 public:
  static constexpr int kFirstColumn = 4;
  static constexpr int kLastColumn = 73;
  static constexpr int kRowCells = kLastColumn - kFirstColumn + 1;

  // Brings the window rows of `screen` in line with `buffer` and `view`.
  void paint(VideoBuffer& screen, const EditBuffer& buffer, const EditView& view,
             WindowColours colours);

 private:
  struct Shift {
    int top = 0;  // the scrolled region, rows top..bottom
    int bottom = 0;
    int lines = 0;  // > 0 up, < 0 down; 0: no scroll pays
  };

  void composeRow(int row, const EditBuffer& buffer, const EditView& view, WindowColours colours);
  const Cell* wanted(int row) const { return &wanted_[static_cast<size_t>(row - 2) * kRowCells]; }
  bool shows(const VideoBuffer& screen, int row, const Cell* cells) const;
  Shift bestShift(const VideoBuffer& screen, int lastRow) const;
  void scrollRows(VideoBuffer& screen, const Shift& shift);

  std::vector<Cell> wanted_;      // the cells each window row is to show, row 2 first
  std::vector<uint8_t> differs_;  // per window row: the screen does not show it yet
  std::vector<uint16_t> savedLeft_, savedRight_;
};

}  // namespace orvex
