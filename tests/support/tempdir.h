// A temporary folder removed with everything in it at the end of a test.
#pragma once

#include <string>
#include <vector>

namespace orvex::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// Everything under a folder, for comparing before and after: each entry's path, kind, mode,
// owner, size, extended attributes and bytes (a symbolic link's target). Links not followed.
std::string folderSnapshot(const std::string& path);

}  // namespace orvex::test
