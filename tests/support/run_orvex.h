// Runs the program's binary as a user would from a shell, and collects what it did.
#pragma once

#include <string>
#include <vector>

namespace orvex::test {

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs the program in folder with the words, in a session of its own without a terminal (so
// that a word meant for the editor ends at "needs a terminal" instead of taking the screen).
Ran runOrvex(const std::string& folder, const std::vector<std::string>& words);

// The text quoted for /bin/sh.
std::string shQuoted(const std::string& text);

}  // namespace orvex::test
