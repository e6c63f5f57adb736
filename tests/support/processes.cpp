/*
 * Inspects Linux processes through /proc so tests can find a process's children, read its command
 * line and tell whether it has ended. Each function reads /proc afresh on every call.
 */
#include "support/processes.h"

#include <dirent.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orvex::test {

std::vector<int> childrenOf(int pid) {
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    // Non-numeric entries give 0 and are skipped.
    int candidate = std::atoi(entry->d_name);
    if (candidate <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    size_t close = line.rfind(')');
    // At least ") " must follow the name for the state and parent fields to exist.
    if (close == std::string::npos || close + 2 > line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == pid) found.push_back(candidate);
  }
  closedir(proc);
  return found;
}

std::string commandLineOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

bool processEnded(int pid) {
  // Signal 0 only checks that the process exists. ESRCH means it is gone.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  // A zombie ("Z" state) counts as ended, and so does an unreadable stat line.
  return close == std::string::npos || line.compare(close, 3, ") Z") == 0;
}

}  // namespace orvex::test
