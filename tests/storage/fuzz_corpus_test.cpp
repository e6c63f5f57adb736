// Replays the fuzz corpora kept in fuzz/corpus/ through the fuzz targets' entry points (which
// abort on a broken invariant; the sanitizers of the test build catch the rest).
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "support/fuzz_entries.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

std::vector<std::string> corpusFiles(const std::string& folder) {
  std::vector<std::string> files;
  const std::string path = std::string(ORVEX_SOURCE_DIR) + "/fuzz/corpus/" + folder;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') files.push_back(path + "/" + e->d_name);
    ::closedir(dir);
  }
  return files;
}

void replay(const std::string& folder, int (*entry)(const uint8_t*, size_t)) {
  const auto files = corpusFiles(folder);
  ASSERT_FALSE(files.empty()) << "no corpus in fuzz/corpus/" << folder;
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = readFileBytes(file);
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

TEST(FuzzCorpus, NotesFiles) { replay("notes", fuzzNotesFile); }
TEST(FuzzCorpus, ParameterFiles) { replay("params", fuzzParameterFile); }
TEST(FuzzCorpus, KeyDecoder) { replay("keys", fuzzKeyDecoder); }

}  // namespace
}  // namespace orvex::test
