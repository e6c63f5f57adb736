// The text screen: 80 columns x rows of cells (character byte, attribute byte), the blink
// flag and the cursor. Every screen operation of the program writes only here; a terminal
// backend shows the buffer (see terminal.h). Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

constexpr int kScreenColumns = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
  // The 16-bit form kept in screen slots: character in the low byte.
  uint16_t packed() const { return static_cast<uint16_t>(ch | (attr << 8)); }
  static Cell unpack(uint16_t v) { return Cell{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
};

// Cursor shape as the first and last scan line of the character cell (0-7; 0-13 mono).
struct CursorShape {
  int first = 6;
  int last = 7;
  bool operator==(const CursorShape&) const = default;
};
namespace cursor {
constexpr CursorShape kUnderline{7, 7};
constexpr CursorShape kBlock{0, 7};
constexpr CursorShape kLowerHalf{4, 7};
constexpr CursorShape kThin{6, 7};
}  // namespace cursor

// A scroll of full-width rows that the program asked for; the renderer may send it as the
// terminal's own scroll instead of repainting the rows.
struct ScrollRecord {
  int top = 1;
  int bottom = 1;
  int lines = 0;  // > 0 up, < 0 down
};

// Composes an attribute from foreground 0-31 (16-31 blink) and background 0-15.
inline uint8_t makeAttribute(int fg, int bg) {
  return static_cast<uint8_t>(((bg & 15) * 16 + (fg & 16) * 8 + (fg & 15)) & 0xFF);
}

class VideoBuffer {
 public:
  explicit VideoBuffer(int rows = 25);

  int rows() const { return rows_; }
  // "set rows": 25, 43 or 50 re-size the screen (cleared to blanks, attribute 7) and 43/50
  // set the thin cursor; any other value changes nothing.
  void setRows(int rows);

  // Outside the screen: a blank cell.
  const Cell& at(int row, int col) const {
    if (!inside(row, col)) return outsideCell();
    return cells_[static_cast<size_t>(row - 1) * kScreenColumns + static_cast<size_t>(col - 1)];
  }
  Cell& at(int row, int col);
  bool inside(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= kScreenColumns; }
  const std::vector<Cell>& cells() const { return cells_; }

  // Direct writes (never move the cursor). Writes outside the screen are clipped.
  void writeText(int row, int col, std::string_view text, uint8_t attr);
  void paintAttributes(int top, int left, int bottom, int right, uint8_t attr);
  void saveRect(std::vector<uint16_t>& buffer, int top, int left, int bottom, int right) const;
  void restoreRect(const std::vector<uint16_t>& buffer, int top, int left, int bottom, int right,
                   size_t offset = 0);
  // Scroll up/down by lines; free rows take blanks in the top-left cell's attribute;
  // lines == 0 or >= height clears. Leaves the cursor at the top-left cell.
  void scrollUp(int top, int left, int bottom, int right, int lines);
  void scrollDown(int top, int left, int bottom, int right, int lines);
  // lines < 0 scrolls down; free rows get attribute (background & 7) * 16.
  void scrollWithColour(int top, int left, int bottom, int right, int lines, int background);
  uint8_t charAt(int row, int col) const;

  bool blink() const { return blink_; }
  void setBlink(bool on) { blink_ = on; }

  // Console operations: current colours and cursor.
  void setColours(int fg, int bg) { consoleAttr_ = makeAttribute(fg, bg); }
  uint8_t consoleAttribute() const { return consoleAttr_; }
  void locate(int row, int col);
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }
  void print(std::string_view text, bool lineEnd);
  void clearScreen();

  // Beeps requested since the backend last took them.
  void beep() { ++beeps_; }
  int takeBeeps() { int n = beeps_; beeps_ = 0; return n; }
  int beepCount() const { return beeps_; }

  // Full-width scrolls since the renderer last took them.
  std::vector<ScrollRecord> takeScrolls();

 private:
  static const Cell& outsideCell();
  void scrollRect(int top, int left, int bottom, int right, int lines, uint8_t fill);
  int rows_;
  std::vector<Cell> cells_;
  bool blink_ = true;
  uint8_t consoleAttr_ = 7;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = cursor::kThin;
  int beeps_ = 0;
  std::vector<ScrollRecord> scrolls_;
};

}  // namespace orvex
