// The undo history of one opening of the editor (Ctrl-Z undoes, Ctrl-Y redoes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "editor/edit_buffer.h"

namespace orvex {

class Editor;

// Where the window and the cursor stood: what undo and redo give back with the text.
struct ViewPlace {
  int topLine = 1;
  int cursorLine = 1;
  int cursorRow = 2;
  int cursorColumn = kTextColumn;
};

// What kind of change a step is. Typed characters on one line, one after another, make one
// step; the emptying of the buffer by an export also sets changedByExport.
enum class StepKind : uint8_t { Edit, Typing, Export };

// A step is the difference one change made: a region of whole lines (from line `first`, the
// `count` lines the buffer now holds there) and, within the region's text, only the
// characters between the part both versions share at the start and the part they share at
// the end. A typed character is thus kept as the one character, an Enter as one line end.
// Only the version the buffer does not hold is kept, so undoing a step swaps the two
// versions and redoing swaps them back.
//
// The history keeps a copy of the text as of the last recorded step (one buffer's worth, not
// one per step). A change is found by comparing the buffer with that copy when the change
// ends: the lines from the first that differs to the last that differs are the region. So any
// operation, however many lines it touches, becomes one step by being wrapped in begin/commit
// (or a ChangeScope); nested wraps make one step, the outermost.
class UndoHistory {
 public:
  // Starts afresh on the buffer as it is: no steps.
  void reset(const EditBuffer& buffer);

  // A change is about to be made; `place` is where the view stands before it. `headerEditable`
  // says whether lines 1 and 2 may be changed by the user now (the edit-lock is overridden).
  void begin(const ViewPlace& place, StepKind kind, bool headerEditable, bool changedByExport);
  // The change has been made; `place` is where the view stands after it. Records the
  // difference as a step (or adds it to the typing run it continues) and drops every step
  // that could have been redone. Records nothing when the text did not change.
  void commit(const EditBuffer& buffer, const ViewPlace& place);

  // Ends the current typing run: the next typed character starts a step of its own.
  void endTypingRun() { typingRunOpen_ = false; }

  // Undoes the latest step into the buffer; `place` comes in as where the view stands and goes
  // out as where the view is to go. A change no begin/commit announced is first recorded as
  // a step of its own (the history never skips a state). False, changing nothing, when there
  // is no step, or when the step would change line 1 or 2 while they are
  // locked although they were editable when the change was made.
  bool undo(EditBuffer& buffer, bool headerEditable, ViewPlace& place);
  // Redoes the latest undone step; the same refusals.
  bool redo(EditBuffer& buffer, bool headerEditable, ViewPlace& place);

  size_t undoSteps() const { return done_.size(); }
  size_t redoSteps() const { return undone_.size(); }
  // Bytes held: the steps and the copy of the text (heap and object sizes together).
  size_t memoryBytes() const;

 private:
  // Where the view stood, in the small numbers it needs (lines <= 464, rows <= 50).
  struct StoredPlace {
    int16_t topLine, cursorLine, cursorRow, cursorColumn;
  };
  struct Step {
    std::string middle;   // the other version's characters between the shared start and end
    int32_t same = 0;     // characters both versions share at the start of the region
    int32_t sameEnd = 0;  // ... and at its end (the region's lines each end in '\n')
    int16_t first = 1;
    int16_t count = 0;  // lines of the region the buffer holds now
    StoredPlace before{}, after{};
    StepKind kind = StepKind::Edit;
    bool headerEditable = false;
    bool changedByExportBefore = false;
  };

  // Swaps the step's version with the buffer's (and the copy's); false when the lock forbids.
  bool apply(Step& step, EditBuffer& buffer, bool headerEditable);
  // Records a difference between the buffer and the copy that no begin/commit announced.
  void recordOutsideChange(const EditBuffer& buffer, ViewPlace place);
  static void describe(Step& step, const std::string& other, const std::string& now);
  static std::string otherVersion(const Step& step, const std::string& now);
  static StoredPlace stored(const ViewPlace& place);
  static ViewPlace placeFrom(const StoredPlace& place);

  std::vector<std::string> text_;  // lines 1..n at index 0..n-1, as of the last step
  // A deque grows without the spare room a vector keeps, which is most of the history when
  // every step is one character.
  std::deque<Step> done_;
  std::deque<Step> undone_;
  int depth_ = 0;
  Step pending_;
  bool typingRunOpen_ = false;
};

// Wraps one editor operation so that it becomes one undo step: begins on construction (with
// the editor's view and lock), commits when it goes out of scope.
class ChangeScope {
 public:
  explicit ChangeScope(Editor& editor, StepKind kind = StepKind::Edit);
  ~ChangeScope();
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  Editor& editor_;
};

}  // namespace orvex
