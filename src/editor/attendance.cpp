#include "editor/attendance.h"

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"

namespace orvex {

std::string attendanceLine(const SettingsRecord& settings) {
  return "Absences: " + numberText(settings.absences) + "   Unauth'd Absences: " +
         numberText(settings.unauthorisedAbsences) + "   Lates: " + numberText(settings.lates);
}

void showAttendance(Editor& editor) {
  if (editor.documentKind != documentKind::kStudentNotes) return;
  Run& run = editor.run;
  editor.hideCursor();
  run.messageLines[1] = attendanceLine(run.settings);
  BoxGeometry box;
  showMessageBox(run, run.colours[0], run.colours[3], boxMode::kStays, box, run.settings.studentName);
  waitKey(run, false, mouseMode::kButtons);
  restoreScreen(run, 3);
  run.boxPending = false;
  editor.placeCursor();
}

}  // namespace orvex
