/*
 * Records undo steps by comparing the buffer, when a change ends, with a copy of the text as of
 * the last step, and keeps for each step only the characters that differ. begin and commit nest
 * through a depth count, so only the outermost pair records anything; ChangeScope ties that pair
 * to a C++ scope. Undo and redo move steps between the two deques, and apply swaps the stored
 * version with the buffer's and updates the copy the same way. Before either, any change made
 * without begin/commit is recorded as a step of its own.
 */
#include "editor/undo.h"

#include <algorithm>
#include <iterator>

#include "editor/editor.h"

namespace orvex {

namespace {

// Heap bytes behind one string (nothing while it fits in the string object itself).
size_t heapBytes(const std::string& s) {
  // A default string's capacity is what fits inside the object, so only larger capacities count,
  // plus one for the terminator.
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

ViewPlace placeOf(const EditView& view) {
  return {view.topLine, view.cursorLine, view.cursorRow, view.cursorColumn};
}

// The lines as one text, each line followed by '\n' (no line holds one), so that no lines
// and one empty line differ.
template <typename Iterator>
std::string joined(Iterator begin, Iterator end) {
  std::string text;
  // For example the lines "ab" and "" give "ab\n\n", while an empty range gives "".
  for (auto it = begin; it != end; ++it) (text += *it) += '\n';
  return text;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  // Text in the joined form ends each line with '\n', so "ab\n\n" splits back into "ab" and "",
  // with no extra line after the last '\n'.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

void UndoHistory::reset(const EditBuffer& buffer) {
  text_.assign(buffer.lines.begin() + 1, buffer.lines.begin() + 1 + buffer.lastLine);
  // Swapping with empty deques releases their memory, which clear would not have to.
  std::deque<Step>().swap(done_);
  std::deque<Step>().swap(undone_);
  depth_ = 0;
  typingRunOpen_ = false;
}

void UndoHistory::begin(const ViewPlace& place, StepKind kind, bool headerEditable,
                        bool changedByExport) {
  // Only the outermost begin takes the place and kind; nested calls just deepen.
  if (depth_++ > 0) return;
  pending_ = Step{};
  pending_.before = stored(place);
  pending_.kind = kind;
  pending_.headerEditable = headerEditable;
  pending_.changedByExportBefore = changedByExport;
}

// Keeps of `other` only what differs from `now`: the shared start and end are counted.
void UndoHistory::describe(Step& step, const std::string& other, const std::string& now) {
  const size_t shorter = std::min(other.size(), now.size());
  size_t same = 0;
  while (same < shorter && other[same] == now[same]) ++same;
  size_t sameEnd = 0;
  while (sameEnd < shorter - same && other[other.size() - 1 - sameEnd] == now[now.size() - 1 - sameEnd])
    ++sameEnd;
  step.same = static_cast<int32_t>(same);
  step.sameEnd = static_cast<int32_t>(sameEnd);
  step.middle.assign(other, same, other.size() - same - sameEnd);
  step.middle.shrink_to_fit();
}

// The other version of the step's region, given the region's text as the buffer holds it.
std::string UndoHistory::otherVersion(const Step& step, const std::string& now) {
  // Continuing that example, now "abc\n" gives "ab" + "" + "\n", the line as it was.
  return now.substr(0, static_cast<size_t>(step.same)) + step.middle +
         now.substr(now.size() - static_cast<size_t>(step.sameEnd));
}

void UndoHistory::commit(const EditBuffer& buffer, const ViewPlace& place) {
  // A commit with no open begin is ignored, and inner commits only close their level.
  if (depth_ == 0 || --depth_ > 0) return;
  // The changed lines: everything between the longest common start and the longest common
  // end of the old and the new text.
  const int oldCount = static_cast<int>(text_.size());
  const int newCount = buffer.lastLine;
  int same = 0;
  while (same < oldCount && same < newCount && text_[same] == buffer.line(same + 1)) ++same;
  int sameEnd = 0;
  while (sameEnd < oldCount - same && sameEnd < newCount - same &&
         text_[oldCount - 1 - sameEnd] == buffer.line(newCount - sameEnd))
    ++sameEnd;
  const int removed = oldCount - same - sameEnd;
  const int added = newCount - same - sameEnd;
  // Nothing changed: no step is made, pending_ is dropped and the typing run stays as it was.
  if (removed == 0 && added == 0) return;

  Step step = std::move(pending_);
  step.first = static_cast<int16_t>(same + 1);
  step.count = static_cast<int16_t>(added);
  step.after = stored(place);
  const auto oldBegin = text_.begin() + same;
  const std::string oldText = joined(oldBegin, oldBegin + removed);
  const auto newBegin = buffer.lines.begin() + step.first;
  const std::string newText = joined(newBegin, newBegin + added);
  // The copy is brought level with the buffer, so the next commit compares against this state.
  text_.erase(oldBegin, oldBegin + removed);
  text_.insert(text_.begin() + same, newBegin, newBegin + added);
  // Any new step makes the undone steps unreachable, so redo is cleared.
  undone_.clear();

  // A typed character that continues the run on the same line joins the run's step, which
  // then goes from the line before the run to the line now.
  if (step.kind == StepKind::Typing && typingRunOpen_ && !done_.empty()) {
    Step& run = done_.back();
    if (run.kind == StepKind::Typing && run.first == step.first && run.count == 1 && removed == 1 &&
        added == 1 && run.after.cursorLine == step.before.cursorLine &&
        run.after.cursorColumn == step.before.cursorColumn) {
      // otherVersion rebuilds the line as it stood before the run began, and describing it against
      // the new line makes one step for the whole run: before "ab", run "abc", now "abcd" stores
      // the difference between "ab\n" and "abcd\n".
      describe(run, otherVersion(run, oldText), newText);
      run.after = step.after;
      return;
    }
  }
  describe(step, oldText, newText);
  // Only a Typing step opens a run; any other step closes it.
  typingRunOpen_ = step.kind == StepKind::Typing;
  done_.push_back(std::move(step));
}

void UndoHistory::recordOutsideChange(const EditBuffer& buffer, ViewPlace place) {
  // Inside an open begin the pending commit will find the change, so nothing is recorded here.
  if (depth_ > 0) return;
  begin(place, StepKind::Edit, false, buffer.changedByExport);
  commit(buffer, place);
}

bool UndoHistory::apply(Step& step, EditBuffer& buffer, bool headerEditable) {
  if (step.first <= 2 && step.headerEditable && !headerEditable) return false;
  // The step's region must still lie within the buffer.
  if (step.first + step.count - 1 > buffer.lastLine) return false;
  const auto at = buffer.lines.begin() + step.first;
  const std::string now = joined(at, at + step.count);
  // Shared parts longer than the region's text mean the buffer no longer matches the step, so it
  // is refused unchanged.
  if (static_cast<size_t>(step.same) + static_cast<size_t>(step.sameEnd) > now.size()) return false;
  std::vector<std::string> other = splitLines(otherVersion(step, now));
  const int otherCount = static_cast<int>(other.size());
  const int newLast = buffer.lastLine - step.count + otherCount;
  if (newLast > buffer.maxLines) return false;

  // The slots above lastLine are all empty, so the line array keeps its size by giving or
  // taking empty slots at its end.
  const size_t slots = buffer.lines.size();
  buffer.lines.erase(at, at + step.count);
  buffer.lines.insert(buffer.lines.begin() + step.first, other.begin(), other.end());
  buffer.lines.resize(slots);
  buffer.lastLine = newLast;

  const auto textAt = text_.begin() + (step.first - 1);
  text_.erase(textAt, textAt + step.count);
  text_.insert(text_.begin() + (step.first - 1), std::make_move_iterator(other.begin()),
               std::make_move_iterator(other.end()));
  // The version just replaced becomes the stored middle, so applying the step again swaps back;
  // same and sameEnd still hold, as both versions share those parts.
  step.middle = now.substr(static_cast<size_t>(step.same),
                           now.size() - static_cast<size_t>(step.same + step.sameEnd));
  step.middle.shrink_to_fit();
  step.count = static_cast<int16_t>(otherCount);
  return true;
}

bool UndoHistory::undo(EditBuffer& buffer, bool headerEditable, ViewPlace& place) {
  // A change made without begin/commit becomes the latest step, so this undo takes it back first.
  recordOutsideChange(buffer, place);
  // A character typed after an undo or redo never joins an earlier run.
  typingRunOpen_ = false;
  if (done_.empty() || !apply(done_.back(), buffer, headerEditable)) return false;
  Step& step = done_.back();
  place = placeFrom(step.before);
  // Undoing an export gives back the flag as it was before the export.
  if (step.kind == StepKind::Export) buffer.changedByExport = step.changedByExportBefore;
  undone_.push_back(std::move(step));
  done_.pop_back();
  return true;
}

bool UndoHistory::redo(EditBuffer& buffer, bool headerEditable, ViewPlace& place) {
  recordOutsideChange(buffer, place);
  typingRunOpen_ = false;
  if (undone_.empty() || !apply(undone_.back(), buffer, headerEditable)) return false;
  Step& step = undone_.back();
  place = placeFrom(step.after);
  // Redoing an export sets the flag again.
  if (step.kind == StepKind::Export) buffer.changedByExport = true;
  done_.push_back(std::move(step));
  undone_.pop_back();
  return true;
}

size_t UndoHistory::memoryBytes() const {
  // Counts the vector's slot objects as well as its strings' heap storage.
  size_t total = sizeof(*this) + text_.capacity() * sizeof(std::string);
  for (const auto& line : text_) total += heapBytes(line);
  for (const auto* steps : {&done_, &undone_}) {
    total += steps->size() * sizeof(Step);
    for (const Step& s : *steps) total += heapBytes(s.middle);
  }
  return total;
}

UndoHistory::StoredPlace UndoHistory::stored(const ViewPlace& p) {
  return {static_cast<int16_t>(p.topLine), static_cast<int16_t>(p.cursorLine),
          static_cast<int16_t>(p.cursorRow), static_cast<int16_t>(p.cursorColumn)};
}

ViewPlace UndoHistory::placeFrom(const StoredPlace& p) {
  return {p.topLine, p.cursorLine, p.cursorRow, p.cursorColumn};
}

ChangeScope::ChangeScope(Editor& editor, StepKind kind) : editor_(editor) {
  editor.history.begin(placeOf(editor.view), kind, editor.firstEditableLine() == 1,
                       editor.buffer.changedByExport);
}

// The place taken here is where the view stands after the operation, stored as the step's after
// place.
ChangeScope::~ChangeScope() { editor_.history.commit(editor_.buffer, placeOf(editor_.view)); }

}  // namespace orvex
