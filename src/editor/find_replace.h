// Finding and replacing text in the edit buffer: the search itself (pure), and the Ctrl-F,
// F3 and Ctrl-R commands built on it.
//
// Matching ignores case as the rest of the program does (only the letters a-z have a second
// form). Lines above the first line the cursor may reach are never searched, so the locked
// header lines are neither found nor changed.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>

#include "editor/edit_buffer.h"

namespace orvex {

class Editor;

// A place in the buffer: a line number and the 0-based index of a character on it.
struct TextPosition {
  int line = 0;
  int index = 0;
  auto operator<=>(const TextPosition&) const = default;
};

// The first occurrence of text that starts at or after `from` and before `end` (lines
// from.line .. lastLine). An empty text is never found.
std::optional<TextPosition> findFrom(const EditBuffer& buffer, const std::string& text,
                                     TextPosition from, TextPosition end);

struct SearchHit {
  TextPosition at;
  bool wrapped = false;  // found only by going on from firstLine after the end
};

// The next occurrence after `after` (one starting at `after` itself comes last: it is found
// only by wrapping round), searching to the end of the buffer and then from the start of
// firstLine.
std::optional<SearchHit> findNext(const EditBuffer& buffer, const std::string& text,
                                  TextPosition after, int firstLine);

// Puts replacement in place of the `length` characters at `at`. False, changing nothing,
// when the line would become longer than lineWidth. Does not set `changed`.
bool replaceAt(EditBuffer& buffer, TextPosition at, size_t length, const std::string& replacement);

struct ReplaceTally {
  int found = 0;     // occurrences met (shown, passed over, or skipped)
  int replaced = 0;
  int skipped = 0;   // would have made the line too long
};

// Ctrl-F: asks for a text and moves the cursor to its next occurrence.
void findCommand(Editor& editor);
// F3: the next occurrence of the text searched last (asks for one when none was).
void findAgainCommand(Editor& editor);
// Ctrl-R: asks for a text and its replacement, replaces (asking at each occurrence) and says
// how many were replaced and skipped.
void replaceCommand(Editor& editor);

// The replacing part of Ctrl-R, from the cursor to the end and on from the start back to the
// cursor: at each occurrence the cursor goes onto it and the user answers Y(es), N(o), A(ll)
// or Esc (stop; what was replaced stays). This is the only call through which the command
// changes the buffer, so that the whole replace is one step to take back.
ReplaceTally replaceOccurrences(Editor& editor, const std::string& text,
                                const std::string& replacement);

}  // namespace orvex
