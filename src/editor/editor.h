// One opening of the editor: the buffer, the view, and the document behind them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/key_wait.h"
#include "editor/edit_buffer.h"
#include "editor/window_painter.h"
#include "editor/undo.h"
#include "state/run.h"

namespace orvex {

class Editor;

// What the editor needs from the storage behind the document it shows (a notes entry, or a
// lesson plan / document). The editor's key loop calls these for its commands.
class DocumentStore {
 public:
  virtual ~DocumentStore() = default;
  // The title shown centred on row 1 (e.g. "Lesson Plan: CLASS.001").
  virtual std::string title() const = 0;
  // The save command (Alt-S, Ctrl-F3).
  virtual void save(Editor& editor) = 0;
  // The quit dialog (Alt-Q, Esc without a block): true when the editor is to close.
  virtual bool quit(Editor& editor) = 0;
  // Alt-E.
  virtual void exportCommand(Editor& editor) = 0;
  // After the quit dialog closed the editor: whether it is to be opened again.
  virtual bool openAgain() const { return false; }
  // The session ends without a save (a signal, the terminal gone): keeps the buffer's text
  // beside the document in a recovery file and returns the line for standard error saying
  // where it went or why it could not be kept. Without a document on disk, nothing ("").
  virtual std::string keepUnsavedText(const EditBuffer& /*buffer*/) { return ""; }
};

// Commands that live outside the editor (printing, the dialer, the manual, attendance).
// Whoever opens the editor fills them; an empty one makes its key do nothing.
struct EditorCommands {
  std::function<void(Editor&)> print;        // Alt-P
  std::function<void(Editor&)> printToFile;  // Alt-F
  std::function<void(Editor&)> dial;         // Alt-K
  std::function<void(Editor&)> manual;       // F1
  std::function<void(Editor&)> attendance;   // Alt-X (student notes only)
};

// The editor screen (rows and columns 1-based, screenRows = the screen's row count):
//   row 1: title bar (rule, title, " Max Pages: n ", clock);
//   rows 2 .. screenRows - 1: the text window; a line shows at columns 7-72, page marks in
//     columns 4-6 and 73;
//   row screenRows: the command bar with the status field at columns 72-77.
// The window row of buffer line L is L - topLine + 2.
//
// The commands change the buffer and the view only; what the screen shows follows from them
// in paint(), which the key loop calls before it waits for each key.
class Editor {
 public:
  Editor(Run& run, int documentKind);

  Run& run;
  int documentKind;
  EditBuffer buffer;
  EditView view;
  std::unique_ptr<DocumentStore> store;
  EditorCommands commands;
  // The text Ctrl-F or Ctrl-R searched for last; F3 searches for it again.
  std::string lastSearch;
  // Every change to the text during this opening, for Ctrl-Z and Ctrl-Y. An operation that
  // changes the text wraps itself in a ChangeScope to become one step.
  UndoHistory history;

  // First line the cursor may reach: 3 while the edit-lock is on, 1 while overridden.
  int firstEditableLine() const;

  // Draws the editor screen and shows the initial view. initialCursorLine 0 (or anything
  // outside 1..lastLine) gives the usual placement: the end of the last line, or for a new
  // lesson plan (documentKind 4 and 21 lines) line 4 at column 13. Another line number puts
  // the cursor at the end of that line (not above firstEditableLine).
  void startScreen(int initialCursorLine);
  // Runs the key loop until the store's quit dialog closes the editor.
  void runKeyLoop();
  // Puts back the screen, toggles and cursor found when the editor opened.
  void closeScreen();

  // Brings the screen in line with the buffer and the view: the text window (see
  // WindowPainter), the status field (cursor line, a comma and the column) and the cursor.
  void paint();

  // Keeps the cursor on a line that exists and shows the window again (after a dialog
  // changed the buffer).
  void redrawText();

  // --- For the commands around the editor (export, printing) ---
  // These bring the window up to date at once, since a dialog may follow.

  // Shows the initial view again (after the buffer was rebuilt).
  void showInitialView();
  // Unmarks the block and shows the window in the text colours.
  void unmarkBlock();
  // Shows the cursor at the cursor position with the shape of the current mode.
  void placeCursor();
  void hideCursor();

  // Handles one key as the key loop does (after the Esc rule). True when the editor is to
  // close. Exposed for the help box and for tests.
  bool handleKey(const Key& key);
  // A bracketed paste: its text inserted at the cursor as one operation (see insertText),
  // then one box when characters were replaced, left out or did not fit.
  void paste(const PastedText& pasted);

  // Screen row count and the attributes the editor draws in.
  int screenRows() const;
  uint8_t textAttribute() const;
  uint8_t blockAttribute() const;

 private:
  // editor_screen.cpp
  void drawTitleRow(const std::string& title, bool withPages);
  void paintWindow();
  void showStatus();
  // The initial view (see startScreen), in the view only.
  void placeInitialView(int cursorLine);
  void resetView();
  void takeToggleSnapshot();
  int lineLength() const;
  int lastWindowRow() const { return screenRows() - 1; }

  // editing_commands.cpp
  void moveUp(bool shifted, bool altKey);
  void moveDown(bool shifted, bool altKey);
  void pageUp();
  void pageDown();
  void documentTop();
  void documentEnd();
  void moveLeft(bool shifted);
  void moveRight(bool shifted);
  void deleteUnderCursor();
  void deleteToEndOfLine();
  void backspace();
  void tab();
  void enter();
  void typeCharacter(uint8_t ch);
  void applyColumnRule();

  // blocks.cpp
  void extendBlock();
  void shrinkBlock();
  void clearBlock();  // unmarks in the buffer only
  void deleteBlock();

  // command_bar.cpp
  void drawCommandBar();
  std::optional<Key> showHelp();

  // edit_lock.cpp
  void toggleEditLock();

  // undo_keys.cpp
  void undoChange();
  void redoChange();
  void showChangedPlace(const ViewPlace& place);

  bool handleExtendedKey(int code, bool shifted);

  Toggles savedToggles_{};
  bool toggleSnapshotTaken_ = false;
  WindowPainter painter_;
};

// The opening additions of a notes entry, after its header lines and stored text are in the
// buffer: two empty lines and, for student notes when room is left, a date stamp (todayDate,
// three blanks and the clock text) followed by two more empty lines. `changed` stays as it
// was.
void makeOpeningAdditions(Editor& editor);

// How one opening of the editor ended: for good, or to be opened again (the lesson planner or
// document editor shows its pick list afresh).
enum class EditorEnd { Closed, OpenAgain };

}  // namespace orvex
