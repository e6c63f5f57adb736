#include "editor/window_painter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace orvex {

namespace {
constexpr uint8_t kPageEndLeft = 0x10;   // right-pointing triangle after the page number
constexpr uint8_t kPageEndRight = 0x11;  // left-pointing triangle at column 73
constexpr int kFirstRow = 2;
}  // namespace

void WindowPainter::composeRow(int row, const EditBuffer& buffer, const EditView& view,
                               WindowColours colours) {
  Cell* cells = &wanted_[static_cast<size_t>(row - kFirstRow) * kRowCells];
  const int n = view.topLine + row - kFirstRow;
  std::fill(cells, cells + kRowCells, Cell{' ', colours.text});
  if (n % linesPerPage == 0 && n <= buffer.maxLines) {
    // The last line of a page: its page number and a triangle on each side of the text.
    std::string mark = std::to_string(n / linesPerPage) + static_cast<char>(kPageEndLeft);
    if (mark.size() == 2) mark.insert(0, 1, ' ');
    for (size_t i = 0; i < mark.size() && i < 3; ++i) cells[i].ch = static_cast<uint8_t>(mark[i]);
    cells[kRowCells - 1].ch = kPageEndRight;
  }
  Cell* text = cells + (kTextColumn - kFirstColumn);
  const uint8_t attr = buffer.inBlock(n) ? colours.block : colours.text;
  for (int i = 0; i < lineWidth; ++i) text[i].attr = attr;
  if (n >= 1 && n <= buffer.lastLine) {
    const std::string& line = buffer.line(n);
    const size_t shown = std::min(line.size(), static_cast<size_t>(lineWidth));
    for (size_t i = 0; i < shown; ++i) text[i].ch = static_cast<uint8_t>(line[i]);
  }
}

bool WindowPainter::shows(const VideoBuffer& screen, int row, const Cell* cells) const {
  static_assert(sizeof(Cell) == 2);
  return std::memcmp(&screen.at(row, kFirstColumn), cells, sizeof(Cell) * kRowCells) == 0;
}

// The scroll that saves the most row writes. For a shift by one or two rows either way, a
// run of rows whose wanted cells stand that far off on the screen can be scrolled into
// place: that saves each row of it that differs now, and costs each row it frees (a freed
// row comes blank) that was right before.
WindowPainter::Shift WindowPainter::bestShift(const VideoBuffer& screen, int lastRow) const {
  auto differs = [&](int row) {
    return static_cast<int>(differs_[static_cast<size_t>(row - kFirstRow)]);
  };
  auto freedCost = [&](int top, int m) {
    int cost = 0;
    for (int q = top; q < top + m; ++q) cost += 1 - differs(q);
    return cost;
  };
  Shift best;
  int bestGain = 0;
  for (int k : {1, -1, 2, -2}) {
    const int m = k > 0 ? k : -k;
    int runStart = 0;
    for (int r = kFirstRow; r <= lastRow + 1; ++r) {
      const int source = r + k;
      const bool matched = r <= lastRow && source >= kFirstRow && source <= lastRow &&
                           shows(screen, source, wanted(r));
      if (matched) {
        if (runStart == 0) runStart = r;
        continue;
      }
      if (runStart == 0) continue;
      // Rows of the run that are right already need no scroll: the region spans from the
      // first to the last that differs, its free end placed where it costs least.
      int first = runStart, last = r - 1;
      runStart = 0;
      while (first <= last && !differs(first)) ++first;
      while (last >= first && !differs(last)) --last;
      if (first > last) continue;
      if (k > 0) {
        // Scrolling up frees the m rows after the region's last moved row.
        int gain = 0;
        for (int end = first; end <= last; ++end) {
          gain += differs(end);
          const int net = gain - freedCost(end + 1, m);
          if (net > bestGain) {
            bestGain = net;
            best = Shift{first, end + m, k};
          }
        }
      } else {
        // Scrolling down frees the m rows before the region's first moved row.
        int gain = 0;
        for (int start = last; start >= first; --start) {
          gain += differs(start);
          const int net = gain - freedCost(start - m, m);
          if (net > bestGain) {
            bestGain = net;
            best = Shift{start - m, last, k};
          }
        }
      }
    }
  }
  return best;
}

// Moves rows shift.top..shift.bottom as the scroll says, over the full width so that the
// terminal can scroll them too, and puts back the cells left and right of columns 4-73.
void WindowPainter::scrollRows(VideoBuffer& screen, const Shift& shift) {
  screen.saveRect(savedLeft_, shift.top, 1, shift.bottom, kFirstColumn - 1);
  screen.saveRect(savedRight_, shift.top, kLastColumn + 1, shift.bottom, kScreenColumns);
  if (shift.lines > 0)
    screen.scrollUp(shift.top, 1, shift.bottom, kScreenColumns, shift.lines);
  else
    screen.scrollDown(shift.top, 1, shift.bottom, kScreenColumns, -shift.lines);
  screen.restoreRect(savedLeft_, shift.top, 1, shift.bottom, kFirstColumn - 1);
  screen.restoreRect(savedRight_, shift.top, kLastColumn + 1, shift.bottom, kScreenColumns);
}

void WindowPainter::paint(VideoBuffer& screen, const EditBuffer& buffer, const EditView& view,
                          WindowColours colours) {
  const int lastRow = screen.rows() - 1;
  if (lastRow < kFirstRow) return;
  const size_t rows = static_cast<size_t>(lastRow - kFirstRow + 1);
  wanted_.resize(rows * kRowCells);
  differs_.assign(rows, 0);
  int differing = 0;
  for (int r = kFirstRow; r <= lastRow; ++r) {
    composeRow(r, buffer, view, colours);
    const bool differs = !shows(screen, r, wanted(r));
    differs_[static_cast<size_t>(r - kFirstRow)] = differs;
    differing += differs;
  }
  if (differing == 0) return;
  // A scroll saves rows only where two or more differ: with one, what it frees was right.
  if (differing >= 2) {
    const Shift shift = bestShift(screen, lastRow);
    if (shift.lines != 0) scrollRows(screen, shift);
  }
  for (int r = kFirstRow; r <= lastRow; ++r) {
    const Cell* cells = wanted(r);
    if (!shows(screen, r, cells)) std::copy(cells, cells + kRowCells, &screen.at(r, kFirstColumn));
  }
}

}  // namespace orvex
