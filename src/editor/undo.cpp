#include "editor/undo.h"

#include <algorithm>
#include <iterator>

#include "editor/editor.h"

namespace orvex {

namespace {

// Heap bytes behind one string (nothing while it fits in the string object itself).
size_t heapBytes(const std::string& s) {
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

size_t bytesOf(const std::vector<std::string>& lines) {
  size_t total = lines.capacity() * sizeof(std::string);
  for (const auto& l : lines) total += heapBytes(l);
  return total;
}

ViewPlace placeOf(const EditView& view) {
  return {view.topLine, view.cursorLine, view.cursorRow, view.cursorColumn};
}

}  // namespace

void UndoHistory::reset(const EditBuffer& buffer) {
  text_.assign(buffer.lines.begin() + 1, buffer.lines.begin() + 1 + buffer.lastLine);
  done_.clear();
  undone_.clear();
  depth_ = 0;
  typingRunOpen_ = false;
}

void UndoHistory::begin(const ViewPlace& place, StepKind kind, bool headerEditable,
                        bool changedByExport) {
  if (depth_++ > 0) return;
  pending_ = Step{};
  pending_.before = place;
  pending_.kind = kind;
  pending_.headerEditable = headerEditable;
  pending_.changedByExportBefore = changedByExport;
}

void UndoHistory::commit(const EditBuffer& buffer, const ViewPlace& place) {
  if (depth_ == 0 || --depth_ > 0) return;
  // The changed region: everything between the longest common start and the longest common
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
  if (removed == 0 && added == 0) return;

  Step step = std::move(pending_);
  step.first = same + 1;
  step.count = added;
  step.after = place;
  const auto oldBegin = text_.begin() + same;
  step.lines.assign(std::make_move_iterator(oldBegin), std::make_move_iterator(oldBegin + removed));
  text_.erase(oldBegin, oldBegin + removed);
  text_.insert(text_.begin() + same, buffer.lines.begin() + step.first,
               buffer.lines.begin() + step.first + added);
  undone_.clear();

  // A typed character that continues the run on the same line joins the run's step: that step
  // already holds the line as it was before the run.
  if (step.kind == StepKind::Typing && typingRunOpen_ && !done_.empty()) {
    Step& run = done_.back();
    if (run.kind == StepKind::Typing && run.first == step.first && run.count == 1 &&
        run.lines.size() == 1 && step.count == 1 && step.lines.size() == 1 &&
        run.after.cursorLine == step.before.cursorLine &&
        run.after.cursorColumn == step.before.cursorColumn) {
      run.after = step.after;
      return;
    }
  }
  typingRunOpen_ = step.kind == StepKind::Typing;
  done_.push_back(std::move(step));
}

void UndoHistory::recordOutsideChange(const EditBuffer& buffer, ViewPlace place) {
  if (depth_ > 0) return;
  begin(place, StepKind::Edit, false, buffer.changedByExport);
  commit(buffer, place);
}

bool UndoHistory::apply(Step& step, EditBuffer& buffer, bool headerEditable) {
  if (step.first <= 2 && step.headerEditable && !headerEditable) return false;
  const int newLast = buffer.lastLine - step.count + static_cast<int>(step.lines.size());
  if (step.first + step.count - 1 > buffer.lastLine || newLast > buffer.maxLines) return false;

  const size_t slots = buffer.lines.size();
  const auto at = buffer.lines.begin() + step.first;
  std::vector<std::string> taken(std::make_move_iterator(at), std::make_move_iterator(at + step.count));
  buffer.lines.erase(at, at + step.count);
  buffer.lines.insert(buffer.lines.begin() + step.first, step.lines.begin(), step.lines.end());
  // The slots above lastLine are all empty, so the line array keeps its size by giving or
  // taking empty slots at its end.
  buffer.lines.resize(slots);
  buffer.lastLine = newLast;

  const auto textAt = text_.begin() + (step.first - 1);
  text_.erase(textAt, textAt + step.count);
  text_.insert(text_.begin() + (step.first - 1), std::make_move_iterator(step.lines.begin()),
               std::make_move_iterator(step.lines.end()));
  step.count = static_cast<int>(step.lines.size());
  step.lines = std::move(taken);
  return true;
}

bool UndoHistory::undo(EditBuffer& buffer, bool headerEditable, ViewPlace& place) {
  recordOutsideChange(buffer, place);
  typingRunOpen_ = false;
  if (done_.empty() || !apply(done_.back(), buffer, headerEditable)) return false;
  Step& step = done_.back();
  place = step.before;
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
  place = step.after;
  if (step.kind == StepKind::Export) buffer.changedByExport = true;
  done_.push_back(std::move(step));
  undone_.pop_back();
  return true;
}

size_t UndoHistory::memoryBytes() const {
  size_t total = sizeof(*this) + bytesOf(text_);
  for (const auto* steps : {&done_, &undone_}) {
    total += steps->capacity() * sizeof(Step);
    for (const Step& s : *steps) total += bytesOf(s.lines);
  }
  return total;
}

ChangeScope::ChangeScope(Editor& editor, StepKind kind) : editor_(editor) {
  editor.history.begin(placeOf(editor.view), kind, editor.firstEditableLine() == 1,
                       editor.buffer.changedByExport);
}

ChangeScope::~ChangeScope() { editor_.history.commit(editor_.buffer, placeOf(editor_.view)); }

}  // namespace orvex
