#include "storage/plan_store.h"

#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "storage/plan_file.h"
#include "storage/quit_dialog.h"
#include "storage/recovery_file.h"

namespace orvex {

namespace {
constexpr int kShowListAgain = 4;
constexpr int kNoticeTicks = 36;
}  // namespace

std::string PlanStore::title() const {
  return (run_.standaloneMode ? "Text Editor: " : "Lesson Plan: ") + session_.planFileName;
}

void PlanStore::save(Editor& editor) { save(editor.buffer); }
bool PlanStore::quit(Editor& editor) { return quit(editor.buffer); }
void PlanStore::exportCommand(Editor&) { exportNotice(); }

std::string PlanStore::keepUnsavedText(const EditBuffer& buffer) {
  return keepInRecoveryFile(run_, session_.planFileName, "", buffer);
}

void PlanStore::afterSave() {
  if (run_.resultState != 27 && !run_.standaloneMode) rebuildLessonIndex(run_);
}

void PlanStore::save(EditBuffer& buffer) {
  run_.resultState = 0;
  saveTextFile(run_, buffer, session_);
  afterSave();
}

bool PlanStore::quit(EditBuffer& buffer) {
  if (buffer.changed) {
    const std::string title = run_.standaloneMode ? "Quit Editor" : "Quit Lesson";
    for (;;) {
      switch (askSaveChanges(run_, title, buffer.changedByExport)) {
        case SaveAnswer::Cancel:
          return false;
        case SaveAnswer::No:
          return true;
        case SaveAnswer::Yes:
          run_.resultState = 0;
          saveTextFile(run_, buffer, session_);
          if (run_.resultState == 27) continue;
          // The host reads the index after the run, so a save on the way out updates it too.
          afterSave();
          if (!session_.savedThisVisit) run_.resultState = kShowListAgain;
          return true;
      }
    }
  }
  const bool lessonNotSaved = !run_.standaloneMode && !session_.savedThisVisit;
  if (!askQuit(run_, lessonNotSaved ? "Quit Lesson?" : "Quit Editor?")) return false;
  if (!session_.savedThisVisit) run_.resultState = kShowListAgain;
  return true;
}

void PlanStore::exportNotice() {
  run_.messageLines[1] =
      run_.standaloneMode ? "Export N/A in Document Editor" : "Export N/A in Lesson Planner";
  BoxGeometry geometry;
  showMessageBox(run_, run_.colours[14], run_.colours[0], boxMode::kStays, geometry, "");
  run_.clockService().waitTicks(kNoticeTicks);
  restoreScreen(run_, 3);
  run_.boxPending = false;
}

}  // namespace orvex
