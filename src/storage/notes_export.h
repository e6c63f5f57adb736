// Export of notes: the marked block or the whole entry appended as plain text to the class's
// export file (Alt-E). The host's export of every entry, which also reads and removes the
// entries, is exportAllNotes in notes_store.h.
#pragma once

#include <string>

#include "editor/editor.h"
#include "storage/notes_file.h"

namespace orvex {

// Appends lines first..last of buffer to fileName in the data folder, then a line of 66
// asterisks and an empty line. Retries after each error box until it succeeds or the user
// answers Esc; "Not enough room to export data." gives up at once. True on success.
bool exportLines(Run& run, const EditBuffer& buffer, int first, int last, const std::string& fileName);

// Alt-E on a notes entry: the box, F for another file name, the export, and afterwards
// either the block unmarked or (whole entry) the buffer emptied down to a fresh header.
void exportNotesCommand(Editor& editor, NotesSession& session);

}  // namespace orvex
