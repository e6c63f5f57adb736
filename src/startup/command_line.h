// The command line as the program sees it: the arguments joined by single blanks, leading
// blanks skipped, cut at the first NUL or CR, letters a-z in upper case. Options are single
// characters found anywhere in it.
#pragma once

#include <functional>
#include <optional>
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

// The text of orvex --help: the usage text above, a word on how option letters are read, and
// the long options.
const std::vector<std::string>& helpLines();
// "orvex 1.0.0".
std::string versionLine();

// What the words of the command line ask for.
struct CommandLineRequest {
  enum class Kind {
    run,         // the editor, with the normalised command line (host mode, options, "?")
    help,        // --help: help text to stdout, exit 0
    version,     // --version: version line to stdout, exit 0
    usageError,  // an unknown long option or a misused one: message and help to stderr, exit 2
    fileNamed,   // a word names an existing file: a hint to stderr, exit 2
    readNotes,   // --read-notes FILE [--teacher NAME] [--format text|json]
  };
  Kind kind = Kind::run;
  std::string message;  // usageError: what was wrong; fileNamed: the word
  std::string notesFile;
  std::optional<std::string> teacher;  // as typed (UTF-8)
  bool json = false;
};
// argv[1..]; fileExists tells whether a word names an existing file (or folder). The host's
// single byte 0xEA and "?" keep their meaning whatever files there are.
CommandLineRequest classifyArguments(int argc, const char* const* argv,
                                     const std::function<bool(const std::string&)>& fileExists);
// The hint for a word that names a file.
std::vector<std::string> fileNamedLines(const std::string& word);

// Started by the host grading program: the command line is exactly the byte 0xEA.
bool isHostCommandLine(const std::string& commandLine);
// Whether the one-character option c occurs anywhere in the command line.
bool hasOption(const std::string& commandLine, char c);

}  // namespace orvex
