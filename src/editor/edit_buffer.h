// The lines being edited: at most maxLines lines of at most 66 characters, in pages of 58.
#pragma once

#include <string>
#include <vector>

namespace orvex {

constexpr int linesPerPage = 58;
constexpr int lineWidth = 66;

struct EditBuffer {
  // Index 0 unused; 1..lastLine the document; slots above lastLine empty; maxLines + 1 spare.
  std::vector<std::string> lines;
  int lastLine = 0;
  int pagesPerEntry = 8;
  int maxLines = 8 * linesPerPage;
  bool changed = false;
  bool changedByExport = false;
  bool blockMarked = false;
  int blockStart = 0;
  int blockEnd = 0;

  EditBuffer() { setPages(8); }
  // Sizes the buffer for pages (1-8) and empties it.
  void setPages(int pages);
  std::string& line(int n) { return lines.at(static_cast<size_t>(n)); }
  const std::string& line(int n) const { return lines.at(static_cast<size_t>(n)); }
  void appendEmptyLine();
  void clearBuffer();
};

// Where the window and the cursor are.
struct EditView {
  int topLine = 1;
  int cursorLine = 1;
  int cursorRow = 2;
  int cursorColumn = 7;
  bool overstrike = false;
  bool pageMarksStale = true;
};

}  // namespace orvex
