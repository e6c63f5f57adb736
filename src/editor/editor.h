// One opening of the editor: the buffer, the view, and the document behind them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/edit_buffer.h"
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
};

// Commands that live outside the editor (printing, the dialer, the manual, attendance).
// Whoever opens the editor fills them; an empty one makes its key do nothing.
struct EditorCommands {
  std::function<void(Editor&)> print;        // Alt-P
  std::function<void(Editor&)> printToFile;  // Alt-F
  std::function<void(Editor&)> dial;         // Alt-K
  std::function<void(Editor&)> manual;       // F1
  std::function<void(Editor&)> attendance;   // Alt-X
};

class Editor {
 public:
  Editor(Run& run, int documentKind);

  Run& run;
  int documentKind;
  EditBuffer buffer;
  EditView view;
  std::unique_ptr<DocumentStore> store;
  EditorCommands commands;

  // First line the cursor may reach: 3 while the edit-lock is on, 1 while overridden.
  int firstEditableLine() const;

  // Draws the editor screen and places the initial view (cursor line as the opening gave).
  void startScreen(int initialCursorLine);
  // Runs the key loop until the store's quit dialog closes the editor.
  void runKeyLoop();
  // Puts back the screen, toggles and cursor found when the editor opened.
  void closeScreen();

  // Redraws the whole text window (after a dialog changed the buffer).
  void redrawText();
};

// Opens the editor once for documentKind (1-3 notes, 4 lesson plan or document). Clears
// run.resultState when it opens; may change notesAction, documentKind and resultState.
// It ties storage, editor and output together, so it lives in src/startup/run_editor.cpp.
void runEditor(Run& run, int16_t& notesAction, int16_t& documentKind);

}  // namespace orvex
