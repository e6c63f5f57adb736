// Alt-X on student notes: the student's attendance figures handed over by the host.
#pragma once

#include "editor/editor.h"

namespace orvex {

// The one line the box shows: "Absences: 3   Unauth'd Absences: 1   Lates: 0".
std::string attendanceLine(const SettingsRecord& settings);

// Shows the figures in a box titled with the student's name until a key is pressed; the
// key is not handled by the editor. Does nothing unless the editor shows student notes.
void showAttendance(Editor& editor);

}  // namespace orvex
