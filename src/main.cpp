// orvex: a full-screen text-mode editor for teachers' notes, lesson plans and documents.
// Started by the host grading program with the single byte 0xEA as its command line, or on
// its own with one-character options ("orvex ?" lists them); a few long options ("--help")
// do their work without the editor.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/key_test_mode.h"
#include "platform/terminal_platform.h"
#include "startup/command_line.h"
#include "startup/program.h"
#include "startup/read_notes.h"

namespace {

void printLines(FILE* to, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
  }
  std::fflush(to);
}

void writeAll(FILE* to, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

bool fileExists(const std::string& word) {
  struct stat st;
  return ::stat(word.c_str(), &st) == 0;
}

// Long options and file names are answered here, before the terminal is touched; -1 when
// the editor is to run.
int answerWithoutEditor(int argc, char** argv) {
  using Kind = orvex::CommandLineRequest::Kind;
  const orvex::CommandLineRequest request = orvex::classifyArguments(argc, argv, fileExists);
  switch (request.kind) {
    case Kind::run: return -1;
    case Kind::help: printLines(stdout, orvex::helpLines()); return 0;
    case Kind::version: printLines(stdout, {orvex::versionLine()}); return 0;
    case Kind::usageError:
      printLines(stderr, {"orvex: " + request.message});
      printLines(stderr, orvex::helpLines());
      return 2;
    case Kind::fileNamed: printLines(stderr, orvex::fileNamedLines(request.message)); return 2;
    case Kind::readNotes: {
      std::string out, err;
      const int status = orvex::readNotesCommand(request, out, err);
      writeAll(stdout, out);
      writeAll(stderr, err);
      return status;
    }
  }
  return -1;
}

void printLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string workingFolder() {
  std::string folder;
  if (char* here = getcwd(nullptr, 0)) {
    folder = here;
    std::free(here);
  }
  return folder;
}

// Once the terminal is back as it was found, so that the lines stay readable in the shell.
void printNotices(const std::vector<std::string>& notices) {
  for (const std::string& line : notices) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// NO_COLOR set to anything but an empty text asks for no colours.
bool noColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = answerWithoutEditor(argc, argv); status >= 0) return status;
  const std::string commandLine = orvex::normaliseCommandLine(orvex::joinArguments(argc, argv));
  // The usage text goes to the console as it is, before the terminal is touched.
  if (orvex::usageRequested(commandLine)) {
    for (const std::string& line : orvex::usageLines()) printLine(line);
    return 0;
  }

  orvex::TerminalPlatform terminal;
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "orvex: %s\n", error.c_str());
    return 1;
  }
  terminal.screen.setRows(terminal.rowsShown());

  if (const char* keyTest = std::getenv("ORVEX_KEYTEST"); keyTest && *keyTest) {
    terminal.start();
    try {
      return orvex::runKeyTestMode(terminal, std::strcmp(keyTest, "mouse") == 0);
    } catch (const orvex::SessionEnded& end) {
      terminal.stop();
      orvex::endProcessWithSignal(end.signal);
    }
  }

  if (!terminal.openFiles()) {
    std::fprintf(stderr,
                 "orvex: no drive holds the working folder %s; map one to it or above it with "
                 "ORVEX_DRIVE_C (or another drive letter)\n",
                 workingFolder().c_str());
    return 1;
  }

  orvex::Platform platform = terminal.platform();
  orvex::Run run(platform);
  orvex::RunOptions options;
  options.consoleLine = printLine;
  options.monochromeDisplay = noColourWanted();
  options.emptyDisplayAtStart = true;
  options.startDisplay = [&terminal](orvex::Run&) { terminal.start(); };
  options.endProcess = [&terminal] {
    terminal.stop();
    std::exit(0);
  };
  int status = 0;
  try {
    status = orvex::runProgram(run, commandLine, options);
  } catch (const orvex::SessionEnded& end) {
    // Ended by a signal (or the terminal going): what was unsaved is kept, the host has its
    // answer; the process now ends as that signal ends it.
    terminal.stop();
    printNotices(run.exitNotices);
    orvex::endProcessWithSignal(end.signal);
  }
  terminal.stop();
  printNotices(run.exitNotices);
  // A signal that came when no key was waited for any more: the run is complete.
  if (const int sig = terminal.tty.endSignal()) orvex::endProcessWithSignal(sig);
  return status;
}
