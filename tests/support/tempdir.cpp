/*
 * Creates a uniquely named folder under the system temp path and deletes it, with everything
 * inside, when the TempDir goes out of scope. It also provides byte-exact file helpers and a text
 * snapshot of a folder tree that tests compare before and after running the program.
 */
#include "support/tempdir.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <cstdlib>

namespace orvex::test {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is passed.
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvex-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    // A link's target may lie outside: only what is here is made writable.
    if (!it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // Every error lands in ec and is ignored, so the destructor never throws.
  std::filesystem::remove_all(path_, ec);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // If the file cannot be opened, nothing is copied and the result is empty.
  out << in.rdbuf();
  return out.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string folderSnapshot(const std::string& path) {
  std::ostringstream out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().string();
    // Entries that vanish between listing and lstat are skipped silently.
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0) continue;
    // Removing the root's length leaves each path starting with "/". The octal mode includes the
    // file-type bits, for example 100644 for a regular file.
    out << entry.substr(path.size()) << " mode " << std::oct << st.st_mode << std::dec << " owner "
        << st.st_uid << ":" << st.st_gid << " size " << st.st_size;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = ::readlink(entry.c_str(), target, sizeof target);
      // readlink does not add a terminator, so exactly n bytes are used; on failure (n is -1)
      // nothing is used.
      out << " -> " << std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else {
      char names[4096];
      ssize_t n = ::llistxattr(entry.c_str(), names, sizeof names);
      // The list holds NUL-terminated names back to back, so each step skips the name plus its
      // terminator. When n is -1, the loop does not run.
      for (ssize_t i = 0; i < n;) {
        std::string name(names + i);
        char value[4096];
        ssize_t v = ::lgetxattr(entry.c_str(), name.c_str(), value, sizeof value);
        out << " xattr " << name << "=" << std::string(value, v > 0 ? static_cast<size_t>(v) : 0);
        i += static_cast<ssize_t>(name.size()) + 1;
      }
      // File contents are appended raw, so any change in a file's bytes changes the snapshot.
      if (S_ISREG(st.st_mode)) out << " bytes " << readFileBytes(entry);
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace orvex::test
