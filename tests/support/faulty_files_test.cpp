/*
 * Exercises FaultyFiles over real POSIX files in a temporary C: folder. The tests check that a
 * failed call moves no bytes yet is still logged. They check that a numbered fault skips calls
 * that cannot fail, and that lasting faults hold until cleared.
 */
#include "support/faulty_files.h"

#include <gtest/gtest.h>

#include "platform/files/posix_files.h"
#include "support/tempdir.h"

namespace orvex {
namespace {

struct Faulty {
  test::TempDir dir;
  std::unique_ptr<Files> real;
  std::unique_ptr<FaultyFiles> files;
  Faulty() {
    DriveMap map;
    map.roots[2] = dir.path();
    bool ok = false;
    real = makePosixFiles(map, dir.path(), ok);
    files = std::make_unique<FaultyFiles>(*real);
  }
};

TEST(FaultyFiles, FailedWritesMoveNoBytes) {
  Faulty t;
  FaultyFiles& f = *t.files;
  int h = 0;
  ASSERT_EQ(f.create("OUT.TXT", 0, h), 0);
  f.failNext("writeBlock", dosError::kShort, 1);  // the second write is "disk full"
  // Preset to a nonzero value so the test can see the failed write reset it to 0.
  int actual = 9;
  EXPECT_EQ(f.writeText(h, "one", actual), 0);
  EXPECT_EQ(f.writeText(h, "two", actual), dosError::kShort);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(f.writeText(h, "six", actual), 0);
  f.close(h);
  // "two" never reached the file.
  EXPECT_EQ(test::readFileBytes(t.dir.path() + "/OUT.TXT"), "onesix");
  EXPECT_EQ(f.faultsDelivered, 1);
  // The failed write is still logged, between the two that succeeded.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"create", "writeBlock", "writeBlock", "writeBlock", "close"}));
}

TEST(FaultyFiles, TheNthCallCountsEveryServiceAndWaitsForOneThatCanFail) {
  Faulty t;
  FaultyFiles& f = *t.files;
  test::writeFileBytes(t.dir.path() + "/IN.TXT", "line one\r\nline two\r\n");
  int h = 0;
  ASSERT_EQ(f.open("IN.TXT", access::kRead, sharing::kDenyNone, h), 0);
  // readLine calls tell, readBlock, seek; call 4 from here is the second tell, which cannot
  // fail: the readBlock after it takes the fault.
  f.failNth(4, dosError::kReadFault);
  std::string buffer(20, ' ');
  int length = 0;
  EXPECT_EQ(f.readLine(h, buffer, length), 0);
  EXPECT_EQ(f.readLine(h, buffer, length), dosError::kReadFault);
  EXPECT_EQ(length, 0);
  // The failed read left the position after line one, so reading resumes at line two.
  EXPECT_EQ(f.readLine(h, buffer, length), 0);
  EXPECT_EQ(buffer.substr(0, static_cast<size_t>(length)), "line two");
  f.close(h);
}

TEST(FaultyFiles, LastingFaultsHoldUntilCleared) {
  Faulty t;
  FaultyFiles& f = *t.files;
  f.failFrom("open", dosError::kNotReady);
  int h = 0;
  EXPECT_EQ(f.open("A.TXT", access::kRead, sharing::kDenyNone, h), dosError::kNotReady);
  // A fault aimed at open leaves create alone.
  EXPECT_EQ(f.create("A.TXT", 0, h), 0);
  f.close(h);
  EXPECT_EQ(f.open("A.TXT", access::kRead, sharing::kDenyNone, h), dosError::kNotReady);
  EXPECT_FALSE(f.exists("NOTHING"));
  f.failFrom("", dosError::kWriteProtected);
  // A fault on every service makes exists false even for a file that exists.
  EXPECT_FALSE(f.exists("A.TXT"));
  EXPECT_EQ(f.freeSpace(""), -1);
  EXPECT_EQ(f.remove("A.TXT"), dosError::kWriteProtected);
  f.clear();
  EXPECT_TRUE(f.exists("A.TXT"));
  // Both failed opens are logged. The three exists calls are counted whether or not they failed.
  EXPECT_EQ(f.count("open"), 2);
  EXPECT_EQ(f.count("exists"), 3);
  f.freeSpaceOverride = 1500;
  EXPECT_EQ(f.freeSpace("C"), 1500);
  // The override applies only to existing drives, and Q is not mapped.
  EXPECT_EQ(f.freeSpace("Q"), -1);
}

}  // namespace
}  // namespace orvex
