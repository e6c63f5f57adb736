/*
 * Turns cells of a VideoBuffer into plain strings and builds gtest assertions on them. Failed
 * assertions report what the screen actually shows.
 */
#include "support/screen_check.h"

#include <cstdio>

namespace orvex::test {

std::string rowText(const VideoBuffer& screen, int row, int from, int to) {
  std::string s;
  // Only the low byte of each cell's ch is kept, so wider character values come out truncated.
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(screen.at(row, c).ch));
  return s;
}

std::string screenText(const VideoBuffer& screen) {
  std::string s;
  // Rows are 1-based and joined with "\n", so the string has no trailing newline.
  for (int r = 1; r <= screen.rows(); ++r) {
    if (r > 1) s += "\n";
    s += rowText(screen, r);
  }
  return s;
}

::testing::AssertionResult textAt(const VideoBuffer& screen, int row, int col,
                                  const std::string& text) {
  // The span ends at col + size - 1. With empty text, from exceeds to, so the row text is empty
  // and the assertion succeeds.
  std::string shown = rowText(screen, row, col, col + static_cast<int>(text.size()) - 1);
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " col " << col << ": expected \""
                                       << text << "\" but the screen shows \"" << shown
                                       << "\"\nwhole row: \"" << rowText(screen, row) << "\"";
}

::testing::AssertionResult attrAt(const VideoBuffer& screen, int row, int col, int length,
                                  uint8_t attr) {
  // Stops at the first cell that differs and reports only that column, with both attributes in
  // hex.
  for (int c = col; c < col + length; ++c) {
    if (screen.at(row, c).attr != attr) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "row %d col %d: attribute 0x%02X, expected 0x%02X", row, c,
                    screen.at(row, c).attr, attr);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvex::test
