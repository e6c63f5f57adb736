// The command line as the program sees it: the arguments joined by single blanks, leading
// blanks skipped, cut at the first NUL or CR, letters a-z in upper case. Options are single
// characters found anywhere in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// argv[1..] joined by single blanks.
std::string joinArguments(int argc, const char* const* argv);
// The raw text normalised as described above.
std::string normaliseCommandLine(std::string_view raw);

// "?" anywhere asks for the usage text.
bool usageRequested(const std::string& commandLine);
// The lines of the usage text, each to be written with a line end.
const std::vector<std::string>& usageLines();

// Started by the host grading program: the command line is exactly the byte 0xEA.
bool isHostCommandLine(const std::string& commandLine);
// Whether the one-character option c occurs anywhere in the command line.
bool hasOption(const std::string& commandLine, char c);

}  // namespace orvex
