// The program's outermost control: the usage text, the start-up of a run (settings, colours,
// screen store, start screen), the editor loop, and the end of the run in either launch mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor/editor.h"
#include "state/run.h"

namespace orvex {

struct RunOptions {
  // Opens the editor once: may change notesAction, documentKind and resultState; says whether
  // the editor is to be opened again. Without one, runEditor.
  std::function<EditorEnd(Run&, int16_t& notesAction, int16_t& documentKind)> openEditor;
  // Writes one line and a line end to the console (usage text, refusal). Without one the
  // lines are printed on the screen at the cursor.
  std::function<void(const std::string& line)> consoleLine;
  // Takes over the terminal for the program's screen; called once, after the settings are in
  // and before anything is drawn, never when the run ends before that (usage text, refusal,
  // an unusable parameter file), so the host's screen stays untouched then.
  std::function<void(Run&)> startDisplay;
  // Ends the process with exit status 0 when the run has to stop in the middle
  // (Run::endProgram); must not return. Without one, std::exit(0).
  std::function<void()> endProcess;
  // The display shows no colours (NO_COLOR is set); standalone mode only.
  bool monochromeDisplay = false;
  // The display starts empty rather than with the screen the host left on it (a terminal
  // gives a new process a screen of its own): in host mode the frame of the start screen is
  // drawn first, so that the editor's repairs of the host's frame have a frame to repair.
  bool emptyDisplayAtStart = false;
};

// Runs the program for a normalised command line (see command_line.h). The exit status: 0,
// or 1 when the host's result word could not be written (run.exitNotices says why). A
// SessionEnded from the keyboard passes through, after the host got its "cancelled" (27).
int runProgram(Run& run, const std::string& commandLine, const RunOptions& options);

// Whether a run started by the host can work with the settings it was given: 25, 43 or 50
// rows, a start screen slot of 1-5, a sharing mode of 0-4, and (unless notesAction asks for
// both notes kinds) a documentKind of 1-4.
bool hostSettingsUsable(const SettingsRecord& settings);

// The tidy-up at the end of a run on its own (and of any run ended in the middle): white on
// black, cleared screen, the keyboard rate given back, waiting keys discarded, start drive and
// folder made current again.
void tidyUpStandaloneEnd(Run& run);

}  // namespace orvex
