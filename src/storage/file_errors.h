// The one way a file error is reported: an alert with the message lines, answered by a key.
#pragma once

#include "state/run.h"

namespace orvex {

constexpr int kNoHandle = -1;

// The caller has filled run.messageLines from line 1. Closes openHandle when it is a handle
// (its error is ignored: files are closed before an error is shown), shows the lines in the
// alert box (yellow on red, no title) and leaves the key that closed it in run.resultState.
// The caller then gives up when that key is Esc (27), or repeats its operation from the
// start; every such operation begins by testing resultState.
void showFileError(Run& run, int openHandle = kNoHandle);

// Fills the message lines with lines (from line 1) and reports them as showFileError does.
void showFileError(Run& run, std::initializer_list<std::string> lines, int openHandle = kNoHandle);

}  // namespace orvex
