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

}  // namespace orvex
