/*
 * Checks the fixed text forms of SystemClock's time and date, its minute countdown and its tick
 * waits, and how PtyMachine::commandFor builds the argv that starts a program. The shell script
 * with exec permission runs itself. The MZ file and the file without exec permission get the
 * runner's words in front. An empty list comes back for a missing file, a directory, or a program
 * needing a runner when none is given or it is blank.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "platform/devices/child_runner.h"
#include "platform/system_clock.h"
#include "support/tempdir.h"

namespace orvex {
namespace {

TEST(SystemClock, TextsHaveTheirFixedFormsAndTheMinuteIsNear) {
  int presented = 0;
  SystemClock clock([&] { ++presented; });
  EXPECT_TRUE(std::regex_match(clock.timeOfDay(), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9]")));
  EXPECT_TRUE(std::regex_match(clock.date(), std::regex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4}")));
  // The count must lie between 1 and 60000, so it is never zero, even right on a minute boundary.
  auto left = clock.untilNextMinute().count();
  EXPECT_GE(left, 1);
  EXPECT_LE(left, 60000);
  // A zero-tick wait returns at once without calling the present callback.
  clock.waitTicks(0);
  EXPECT_EQ(presented, 0);
  clock.waitTicks(1);  // about 55 ms, the screen shown first
  EXPECT_EQ(presented, 1);
}

TEST(PtyMachine, NativeProgramsRunThemselvesOthersNeedTheRunner) {
  test::TempDir dir;
  std::string script = dir.path() + "/MANUAL.EXE";
  test::writeFileBytes(script, "#!/bin/sh\nexit 0\n");
  chmod(script.c_str(), 0755);
  std::string dosProgram = dir.path() + "/OTHER.EXE";
  test::writeFileBytes(dosProgram, "MZ\x90\x00");
  chmod(dosProgram.c_str(), 0755);
  std::string notRunnable = dir.path() + "/PLAIN.EXE";
  test::writeFileBytes(notRunnable, "#!/bin/sh\n");

  using V = std::vector<std::string>;
  EXPECT_EQ(PtyMachine::commandFor(script, "", nullptr), V{script});
  // A program that runs itself ignores the runner; its argument text is split on blanks, and extra
  // spaces are dropped.
  EXPECT_EQ(PtyMachine::commandFor(script, " a  b ", "dosemu -q"), (V{script, "a", "b"}));
  EXPECT_EQ(PtyMachine::commandFor(dosProgram, "", nullptr), V{});
  // Runner words split on blanks, never through a shell: a ";" stays a word of its own.
  EXPECT_EQ(PtyMachine::commandFor(dosProgram, "x", "emu  -run ;rm"), (V{"emu", "-run", ";rm", dosProgram, "x"}));
  // Without exec permission the file needs the runner, even though it starts with "#!".
  EXPECT_EQ(PtyMachine::commandFor(notRunnable, "", "emu"), (V{"emu", notRunnable}));
  EXPECT_EQ(PtyMachine::commandFor(dir.path() + "/MISSING.EXE", "", "emu"), V{});
  EXPECT_EQ(PtyMachine::commandFor(dir.path(), "", "emu"), V{});
  // A runner of only blanks has no words, so the MZ program cannot be started at all.
  EXPECT_EQ(PtyMachine::commandFor(dosProgram, "", "   "), V{});
}

}  // namespace
}  // namespace orvex
