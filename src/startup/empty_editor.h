// A stand-in for the editor while it is being built: shows the editor's empty screen and
// returns on Esc with resultState 27. main hands it to the run loop in place of runEditor.
#pragma once

#include <cstdint>

#include "state/run.h"

namespace orvex {

void runEmptyEditor(Run& run, int16_t& notesAction, int16_t& documentKind);

}  // namespace orvex
