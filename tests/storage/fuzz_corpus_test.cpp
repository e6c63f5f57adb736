// Replays the fuzz corpora kept in fuzz/corpus/ through the fuzz targets' entry points (which
// abort on a broken invariant; the sanitizers of the test build catch the rest).
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/fuzz_entries.h"
#include "support/run_orvex.h"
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

// The notes corpus through orvex --read-notes (the reader itself runs in the notes entry
// above): the binary on a copy of every file must end with 0 or 1 and leave it as it was.
TEST(FuzzCorpus, NotesFilesThroughTheReader) {
  const auto files = corpusFiles("notes");
  ASSERT_FALSE(files.empty());
  TempDir copies;
  std::vector<std::string> names;
  for (const auto& file : files) {
    names.push_back(std::to_string(names.size()));
    writeFileBytes(copies.path() + "/" + names.back(), readFileBytes(file));
  }
  const std::string statuses = copies.path() + "/statuses";
  // Leaks are looked for in the reader's own replay above; here a leak check at each of the
  // many exits would only cost time.
  const std::string loop = "cd " + shQuoted(copies.path()) + " && export ASAN_OPTIONS=detect_leaks=0 && for f in $(seq 0 " +
                           std::to_string(names.size() - 1) + "); do " + shQuoted(ORVEX_BINARY) +
                           " --read-notes $f --teacher 'Ms Smith' >/dev/null 2>&1 </dev/null; echo $?; done >" +
                           shQuoted(statuses);
  ASSERT_EQ(std::system(loop.c_str()), 0);
  const std::string seen = readFileBytes(statuses);
  size_t at = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const size_t end = seen.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string status = seen.substr(at, end - at);
    at = end + 1;
    EXPECT_TRUE(status == "0" || status == "1") << status;
    EXPECT_EQ(readFileBytes(copies.path() + "/" + names[i]), readFileBytes(files[i]));
  }
}

TEST(FuzzCorpus, ParameterFiles) { replay("params", fuzzParameterFile); }
TEST(FuzzCorpus, KeyDecoder) { replay("keys", fuzzKeyDecoder); }

}  // namespace
}  // namespace orvex::test
