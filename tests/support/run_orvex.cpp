/*
 * Builds one /bin/sh command that enters the folder and runs the binary, sending its output
 * streams to files in a TempDir. Both files are read back into a Ran before that folder is
 * removed.
 */
#include "support/run_orvex.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "support/tempdir.h"

namespace orvex::test {

std::string shQuoted(const std::string& text) {
  std::string q = "'";
  // Each ' becomes '\'' (close the quote, add an escaped quote, reopen), so it's turns into
  // 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Ran runOrvex(const std::string& folder, const std::vector<std::string>& words) {
  TempDir capture;
  const std::string outFile = capture.path() + "/stdout", errFile = capture.path() + "/stderr";
  std::string command = "cd " + shQuoted(folder) + " && setsid -w " + shQuoted(ORVEX_BINARY);
  for (const std::string& w : words) command += " " + shQuoted(w);
  command += " </dev/null >" + shQuoted(outFile) + " 2>" + shQuoted(errFile);
  Ran ran;
  const int raw = std::system(command.c_str());
  // When the shell did not exit normally, for example on a signal, status stays -1.
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  ran.out = readFileBytes(outFile);
  ran.err = readFileBytes(errFile);
  return ran;
}

}  // namespace orvex::test
