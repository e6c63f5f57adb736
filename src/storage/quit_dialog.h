// The questions of the quit dialog, shared by every kind of document.
#pragma once

#include <string>

#include "dialogs/message_box.h"
#include "state/run.h"

namespace orvex {

// "Changes have been made to this file." (or "due to EXPORT.") and "Do you want to save
// these changes?  Yes  No" in a box titled title ("Quit Notes", "Quit Lesson", "Quit
// Editor"); the answer starts on Yes. Esc gives Cancel.
Answer askSaveChanges(Run& run, const std::string& title, bool changedByExport);

// question ("Quit Editor?", "Quit Lesson?") with "  Yes  No " in a box titled "Select"; the
// answer starts on No. True only for a confirmed Yes.
bool askQuit(Run& run, const std::string& question);

}  // namespace orvex
