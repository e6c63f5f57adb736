// F1: the online manual, MANUAL.EXE in startFolder, run as a child program that opens at the
// topic of the document being edited.
#pragma once

#include <string>

#include "state/run.h"

namespace orvex {

namespace manualTopic {
constexpr int kNotes = 34;      // Right, Right, Down x5, Enter
constexpr int kDocuments = 35;  // Up x7, Enter (lesson plans and documents)
}  // namespace manualTopic

// The keys typed into the manual to reach a topic (pushed-key text: 0x00 s = extended key s).
std::string manualTopicKeys(int topic);

// startFolder + "\" (when missing) + "MANUAL.EXE".
std::string manualPath(const Run& run);

// Runs the manual at the topic with the editor's screen kept in slot 5 and put back
// afterwards, keys left over discarded, and the current folder made current again. When the
// manual is missing or cannot be started the user is told and the editor goes on. Returns
// false only when the folder that was current cannot be reached again after five tries: the
// program is then to end (run.endProgram is called when it is set).
bool openManual(Run& run, int topic);

}  // namespace orvex
