/*
 * PlanStore fills the editor's DocumentStore role for lesson plans and standalone documents, and
 * it picks its wording by run_.standaloneMode. The Editor overloads only forward to the EditBuffer
 * ones. A save clears run_.resultState, calls saveTextFile with session_, and rebuilds the lesson
 * index through afterSave only in host mode. quit leaves openAgain_ true when no save happened in
 * this visit, so the caller brings the pick list back.
 */
#include "storage/plan_store.h"

#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "storage/plan_file.h"
#include "storage/quit_dialog.h"
#include "storage/recovery_file.h"

namespace orvex {

namespace {
// How long exportNotice holds its box on screen before returning.
constexpr int kNoticeTicks = 36;
}  // namespace

std::string PlanStore::title() const {
  return (run_.standaloneMode ? "Text Editor: " : "Lesson Plan: ") + session_.planFileName;
}

void PlanStore::save(Editor& editor) { save(editor.buffer); }
bool PlanStore::quit(Editor& editor) { return quit(editor.buffer); }
void PlanStore::exportCommand(Editor&) { exportNotice(); }

// The header is empty, so the recovery file holds only the buffer's lines.
std::string PlanStore::keepUnsavedText(const EditBuffer& buffer) {
  return keepInRecoveryFile(run_, session_.planFileName, "", buffer);
}

void PlanStore::afterSave() {
  if (!run_.standaloneMode) rebuildLessonIndex(run_);
}

void PlanStore::save(EditBuffer& buffer) {
  run_.resultState = 0;  // a save starts the host's result word afresh
  if (saveTextFile(run_, buffer, session_)) afterSave();
}

bool PlanStore::quit(EditBuffer& buffer) {
  if (buffer.changed) {
    const std::string title = run_.standaloneMode ? "Quit Editor" : "Quit Lesson";
    // Only a failed save on Yes goes round again. Cancel and No leave at once, so a failed save
    // never closes the editor with the text lost.
    for (;;) {
      switch (askSaveChanges(run_, title, buffer.changedByExport)) {
        case Answer::Cancel:
          return false;
        case Answer::No:
          return true;
        case Answer::Yes:
          run_.resultState = 0;
          if (!saveTextFile(run_, buffer, session_)) continue;
          // The host reads the index after the run, so a save on the way out updates it too.
          afterSave();
          // This is read after saveTextFile, which was given session_, so it follows whatever that
          // save recorded about this visit.
          openAgain_ = !session_.savedThisVisit;
          return true;
      }
    }
  }
  // With an unchanged buffer, "Quit Lesson?" is asked only in host mode while nothing has been
  // saved in this visit. A standalone run, or a host run after a save, gets "Quit Editor?".
  const bool lessonNotSaved = !run_.standaloneMode && !session_.savedThisVisit;
  if (!askQuit(run_, lessonNotSaved ? "Quit Lesson?" : "Quit Editor?")) return false;
  openAgain_ = !session_.savedThisVisit;
  return true;
}

void PlanStore::exportNotice() {
  // notice lives until the function returns, so the box stays up through the whole wait.
  OpenBox notice = showMessageBox(
      run_,
      {run_.standaloneMode ? "Export N/A in Document Editor" : "Export N/A in Lesson Planner"},
      {run_.colours[Colour::Yellow], run_.colours[Colour::Black], ""});
  run_.clockService().waitTicks(kNoticeTicks);
}

}  // namespace orvex
