/*
 * Turns argv either into the program's one normalised command line or into a request for another
 * action. classifyArguments first looks for any word starting with "--". If there is one, every
 * word must be a long option or its value. Otherwise the joined, normalised line is tested for the
 * host byte and "?", and then each word is checked against the file system. Options are later
 * single characters looked up in the normalised line with hasOption.
 */
#include "startup/command_line.h"

#include "startup/version.h"

namespace orvex {

std::string joinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

std::string normaliseCommandLine(std::string_view raw) {
  size_t start = 0;
  while (start < raw.size() && raw[start] == ' ') ++start;
  std::string text;
  for (size_t i = start; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\0' || c == '\r') break;
    // Only ASCII a-z change; every other byte, including those above 127, passes through as it is.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    text += c;
  }
  return text;
}

bool usageRequested(const std::string& commandLine) { return hasOption(commandLine, '?'); }

const std::vector<std::string>& usageLines() {
  static const std::vector<std::string> lines = {
      "",
      "orvex [1|2|3|4] [P] [E] [M] [S]",
      "Example: orvex mp1",
      "",
      "1 = Use COM1 for autodialing instead of COM2 default.",
      "P = Use Pulse for autodialing instead of Tone default.",
      "E = Use Epson printer codes instead of HP default.",
      "    (HP default used only if SET_UP.MTG or SET_UPM.TGP",
      "     not found.)",
      "M = Run in monochrome instead of color default.",
      "S = When printing, skip the first (description) line,",
      "    e.g. Letter to Nelly  <- this line won't print,",
      "         Dear Nelly:      <- this line will.",
      "",
  };
  return lines;
}

const std::vector<std::string>& helpLines() {
  // Built once, on the first call, by copying the usage lines and appending the rest.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> all = usageLines();
    const std::vector<std::string> more = {
        "Option letters are looked for in every word, in either case: \"orvex mp1\" and",
        "\"orvex m p 1\" are the same, and so is any other word holding those letters.",
        "orvex opens no file named on its command line: it edits the documents",
        "EDITNOTE.001 to EDITNOTE.500 of the folder it starts in, picked from a list.",
        "",
        "orvex --help                 this text",
        "orvex --version              the version",
        "orvex --read-notes FILE [--teacher NAME] [--format text|json]",
        "                             print every entry of a notes file, deciphered with",
        "                             the teacher's key; the file is not changed",
        "",
        "See orvex(1) for the files, the host program's parameter file and the keys.",
        "",
    };
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }();
  return lines;
}

std::string versionLine() { return std::string("orvex ") + kOrvexVersion; }

std::vector<std::string> fileNamedLines(const std::string& word) {
  return {
      "orvex: " + word + " is a file; orvex does not open files named on its command line.",
      "Start orvex in the folder of your documents and pick one from the list in the editor",
      "(documents are named EDITNOTE.001 to EDITNOTE.500). \"orvex --help\" lists the options.",
  };
}

CommandLineRequest classifyArguments(int argc, const char* const* argv,
                                     const std::function<bool(const std::string&)>& fileExists) {
  CommandLineRequest request;
  // With argc 0 the range is empty instead of starting past argv.
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  auto error = [&request](const std::string& message) {
    // Resets the request so fields set by earlier options do not carry into the error.
    request = CommandLineRequest{};
    request.kind = CommandLineRequest::Kind::usageError;
    request.message = message;
    return request;
  };
  bool longForm = false;
  for (const std::string& w : words) longForm = longForm || w.rfind("--", 0) == 0;

  if (longForm) {
    // --help and --version answer whatever else is there (the first of them wins).
    for (const std::string& w : words) {
      if (w == "--help" || w == "--version") {
        request.kind = w == "--help" ? CommandLineRequest::Kind::help : CommandLineRequest::Kind::version;
        return request;
      }
    }
    bool teacherSeen = false, formatSeen = false;
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& w = words[i];
      const bool takesValue = w == "--read-notes" || w == "--teacher" || w == "--format";
      if (!takesValue) {
        if (w.rfind("--", 0) == 0) return error("unknown option " + w);
        return error("unexpected word " + w + " (a long option and option letters cannot be mixed)");
      }
      if (i + 1 >= words.size()) return error(w + " needs a value");
      // The next word is taken as the value whatever it is, so "--teacher --format" sets teacher
      // to "--format".
      const std::string& value = words[++i];
      if (w == "--read-notes") {
        // A second --read-notes is caught through kind, which only this branch sets to readNotes.
        if (request.kind == CommandLineRequest::Kind::readNotes) return error("--read-notes given twice");
        request.kind = CommandLineRequest::Kind::readNotes;
        request.notesFile = value;
      } else if (w == "--teacher") {
        if (teacherSeen) return error("--teacher given twice");
        teacherSeen = true;
        request.teacher = value;
      } else {
        if (formatSeen) return error("--format given twice");
        formatSeen = true;
        if (value != "text" && value != "json") return error("--format takes text or json, not " + value);
        request.json = value == "json";
      }
    }
    // --teacher or --format on their own end up here: "--format json" by itself is an error.
    if (request.kind != CommandLineRequest::Kind::readNotes)
      return error("--teacher and --format go with --read-notes FILE");
    return request;
  }

  const std::string commandLine = normaliseCommandLine(joinArguments(argc, argv));
  // Returning here keeps kind run, so these lines are never taken for a file name even when a file
  // of that name exists.
  if (isHostCommandLine(commandLine) || usageRequested(commandLine)) return request;
  for (const std::string& w : words) {
    // Words are tested as typed, not upper-cased, and the first existing one wins; empty words are
    // skipped.
    if (!w.empty() && fileExists(w)) {
      request.kind = CommandLineRequest::Kind::fileNamed;
      request.message = w;
      return request;
    }
  }
  return request;
}

// Exact equality: the byte with anything else around it does not count.
bool isHostCommandLine(const std::string& commandLine) { return commandLine == "\xEA"; }

bool hasOption(const std::string& commandLine, char c) {
  // A plain search for the character: "MP1" holds M, P and 1, and so does any other word with
  // those characters; since the line is upper-cased, letters have to be asked for in upper case.
  return commandLine.find(c) != std::string::npos;
}

}  // namespace orvex
