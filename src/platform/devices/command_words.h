// Commands named in settings (a printer command, the runner of DOS programs) are split into
// words on blanks and tabs and run without a shell: nothing else in them is interpreted.
#pragma once

#include <string>
#include <vector>

namespace orvex {

std::vector<std::string> commandWords(const std::string& text);

}  // namespace orvex
