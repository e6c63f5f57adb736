/*
 * Tests the startup helpers that join argv words, normalise the raw command line, and decide host
 * mode and usage requests from it.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(StartupCommandLine, JoinsArgumentsWithSingleBlanks) {
  const char* argv[] = {"orvex", "m", "p1", "x y"};
  EXPECT_EQ(joinArguments(4, argv), "m p1 x y");
  // With argc 1 only the program name is present, so nothing is joined.
  EXPECT_EQ(joinArguments(1, argv), "");
}

// The line is cut at CR or NUL, leading blanks are dropped, trailing ones kept, and only a-z are
// upper-cased.
TEST(StartupCommandLine, Normalises) {
  struct Case {
    std::string raw, normal;
  } cases[] = {
      {"   mp1", "MP1"},
      {"abc\rdef", "ABC"},
      {std::string("ab\0cd", 5), "AB"},
      {"\xEA", "\xEA"},
      {"  \xEA", "\xEA"},
      {"\xEA ", "\xEA "},
      {"z\x82", "Z\x82"},  // only a-z change
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normaliseCommandLine(c.raw), c.normal) << c.raw;
}

TEST(StartupCommandLine, HostModeOnlyForTheSingleByte) {
  EXPECT_TRUE(isHostCommandLine(normaliseCommandLine("  \xEA")));
  // Host mode needs the normalised line to be exactly the one byte; a trailing blank or a second
  // byte rules it out.
  EXPECT_FALSE(isHostCommandLine(normaliseCommandLine("\xEA ")));
  EXPECT_FALSE(isHostCommandLine(normaliseCommandLine("\xEA\xEA")));
  EXPECT_FALSE(isHostCommandLine(""));
}

TEST(StartupCommandLine, UsageRequestedAnywhere) {
  EXPECT_TRUE(usageRequested("?"));
  EXPECT_TRUE(usageRequested("X?Y"));
  // Normalising cuts at the CR, so the "?" after it is never seen.
  EXPECT_FALSE(usageRequested(normaliseCommandLine("x\r?")));
  EXPECT_FALSE(usageRequested("MP1"));
}

}  // namespace
}  // namespace orvex
