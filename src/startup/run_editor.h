// One opening of the editor, from the document's opening to its closing. It ties storage,
// editor and output together, so it lives here in startup.
#pragma once

#include <cstdint>

#include "editor/editor.h"
#include "state/run.h"

namespace orvex {

// Opens the editor once for documentKind (1-3 notes, 4 lesson plan or document). Clears
// run.resultState when it opens; may change notesAction, documentKind and resultState.
EditorEnd runEditor(Run& run, int16_t& notesAction, int16_t& documentKind);

}  // namespace orvex
