/*
 * Holds the screen as a flat vector of cells in row order, 80 per row, and keeps every write
 * inside it: direct writes clip, and both forms of at() hand back a blank for coordinates outside
 * the screen. Console output (locate, print, clearScreen) moves the cursor and scrolls the whole
 * screen when text runs off the bottom. Each full-width scroll or clear is queued in scrolls_
 * until takeScrolls() hands the queue over, so the renderer can replay it instead of repainting.
 */
#include "platform/terminal/video.h"

#include <algorithm>

namespace orvex {

namespace {
Cell scratchCell{};  // what a write outside the screen lands on
}

VideoBuffer::VideoBuffer(int rows) : rows_(rows), cells_(static_cast<size_t>(rows) * kScreenColumns) {}

void VideoBuffer::setRows(int rows) {
  // Any other count returns before touching the cells, so the screen and cursor stay as they were.
  if (rows != 25 && rows != 43 && rows != 50) return;
  rows_ = rows;
  cells_.assign(static_cast<size_t>(rows) * kScreenColumns, Cell{});
  // Queued scrolls refer to the old rows and are dropped with them.
  scrolls_.clear();
  if (rows != 25) cursorShape_ = cursor::kThin;
  cursorRow_ = std::min(cursorRow_, rows_);
}

const Cell& VideoBuffer::outsideCell() {
  static const Cell blank{};
  return blank;
}

Cell& VideoBuffer::at(int row, int col) {
  if (!inside(row, col)) {
    // Reset to blank on every outside access, so a write there is lost and a later read there
    // still sees a blank.
    scratchCell = Cell{};
    return scratchCell;
  }
  // Row r, column c sits at (r-1)*80 + (c-1): row 2, column 1 is cell 80.
  return cells_[static_cast<size_t>(row - 1) * kScreenColumns + (col - 1)];
}

void VideoBuffer::writeText(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 1 || row > rows_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 1) continue;
    if (c > kScreenColumns) break;
    at(row, c) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void VideoBuffer::paintAttributes(int top, int left, int bottom, int right, uint8_t attr) {
  for (int r = std::max(top, 1); r <= std::min(bottom, rows_); ++r)
    for (int c = std::max(left, 1); c <= std::min(right, kScreenColumns); ++c) at(r, c).attr = attr;
}

void VideoBuffer::saveRect(std::vector<uint16_t>& buffer, int top, int left, int bottom,
                           int right) const {
  buffer.clear();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) buffer.push_back(at(r, c).packed());
}

void VideoBuffer::restoreRect(const std::vector<uint16_t>& buffer, int top, int left, int bottom,
                              int right, size_t offset) {
  // Reads the buffer from offset in the row-by-row order saveRect wrote it; cells outside the
  // screen still use up an entry, and a buffer that runs out ends the restore.
  size_t i = offset;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c, ++i) {
      if (i >= buffer.size()) return;
      if (inside(r, c)) at(r, c) = Cell::unpack(buffer[i]);
    }
}

void VideoBuffer::scrollRect(int top, int left, int bottom, int right, int lines, uint8_t fill) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, rows_);
  right = std::min(right, kScreenColumns);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int n = lines < 0 ? -lines : lines;
  if (n == 0 || n >= height) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) at(r, c) = Cell{' ', fill};
  } else if (lines > 0) {
    for (int r = top; r <= bottom - n; ++r)
      for (int c = left; c <= right; ++c) at(r, c) = at(r + n, c);
    for (int r = bottom - n + 1; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) at(r, c) = Cell{' ', fill};
  } else {
    for (int r = bottom; r >= top + n; --r)
      for (int c = left; c <= right; ++c) at(r, c) = at(r - n, c);
    for (int r = top; r < top + n; ++r)
      for (int c = left; c <= right; ++c) at(r, c) = Cell{' ', fill};
  }
  // Only full-width changes are queued.
  if (left == 1 && right == kScreenColumns && n != 0 && n < height)
    scrolls_.push_back(ScrollRecord{top, bottom, lines});
  else if (left == 1 && right == kScreenColumns)
    scrolls_.push_back(ScrollRecord{top, bottom, 0});  // a clear: nothing to reuse
  cursorRow_ = top;
  cursorCol_ = left;
}

void VideoBuffer::scrollUp(int top, int left, int bottom, int right, int lines) {
  // A negative count becomes 0, which clears; the fill is read from the top-left cell before
  // scrolling, which gives attribute 7 when that cell is outside.
  scrollRect(top, left, bottom, right, lines < 0 ? 0 : lines, at(top, left).attr);
}

void VideoBuffer::scrollDown(int top, int left, int bottom, int right, int lines) {
  scrollRect(top, left, bottom, right, lines < 0 ? 0 : -lines, at(top, left).attr);
}

void VideoBuffer::scrollWithColour(int top, int left, int bottom, int right, int lines,
                                   int background) {
  // Only the low three bits of background count: background 9 gives attribute 16.
  scrollRect(top, left, bottom, right, lines, static_cast<uint8_t>((background & 7) * 16));
}

uint8_t VideoBuffer::charAt(int row, int col) const { return at(row, col).ch; }

void VideoBuffer::locate(int row, int col) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorCol_ = std::clamp(col, 1, kScreenColumns);
}

void VideoBuffer::print(std::string_view text, bool lineEnd) {
  for (char ch : text) {
    // Wrapping happens before each character, so after column 80 is written the cursor sits at 81
    // and only a following character wraps or scrolls.
    if (cursorCol_ > kScreenColumns) {
      cursorCol_ = 1;
      // This scroll fills with the top-left cell's attribute, while a line end on the bottom row
      // fills with the console attribute.
      if (cursorRow_ == rows_) scrollUp(1, 1, rows_, kScreenColumns, 1), cursorRow_ = rows_;
      else ++cursorRow_;
    }
    at(cursorRow_, cursorCol_) = Cell{static_cast<uint8_t>(ch), consoleAttr_};
    ++cursorCol_;
  }
  if (lineEnd) {
    cursorCol_ = 1;
    if (cursorRow_ == rows_) {
      scrollRect(1, 1, rows_, kScreenColumns, 1, consoleAttr_);
      cursorRow_ = rows_;
      cursorCol_ = 1;
    } else {
      ++cursorRow_;
    }
  } else if (cursorCol_ > kScreenColumns) {
    // Without a line end the cursor is pulled back from 81 to 80.
    cursorCol_ = kScreenColumns;
  }
}

void VideoBuffer::clearScreen() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', consoleAttr_});
  // Queued as a clear of all rows.
  scrolls_.push_back(ScrollRecord{1, rows_, 0});
  cursorRow_ = 1;
  cursorCol_ = 1;
}

std::vector<ScrollRecord> VideoBuffer::takeScrolls() {
  std::vector<ScrollRecord> out;
  out.swap(scrolls_);
  return out;
}

}  // namespace orvex
