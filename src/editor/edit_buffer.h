// The lines being edited: at most maxLines lines of at most 66 characters, in pages of 58.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

constexpr int linesPerPage = 58;
constexpr int lineWidth = 66;

// Invariants: every line holds at most lineWidth characters once edited; lastLine <=
// maxLines; every slot above lastLine (the spare slot maxLines + 1 included) is empty. The
// operations below keep them; none of them sets `changed` (the editor decides that).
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

  // Raises lastLine to at least 3 (the lines so added are empty).
  void ensureMinimumLines();
  // Cuts line n before its character p (1-based) and makes the rest line n + 1, moving the
  // lines below down by one. False, changing nothing, when the buffer is full.
  bool splitLine(int n, int p);
  // Appends line n (n >= 2) to line n - 1 and moves the lines below up by one. False,
  // changing nothing, when the two together would be longer than lineWidth.
  bool joinWithPrevious(int n);
  // Removes lines first..last (1 <= first <= last <= lastLine) and moves the lines below up;
  // lastLine never drops below 3.
  void deleteLines(int first, int last);
  // Whether line n lies in the marked block.
  bool inBlock(int n) const { return blockMarked && n >= blockStart && n <= blockEnd; }
};

// What insertText did.
struct TextInsertion {
  int line = 0;             // the cursor after the inserted text: its line
  int position = 0;         // and its place in that line (0-based)
  size_t notInserted = 0;   // characters of the text left out (no room, or a locked line)
};

// Inserts text (code page bytes; '\n' ends a line, '\t' is a tab) at position pos (0-based)
// of line n, as one operation: the text is wrapped at blanks to lineWidth columns from pos
// on (a word longer than a line is cut), each '\n' starts a new line, a tab becomes four
// blanks, and what followed pos on line n comes after the text. When maxLines runs out,
// only as much of the text goes in as leaves room for it all (cut at a blank where one is
// near); a line before firstEditableLine takes nothing. The work is in proportion to the
// text within the capacity, however long the text.
TextInsertion insertText(EditBuffer& buffer, int n, int pos, std::string_view text,
                         int firstEditableLine);

// The screen column of a line's first character: cursorColumn - kTextColumn is the index of
// the cursor in its line.
constexpr int kTextColumn = 7;

// Where the window and the cursor are.
struct EditView {
  int topLine = 1;
  int cursorLine = 1;
  int cursorRow = 2;
  int cursorColumn = kTextColumn;
  bool overstrike = false;
};

}  // namespace orvex
