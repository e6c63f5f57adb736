#include "editor/edit_buffer.h"

#include <algorithm>

namespace orvex {

void EditBuffer::setPages(int pages) {
  pagesPerEntry = std::clamp(pages, 1, 8);
  maxLines = pagesPerEntry * linesPerPage;
  lines.assign(static_cast<size_t>(maxLines) + 2, std::string());
  lastLine = 0;
  changed = changedByExport = false;
  blockMarked = false;
  blockStart = blockEnd = 0;
}

void EditBuffer::appendEmptyLine() {
  if (lastLine < maxLines) {
    ++lastLine;
    line(lastLine).clear();
  }
}

void EditBuffer::clearBuffer() {
  for (auto& l : lines) l.clear();
  lastLine = 0;
}

void EditBuffer::ensureMinimumLines() {
  while (lastLine < 3) {
    ++lastLine;
    line(lastLine).clear();
  }
}

bool EditBuffer::splitLine(int n, int p) {
  if (lastLine >= maxLines || n < 1 || n > lastLine) return false;
  std::string& current = line(n);
  size_t cut = std::min(static_cast<size_t>(std::max(p, 1) - 1), current.size());
  std::string rest = current.substr(cut);
  current.resize(cut);
  ++lastLine;
  // Shift lines n+1 .. old lastLine down by one; the emptied slot above lastLine moves into
  // place n+1 and takes the cut text.
  std::rotate(lines.begin() + n + 1, lines.begin() + lastLine, lines.begin() + lastLine + 1);
  line(n + 1) = std::move(rest);
  return true;
}

bool EditBuffer::joinWithPrevious(int n) {
  if (n < 2 || n > lastLine) return false;
  if (line(n - 1).size() + line(n).size() > static_cast<size_t>(lineWidth)) return false;
  line(n - 1) += line(n);
  line(n).clear();
  // Lines n+1 .. lastLine move up; the emptied line ends up above the new last line.
  std::rotate(lines.begin() + n, lines.begin() + n + 1, lines.begin() + lastLine + 1);
  --lastLine;
  return true;
}

void EditBuffer::deleteLines(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, lastLine);
  if (first > last) return;
  for (int i = first; i <= last; ++i) line(i).clear();
  std::rotate(lines.begin() + first, lines.begin() + last + 1, lines.begin() + lastLine + 1);
  lastLine = std::max(lastLine - (last - first + 1), 3);
}

}  // namespace orvex
