#include "storage/file_errors.h"

#include <gtest/gtest.h>

#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

// Esc gives up, any other key asks to try again; the open file is closed before the box shows
// and the screen is back as it was afterwards.
TEST(FileError, AnswerClosesTheFileAndTheBox) {
  struct Case {
    const char* key;
    FileErrorAnswer answer;
    int16_t word;  // what the host reads afterwards
  };
  const Case cases[] = {
      {"<Esc>", FileErrorAnswer::GiveUp, 27},
      {"<Enter>", FileErrorAnswer::Retry, 13},
      {"<F1>", FileErrorAnswer::Retry, 0},
  };
  for (const Case& c : cases) {
    PlanRun t;
    t.write("DATA.TXT", "abc");
    int handle = -1;
    ASSERT_EQ(t.files.open("DATA.TXT", access::kRead, sharing::kDenyNone, handle), dosError::kOk);
    bool openWhileShown = true;
    t.fake.keyboard.onWait = [&] {
      t.seen.push_back(screenText(t.fake.screen));
      char byte = 0;
      int got = 0;
      openWhileShown = t.files.readBlock(handle, &byte, 1, got) == dosError::kOk;
    };
    const std::string before = screenText(t.fake.screen);
    t.keys(c.key);
    EXPECT_EQ(showFileError(t.run, {"Cannot read DATA.TXT", "Check disk/drive"}, handle), c.answer) << c.key;
    EXPECT_FALSE(openWhileShown) << c.key;
    EXPECT_TRUE(t.sawText("Cannot read DATA.TXT")) << c.key;
    EXPECT_TRUE(t.sawText("Check disk/drive")) << c.key;
    EXPECT_EQ(screenText(t.fake.screen), before) << c.key;
    EXPECT_EQ(t.run.resultState, c.word) << c.key;
  }
}

}  // namespace
}  // namespace orvex::test
