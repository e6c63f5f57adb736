// The editor's output commands (Alt-P print, Alt-F print to file, Alt-K dial, F1 manual),
// for whoever opens the editor to put into Editor::commands.
#pragma once

#include "editor/editor.h"

namespace orvex {

// Alt-P: the near-letter-quality question (when the printer has such a code), the ready box,
// the printout of the marked block or the whole document, then the block unmarked.
void printCommand(Editor& editor);
// Alt-F: choosePrintDestination; the host's result word is 0 after it.
void printToFileCommand(Editor& editor);
// Alt-K: autoDial with the number at the cursor.
void dialCommand(Editor& editor);
// F1: the online manual at topic 34 for notes, 35 for lesson plans and documents.
void manualCommand(Editor& editor);

// Sets print, printToFile, dial and manual (the others are left as they are).
void installOutputCommands(EditorCommands& commands);

}  // namespace orvex
