// Opening the lesson planner or document editor: the pick list of files, beginning a new
// file, deleting one, and reading the chosen file into the edit buffer.
#pragma once

#include "editor/edit_buffer.h"
#include "state/run.h"
#include "storage/lesson_plans.h"

namespace orvex {

// Runs the opening on the screen saved in slot startScreenSlot. True when the buffer holds
// the document to edit (session.planFileName names it); false when the editor is to close
// (Esc in the list, a file that cannot be read); the screen is then the saved one again.
bool openPlanForEditing(Run& run, EditBuffer& buffer, PlanSession& session);

}  // namespace orvex
