// A bracketed paste: the whole text inserted as one operation, wrapped to the line width.
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/message_box.h"
#include "editor/editor.h"

namespace orvex {

namespace {

constexpr int kTabBlanks = 4;  // as many as the Tab key inserts

// Lays text out in lines of at most lineWidth characters, breaking at blanks. The first
// line starts with what stood before the cursor, which is never broken off; with no output
// vector the lines are only counted.
class LineWrapper {
 public:
  LineWrapper(std::string prefix, std::vector<std::string>* out)
      : current_(std::move(prefix)), keep_(current_.size()), out_(out) {}

  void add(char c) {
    if (c == '\n') {
      finishLine();
      afterWrap_ = false;
      return;
    }
    if (c == '\t') {
      for (int i = 0; i < kTabBlanks; ++i) add(' ');
      return;
    }
    const size_t width = static_cast<size_t>(lineWidth);
    if (c == ' ') {
      if (afterWrap_ && current_.empty()) return;  // blanks at a break are the break
      if (current_.size() < width) {
        current_.push_back(' ');
      } else {
        wrapAt(current_.size());
      }
      return;
    }
    if (current_.size() >= width) {
      // Break after the last blank, unless that would break off text that stood before the
      // cursor; a word as long as a line is cut.
      size_t blank = current_.rfind(' ');
      wrapAt(blank != std::string::npos && blank + 1 >= keep_ ? blank : current_.size());
    }
    current_.push_back(c);
    afterWrap_ = false;
  }

  void setMark() {
    markLine_ = finished_;
    markColumn_ = current_.size();
  }
  size_t markLine() const { return markLine_; }
  size_t markColumn() const { return markColumn_; }
  // Lines so far, the unfinished one included.
  size_t lines() const { return finished_ + 1; }
  void finish() { finishLine(); }

 private:
  // Ends the line at `at` (a blank dropped there, or the line's end); what follows the blank
  // starts the next line.
  void wrapAt(size_t at) {
    std::string rest = at < current_.size() ? current_.substr(at + 1) : std::string();
    current_.resize(at);
    while (current_.size() > keep_ && current_.back() == ' ') current_.pop_back();
    if (markLine_ == finished_ && markColumn_ > current_.size()) {
      if (markColumn_ > at) {
        ++markLine_;
        markColumn_ -= std::min(markColumn_, at + 1);
      } else {
        markColumn_ = current_.size();
      }
    }
    finishLine();
    current_ = std::move(rest);
    afterWrap_ = true;
  }

  void finishLine() {
    if (out_) out_->push_back(std::move(current_));
    current_.clear();
    keep_ = 0;
    ++finished_;
  }

