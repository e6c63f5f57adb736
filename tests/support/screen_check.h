// Golden-screen helpers: compare rows of the cell buffer with text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/video.h"

namespace orvex::test {

// Characters of row, columns from..to (1-based, inclusive).
std::string rowText(const VideoBuffer& screen, int row, int from = 1, int to = 80);
// The whole screen as lines joined by "\n" (trailing blanks kept).
std::string screenText(const VideoBuffer& screen);
// Asserts that row shows text starting at column col.
::testing::AssertionResult textAt(const VideoBuffer& screen, int row, int col,
                                  const std::string& text);
// Asserts that every cell of the text's span at (row, col) has attribute attr.
::testing::AssertionResult attrAt(const VideoBuffer& screen, int row, int col, int length,
                                  uint8_t attr);

}  // namespace orvex::test
