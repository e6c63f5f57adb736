#include "startup/command_line.h"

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

bool isHostCommandLine(const std::string& commandLine) { return commandLine == "\xEA"; }

bool hasOption(const std::string& commandLine, char c) {
  return commandLine.find(c) != std::string::npos;
}

}  // namespace orvex
