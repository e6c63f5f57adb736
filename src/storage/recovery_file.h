// Recovery files: the unsaved text of a document or notes entry, kept beside it when the
// session ends without a save (a hang-up, termination, interrupt or quit signal, or the
// terminal going away). The file is "<name>.SAV", or when that name is taken the first free
// one of "<name>.2.SAV" .. "<name>.9.SAV": it is created new, never written over anything.
// Its lines end in CR LF, after a header line when the caller gives one.
#pragma once

#include <string>
#include <vector>

#include "editor/edit_buffer.h"
#include "state/run.h"

namespace orvex {

constexpr int kMostRecoveryFiles = 9;

// The n-th recovery file name of baseName (n from 1): "<baseName>.SAV", "<baseName>.n.SAV".
std::string recoveryFileName(const std::string& baseName, int n);

// Writes header (when not empty) and buffer lines 1..lastLine into the first free recovery
// file name of baseName, in the current folder. Returns the name written; empty, with error
// set to the error word, when nothing could be written (80: every name is taken).
std::string writeRecoveryFile(Files& files, const std::string& baseName, const std::string& header,
                              const EditBuffer& buffer, int& error);

// writeRecoveryFile in the data folder, and the line for standard error that says where the
// text went (the host path) or why it could not be kept.
std::string keepInRecoveryFile(Run& run, const std::string& baseName, const std::string& header,
                               const EditBuffer& buffer);

// The recovery files of baseName in the current folder, in the order of their names.
std::vector<std::string> recoveryFilesOf(Files& files, const std::string& baseName);

// At the opening of baseName: when it has recovery files, an alert naming them and saying
// whose text they hold (what: "EDITNOTE.001", "the notes on ..."), answered by a key.
// run.resultState is left as it was.
void announceRecoveryFiles(Run& run, const std::string& baseName, const std::string& what);

}  // namespace orvex
