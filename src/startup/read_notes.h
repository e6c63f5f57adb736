// orvex --read-notes: prints every entry of a notes file without changing it.
#pragma once

#include <string>

#include "startup/command_line.h"

namespace orvex {

// Reads request.notesFile (a host path) and fills out (stdout) and err (stderr). The exit
// status: 0 when every entry could be read (entries enciphered under another teacher count
// as read), 1 when the file is missing or cannot be opened, or any part of it is damaged.
int readNotesCommand(const CommandLineRequest& request, std::string& out, std::string& err);

}  // namespace orvex
