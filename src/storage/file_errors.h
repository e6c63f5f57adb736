// The one way a file error is reported: an alert with the message lines, answered by a key.
#pragma once

#include <string>
#include <vector>

#include "state/run.h"

namespace orvex {

constexpr int kNoHandle = -1;

// What the user answered to a file error: Esc gives up, any other key asks to try again.
enum class FileErrorAnswer { Retry, GiveUp };

// Closes openHandle when it is a handle (its error is ignored: files are closed before an
// error is shown), shows exactly the lines given in the alert box (yellow on red, no title)
// and returns the answer. An operation that can be retried starts again from its first step.
FileErrorAnswer showFileError(Run& run, const std::vector<std::string>& lines,
                              int openHandle = kNoHandle);

}  // namespace orvex
