// One opening of the editor: name the printer, set the edit-lock, open the document, run the
// editor on it and close it again.
#include "startup/run_editor.h"

#include <memory>

#include "dialogs/message_box.h"
#include "editor/attendance.h"
#include "editor/editor.h"
#include "output/editor_commands.h"
#include "output/printer_setup.h"
#include "storage/notes_store.h"
#include "storage/plan_opening.h"
#include "storage/plan_store.h"

namespace orvex {

namespace {

// Opens a notes entry (document kinds 1-3) into the editor, setting editor.store; false when
// the editor is to close (opening given up, or all notes exported with notesAction -1).
bool openNotes(Run& run, Editor& editor, int16_t& notesAction) {
  auto store = std::make_unique<NotesStore>(run, makeNotesSession(run.settings, editor.documentKind, notesAction));
  if (!openNotesEntry(editor, store->session())) return false;
  editor.store = std::move(store);
  return true;
}

// The lesson planner or document editor: the pick list, then the chosen or new file.
bool openPlan(Run& run, Editor& editor) {
  editor.buffer.setPages(kPlanPages);
  PlanSession session;
  if (!openPlanForEditing(run, editor.buffer, session)) return false;
  editor.store = std::make_unique<PlanStore>(run, std::move(session));
  return true;
}

// The commands that live outside the editor (printing, print to file, the dialer, the online
// manual, the attendance box) are filled in here by their owners; an empty one does nothing.
void fillOutsideCommands(Editor& editor) {
  installOutputCommands(editor.commands);
  if (editor.documentKind == documentKind::kStudentNotes) editor.commands.attendance = showAttendance;
}

}  // namespace

EditorEnd runEditor(Run& run, int16_t& notesAction, int16_t& documentKind) {
  namePrinter(run);
  if (!run.standaloneMode) run.editLockOverride = false;
  Editor editor(run, documentKind);
  run.resultState = 0;

  bool opened = documentKind == documentKind::kLessonPlan ? openPlan(run, editor)
                                                          : openNotes(run, editor, notesAction);
  if (!opened) return EditorEnd::Closed;
  fillOutsideCommands(editor);

  editor.startScreen(0);
  try {
    editor.runKeyLoop();
  } catch (const SessionEnded&) {
    // The session ends here, wherever the editor stood (in a dialog too): text not yet
    // saved goes to a recovery file, and the user learns where once the terminal is back.
    if (editor.buffer.changed && editor.store) {
      std::string notice = editor.store->keepUnsavedText(editor.buffer);
      if (!notice.empty()) run.exitNotices.push_back(notice);
    }
    throw;
  }
  editor.closeScreen();
  return editor.store->openAgain() ? EditorEnd::OpenAgain : EditorEnd::Closed;
}

}  // namespace orvex
