#include "editor/find_replace.h"

#include <algorithm>
#include <vector>

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "editor/editor.h"
#include "platform/plain_text.h"

namespace orvex {

namespace {

// The typed texts: wide enough for a phrase, and "Not found: " + the text fits a box.
constexpr int kFieldWidth = 50;
// Letters, digits, other printable characters, characters from 128, and the space.
constexpr int kFieldMask = 1 | 2 | 4 | 16 | 32;
// How long the note that the search went round stays up (about a second).
constexpr int kNoteTicks = 18;

std::string padded(const std::string& label) {
  std::string line = label;
  line.resize(kFieldWidth, ' ');
  return line;
}

// Shows the box with the labels (each followed by a field row) and reads the fields in
// turn. Nothing when a field is left with Esc, or the first one with nothing typed.
std::optional<std::vector<std::string>> askTexts(Run& run, const std::string& title,
                                                  const std::vector<std::string>& labels) {
  std::vector<std::string> lines;
  for (const std::string& label : labels) {
    lines.push_back(padded(label));
    lines.push_back(std::string(kFieldWidth, ' '));
  }
  OpenBox box = showMessageBox(run, lines, {run.colours.dialogFg, run.colours.dialogBg, title});
  const FieldOptions field{kFieldMask, colourAttribute(run.colours.dialogFg, run.colours.dialogBg),
                           kFieldWidth};
  std::vector<std::string> typed;
  for (size_t i = 0; i < labels.size(); ++i) {
    run.screen().locate(box.geometry.top + 4 * static_cast<int>(i + 1), 40 - kFieldWidth / 2);
    std::optional<std::string> text = inputField(run, field);
    if (!text || (i == 0 && text->empty())) return std::nullopt;
    typed.push_back(*text);
  }
  return typed;
}

// A box in the dialog colours that stays until a key is pressed.
void showNotice(Run& run, const std::vector<std::string>& lines, const std::string& title) {
  OpenBox box = showMessageBox(run, lines, {run.colours.dialogFg, run.colours.dialogBg, title});
  waitKey(run, false, MouseMode::Buttons);
}

void showNotFound(Run& run, const std::string& text) {
  showNotice(run, {"Not found: " + text}, "Find");
}

TextPosition cursorPosition(const Editor& editor) {
  return {editor.view.cursorLine, editor.view.cursorColumn - kTextColumn};
}

// The one place where these commands bring the window up to date: the cursor goes to `at`
// and the window follows (scrolled only when the line is out of view).
void showAt(Editor& editor, TextPosition at) {
  editor.view.cursorLine = at.line;
  editor.view.cursorColumn = at.index + kTextColumn;
  editor.redrawText();
}

void findAndShow(Editor& editor, const std::string& text) {
  Run& run = editor.run;
  const std::optional<SearchHit> hit =
      findNext(editor.buffer, text, cursorPosition(editor), editor.firstEditableLine());
  if (!hit) {
    showNotFound(run, text);
    return;
  }
  showAt(editor, hit->at);
  if (hit->wrapped) {
    editor.hideCursor();
    OpenBox note = showMessageBox(run, {"Reached the end: found from the top"},
                                  {run.colours.dialogFg, run.colours.dialogBg, "Find"});
    run.clockService().waitTicks(kNoteTicks);
  }
}

enum class ReplaceAnswer { Yes, No, All, Stop };

// Asks about the occurrence under the cursor, shown in the block colours, in a box on the
// half of the window away from it.
ReplaceAnswer askReplace(Editor& editor, size_t length) {
  Run& run = editor.run;
  const int rows = editor.screenRows();
  const std::string question = "Replace?   Y = Yes   N = No   A = All   Esc = Stop";
  const int textLength = static_cast<int>(question.size());
  BoxGeometry geometry;
  geometry.top = editor.view.cursorRow <= rows / 2 ? rows - 6 : 3;
  geometry.bottom = geometry.top + 2;
  geometry.left = 37 - textLength / 2;
  geometry.width = textLength + 4;
  const int row = editor.view.cursorRow;
  const int column = editor.view.cursorColumn;
  const int lastColumn = std::min(column + static_cast<int>(length), kTextColumn + lineWidth) - 1;
  run.screen().paintAttributes(row, column, row, lastColumn, editor.blockAttribute());
  OpenBox box = showFrameBox(run, geometry, {run.colours.dialogFg, run.colours.dialogBg, "Replace"});
  run.screen().locate(geometry.top + 1, geometry.left + 3);
  run.screen().print(question, false);
  editor.placeCursor();
  for (;;) {
    const Key key = waitKey(run, true, MouseMode::Buttons);
    if (key.scan != 0) continue;
    switch (key.ch) {
      case 'Y':
      case keys::kEnter: return ReplaceAnswer::Yes;
      case 'N': return ReplaceAnswer::No;
      case 'A': return ReplaceAnswer::All;
      case keys::kEsc: return ReplaceAnswer::Stop;
      default: break;
    }
  }
}

}  // namespace

std::optional<TextPosition> findFrom(const EditBuffer& buffer, const std::string& text,
                                     TextPosition from, TextPosition end) {
  if (text.empty()) return std::nullopt;
  const std::string needle = upperCase(text);
  const int lastLine = std::min(buffer.lastLine, end.line);
  for (int n = std::max(from.line, 1); n <= lastLine; ++n) {
    const size_t start = n == from.line ? static_cast<size_t>(std::max(from.index, 0)) : 0;
    const size_t at = upperCase(buffer.line(n)).find(needle, start);
    if (at == std::string::npos) continue;
    const TextPosition found{n, static_cast<int>(at)};
    if (found < end) return found;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<SearchHit> findNext(const EditBuffer& buffer, const std::string& text,
                                  TextPosition after, int firstLine) {
  const TextPosition top{firstLine, 0};
  const TextPosition next = after < top ? top : TextPosition{after.line, after.index + 1};
  const TextPosition end{buffer.lastLine + 1, 0};
  if (auto at = findFrom(buffer, text, next, end)) return SearchHit{*at, false};
  if (auto at = findFrom(buffer, text, top, next)) return SearchHit{*at, true};
  return std::nullopt;
}

bool replaceAt(EditBuffer& buffer, TextPosition at, size_t length, const std::string& replacement) {
  std::string& line = buffer.line(at.line);
  const size_t index = static_cast<size_t>(at.index);
  if (index > line.size()) return false;
  length = std::min(length, line.size() - index);
  if (line.size() - length + replacement.size() > static_cast<size_t>(lineWidth)) return false;
  line.replace(index, length, replacement);
  return true;
}

ReplaceTally replaceOccurrences(Editor& editor, const std::string& text,
                                const std::string& replacement) {
  EditBuffer& buffer = editor.buffer;
  ReplaceTally tally;
  const TextPosition top{editor.firstEditableLine(), 0};
  const TextPosition start = std::max(cursorPosition(editor), top);
  // First from the cursor to the end, then from the top up to where the cursor was (that
  // place moves along when the line it is on changes before it).
  TextPosition from = start;
  TextPosition end{buffer.lastLine + 1, 0};
  bool wrapped = false;
  bool all = false;
  // Where the cursor ends: the occurrence shown or replaced last.
  std::optional<TextPosition> cursorAfter;
  for (;;) {
    const std::optional<TextPosition> at = findFrom(buffer, text, from, end);
    if (!at) {
      if (wrapped) break;
      wrapped = true;
      from = top;
      end = start;
      continue;
    }
    ++tally.found;
    const size_t lineLength = buffer.line(at->line).size();
    if (lineLength - text.size() + replacement.size() > static_cast<size_t>(lineWidth)) {
      ++tally.skipped;
      from = {at->line, at->index + 1};
      continue;
    }
    cursorAfter = *at;
    if (!all) {
      showAt(editor, *at);
      const ReplaceAnswer answer = askReplace(editor, text.size());
      editor.hideCursor();
      if (answer == ReplaceAnswer::Stop) break;
      if (answer == ReplaceAnswer::No) {
        showAt(editor, *at);  // takes the marking away
        from = {at->line, at->index + 1};
        continue;
      }
      all = answer == ReplaceAnswer::All;
    }
    replaceAt(buffer, *at, text.size(), replacement);
    buffer.changed = true;
    ++tally.replaced;
    const int grown = static_cast<int>(replacement.size()) - static_cast<int>(text.size());
    if (wrapped && at->line == end.line) end.index += grown;
    from = {at->line, at->index + static_cast<int>(replacement.size())};
    if (!all) showAt(editor, *at);
  }
  if (cursorAfter) showAt(editor, *cursorAfter);
  return tally;
}

void findCommand(Editor& editor) {
  Run& run = editor.run;
  editor.hideCursor();
  std::optional<std::vector<std::string>> typed = askTexts(run, "Find", {"Text to find:"});
  if (typed) {
    editor.lastSearch = (*typed)[0];
    findAndShow(editor, editor.lastSearch);
  }
  editor.placeCursor();
}

void findAgainCommand(Editor& editor) {
  if (editor.lastSearch.empty()) {
    findCommand(editor);
    return;
  }
  editor.hideCursor();
  findAndShow(editor, editor.lastSearch);
  editor.placeCursor();
}

void replaceCommand(Editor& editor) {
  Run& run = editor.run;
  editor.hideCursor();
  std::optional<std::vector<std::string>> typed =
      askTexts(run, "Replace", {"Text to find:", "Replace with:"});
  if (!typed) {
    editor.placeCursor();
    return;
  }
  const std::string& text = (*typed)[0];
  editor.lastSearch = text;
  ReplaceTally tally;
  {
    ChangeScope change(editor);  // the whole replace is one step
    tally = replaceOccurrences(editor, text, (*typed)[1]);
  }
  editor.hideCursor();
  if (tally.found == 0) {
    showNotFound(run, text);
  } else {
    showNotice(run,
               {"Replaced: " + numberText(tally.replaced),
                "Skipped, the line would be too long: " + numberText(tally.skipped)},
               "Replace");
  }
  editor.placeCursor();
}

}  // namespace orvex
