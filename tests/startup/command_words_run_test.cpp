// The program's command line as a user meets it: the binary run with each kind of word, its
// exit status and what it writes to stdout and stderr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_orvex.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

const char* const kUsageStart = "\norvex [1|2|3|4] [P] [E] [M] [S]\nExample: orvex mp1\n";
const char* const kNeedsTerminal = "orvex: orvex needs a terminal";

TEST(CommandWords, EachKindOfWord) {
  TempDir dir;
  writeFileBytes(dir.path() + "/notes.txt", "hello\r\n");
  // Files whose names are the host's byte and the usage request: neither loses its meaning.
  writeFileBytes(dir.path() + "/\xEA", "");
  writeFileBytes(dir.path() + "/?", "");
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string outHas, errHas;  // "" = must be empty
  } cases[] = {
      {{"--help"}, 0, "--read-notes FILE [--teacher NAME] [--format text|json]", ""},
      {{"--version"}, 0, "orvex 1.0.0\n", ""},
      {{"--bogus"}, 2, "", "orvex: unknown option --bogus\n"},
      {{"m", "--help"}, 0, "Option letters are looked for in every word", ""},
      {{"--"}, 2, "", "unknown option --"},
      {{"--read-notes"}, 2, "", "--read-notes needs a value"},
      {{"--read-notes", "X.STU", "--format", "xml"}, 2, "", "--format takes text or json, not xml"},
      {{"--teacher", "Ms Smith"}, 2, "", "--teacher and --format go with --read-notes FILE"},
      {{"--read-notes", "X.STU", "mp1"}, 2, "", "unexpected word mp1"},
      {{"notes.txt"}, 2, "", "orvex: notes.txt is a file; orvex does not open files named on its command line."},
      {{"m", "notes.txt"}, 2, "", "notes.txt is a file"},
      {{"?"}, 0, kUsageStart, ""},
      {{"x?y"}, 0, kUsageStart, ""},
      {{"\xEA"}, 1, "", kNeedsTerminal},  // host mode: on to the editor
      {{"mp1"}, 1, "", kNeedsTerminal},
      {{"m", "p", "1"}, 1, "", kNeedsTerminal},
      {{"E", "S", "4"}, 1, "", kNeedsTerminal},
      {{}, 1, "", kNeedsTerminal},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += "[" + w + "]";
    SCOPED_TRACE(shown);
    const Ran ran = runOrvex(dir.path(), c.words);
    EXPECT_EQ(ran.status, c.status);
    if (c.outHas.empty())
      EXPECT_EQ(ran.out, "");
    else
      EXPECT_NE(ran.out.find(c.outHas), std::string::npos) << ran.out;
    if (c.errHas.empty())
      EXPECT_EQ(ran.err, "");
    else
      EXPECT_NE(ran.err.find(c.errHas), std::string::npos) << ran.err;
    // A usage error shows the whole help on stderr; nothing else does.
    EXPECT_EQ(ran.err.find(kUsageStart) != std::string::npos, c.status == 2 && c.errHas.find("is a file") == std::string::npos);
  }
  // The files named are untouched.
  EXPECT_EQ(readFileBytes(dir.path() + "/notes.txt"), "hello\r\n");
}

TEST(CommandWords, HelpKeepsTheUsageTextWhole) {
  TempDir dir;
  const Ran usage = runOrvex(dir.path(), {"?"});
  const Ran help = runOrvex(dir.path(), {"--help"});
  ASSERT_EQ(usage.status, 0);
  EXPECT_EQ(help.out.substr(0, usage.out.size()), usage.out);
  EXPECT_EQ(usage.out.substr(usage.out.size() - 46), "         Dear Nelly:      <- this line will.\n\n");
}

}  // namespace
}  // namespace orvex::test
