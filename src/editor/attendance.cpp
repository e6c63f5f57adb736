/*
 * Builds the attendance summary from the run's settings and shows it in a box titled with the
 * student's name until a key is pressed.
 */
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
  {
    OpenBox box = showMessageBox(
        run, {attendanceLine(run.settings)},
        {run.colours[Colour::Black], run.colours[Colour::Cyan], run.settings.studentName});
    // The key is discarded; leaving the braces closes the box before the cursor is placed again.
    waitKey(run, false, MouseMode::Buttons);
  }
  editor.placeCursor();
}

}  // namespace orvex
