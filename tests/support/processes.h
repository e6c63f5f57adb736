// The processes of the machine, read from /proc: what a test checks to see that no child
// program was left behind.
#pragma once

#include <string>
#include <vector>

namespace orvex::test {

// The processes whose parent is pid (zombies included).
std::vector<int> childrenOf(int pid);
// The command line of pid, its words separated by blanks; empty when it is gone.
std::string commandLineOf(int pid);
// True when pid no longer runs: gone, or a zombie that whoever adopted it has not reaped.
bool processEnded(int pid);

}  // namespace orvex::test