  std::string current_;
  size_t keep_;  // characters at the start of the line that stood before the cursor
  std::vector<std::string>* out_;
  size_t finished_ = 0;
  bool afterWrap_ = false;
  size_t markLine_ = 0, markColumn_ = 0;
};

constexpr size_t kAll = static_cast<size_t>(-1);

// How many of the first `take` characters of text, then the rest of the line, go in before
// they need more than `room` lines: kAll when everything fits. Stops at the first line too
// many, so the cost is bounded by the room, not by the text.
size_t fitLength(const std::string& prefix, std::string_view text, size_t take,
                 std::string_view suffix, size_t room) {
  LineWrapper w(prefix, nullptr);
  for (size_t i = 0; i < take; ++i) {
    w.add(text[i]);
    if (w.lines() > room) return i;
  }
  for (char c : suffix) {
    w.add(c);
    if (w.lines() > room) return take;
  }
  return kAll;
}

bool fits(const std::string& prefix, std::string_view text, size_t take, std::string_view suffix,
          size_t room) {
  return fitLength(prefix, text, take, suffix, room) == kAll;
}

size_t charactersIn(std::string_view text) {
  return text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TextInsertion insertText(EditBuffer& buffer, int n, int pos, std::string_view text,
                         int firstEditableLine) {
  TextInsertion result;
  result.line = n;
  result.position = pos;
  if (n < firstEditableLine || n < 1 || n > buffer.lastLine) {
    result.notInserted = charactersIn(text);
    return result;
  }
  std::string& line = buffer.line(n);
  const size_t at = std::min(static_cast<size_t>(std::max(pos, 0)), line.size());
  const std::string prefix = line.substr(0, at);
  const std::string suffix = line.substr(at);
  const size_t room = static_cast<size_t>(buffer.maxLines - buffer.lastLine + 1);

  size_t take = text.size();
  size_t over = fitLength(prefix, text, take, suffix, room);
  if (over != kAll) {
    // The most of the text that leaves room for the rest of the line: no more than the
    // `over` characters that went in before the lines ran out. Nothing at all always fits
    // (the line as it was).
    size_t lo = 0, hi = over + 1;
    while (lo + 1 < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (fits(prefix, text, mid, suffix, room)) lo = mid;
      else hi = mid;
    }
    take = lo;
    // Cut between words rather than inside one, when a blank or line end is near.
    if (take > 0 && take < text.size() && text[take] != ' ' && text[take] != '\n') {
      size_t blank = text.find_last_of(" \n\t", take - 1);
      if (blank != std::string_view::npos && take - blank <= static_cast<size_t>(lineWidth) &&
          fits(prefix, text, blank + 1, suffix, room))
        take = blank + 1;
    }
  }
  result.notInserted = charactersIn(text.substr(take));

  std::vector<std::string> lines;
  LineWrapper w(prefix, &lines);
  for (size_t i = 0; i < take; ++i) w.add(text[i]);
  w.setMark();
  for (char c : suffix) w.add(c);
  w.finish();

  // Line n becomes the first of the new lines; the lines below move down to make room.
  const int added = static_cast<int>(lines.size()) - 1;
  auto& all = buffer.lines;
  if (added > 0)
    std::move_backward(all.begin() + n + 1, all.begin() + buffer.lastLine + 1,
                       all.begin() + buffer.lastLine + 1 + added);
  for (size_t i = 0; i < lines.size(); ++i) all[static_cast<size_t>(n) + i] = std::move(lines[i]);
  buffer.lastLine += added;
  result.line = n + static_cast<int>(w.markLine());
  result.position = static_cast<int>(w.markColumn());
  return result;
}

// The one box after a paste that did not go in exactly as it came.
void showPasteReport(Run& run, size_t replaced, size_t notInserted, size_t leftOut) {
  std::vector<std::string> lines;
  if (replaced > 0)
    lines.push_back(std::to_string(replaced) + (replaced == 1 ? " character" : " characters") +
                    " replaced by plain equivalents or \"?\".");
  if (notInserted > 0)
    lines.push_back(std::to_string(notInserted) + (notInserted == 1 ? " character" : " characters") +
                    " did not fit and were not inserted.");
  if (leftOut > 0)
    lines.push_back(std::to_string(leftOut) + " control " + (leftOut == 1 ? "code" : "codes") +
                    " left out.");
  if (lines.empty()) return;
  lines.insert(lines.begin(), "Pasted text:");
  while (lines.size() < 5) lines.emplace_back();
  showAlert(run, {lines[0], lines[1], lines[2], lines[3], lines[4]});
}

void Editor::paste(const PastedText& pasted) {
  if (buffer.blockMarked) {  // as with typing: no text goes in over a marked block
    run.screen().beep();
    return;
  }
  TextInsertion done = insertText(buffer, view.cursorLine, view.cursorColumn - kTextColumn,
                                  pasted.text, firstEditableLine());
  if (done.notInserted < charactersIn(pasted.text)) buffer.changed = true;
  const int rows = screenRows();
  view.cursorLine = done.line;
  view.cursorColumn = done.position + kTextColumn;
  if (view.cursorLine < view.topLine || view.cursorLine > view.topLine + rows - 3)
    view.topLine = std::max(1, view.cursorLine - rows + 3);
  view.cursorRow = view.cursorLine - view.topLine + 2;
  if (pasted.unknown > 0) run.screen().beep();
  if (pasted.replaced > 0 || done.notInserted > 0 || pasted.leftOut > 0) {
    paint();  // the text as it now stands, under the box
    showPasteReport(run, pasted.replaced, done.notInserted, pasted.leftOut);
    placeCursor();
  }
}

}  // namespace orvex
