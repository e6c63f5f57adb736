/*
 * Exercises the POSIX file services on real files in temporary folders mapped as DOS drives. Each
 * test builds a DriveMap, makes a Files through makePosixFiles with a start folder, calls its
 * DOS-style open, create, read, write, find, lock and folder calls, and checks both the error
 * words returned and the host files left behind. Checks that need a second process fork a child
 * that builds its own Files over the same root, so sharing and region locks are seen across
 * processes. Mount tests run in a private mount namespace inside a child and skip where it cannot
 * be set up, and link tests run once with kernel resolution and once with the walk.
 */
#include "platform/files/posix_files.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/files/beneath.h"
#include "support/tempdir.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::writeFileBytes;

// Real files in a temporary folder mapped as C:, working in C:\ or a folder below it.
struct Drive {
  test::TempDir dir;
  std::unique_ptr<Files> files;
  // The working folder is created before makePosixFiles runs, because it is passed as the start
  // folder; the drive root is always the temporary folder, mapped at index 2 so it is C:.
  explicit Drive(const std::string& working = "") {
    if (!working.empty()) fs::create_directories(path(working));
    DriveMap map;
    map.roots[2] = dir.path();
    bool ok = false;
    files = makePosixFiles(map, working.empty() ? dir.path() : path(working), ok);
    EXPECT_TRUE(ok);
  }
  std::string path(const std::string& rel) const { return dir.path() + "/" + rel; }
  void folder(const std::string& rel) const { fs::create_directories(path(rel)); }
  void file(const std::string& rel, const std::string& bytes = "x") const { writeFileBytes(path(rel), bytes); }
  int openFor(const std::string& name, int accessMode, int sharingMode, int& h) {
    return files->open(name, accessMode, sharingMode, h);
  }
  // Reads a whole file through the services, sizing the buffer by fileLength; a failed open gives
  // a marker string instead, so a comparison shows which name could not be opened.
  std::string contents(const std::string& name) {
    int h = 0;
    if (files->open(name, access::kRead, sharing::kDenyNone, h) != 0) return "<not opened>";
    std::string out(static_cast<size_t>(files->fileLength(h)), '\0');
    int actual = 0;
    files->readBlock(h, out.data(), static_cast<int>(out.size()), actual);
    files->close(h);
    return out;
  }
};

// Runs body in a child process and returns its exit status (the body's result).
int inChild(const std::function<int()>& body) {
  // The child leaves with _exit, which skips destructors and atexit handlers, so the parent's
  // temporary folders and test state are not torn down a second time by the child.
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal or otherwise not exiting normally reports 200, a value no body
  // returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(PosixFiles, CreateWriteSeekReadRoundTrip) {
  Drive d;
  Files& f = *d.files;
  int h = 0;
  ASSERT_EQ(f.create("NOTES.TXT", 0, h), 0);
  int actual = 0;
  EXPECT_EQ(f.writeText(h, "hello world", actual), 0);
  EXPECT_EQ(actual, 11);
  // Positions count from 1: after 11 bytes the next byte is 12, and seek(h, 7) lands on the w of
  // "world", which sits at byte offset 6.
  EXPECT_EQ(f.tell(h), 12);
  f.seek(h, 7);
  char buf[5] = {};
  EXPECT_EQ(f.readBlock(h, buf, 5, actual), 0);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(f.fileLength(h), 11);
  // fileLength leaves the position where it was (still 1 after seek 1), while endPosition moves it
  // to the end, so tell gives 12 afterward.
  f.seek(h, 1);
  EXPECT_EQ(f.fileLength(h), 11);
  EXPECT_EQ(f.tell(h), 1);
  EXPECT_EQ(f.endPosition(h), 11);
  EXPECT_EQ(f.tell(h), 12);
  // After truncating to 5 bytes the position sits just past the new end, at 6.
  EXPECT_EQ(f.truncate(h, 5), 0);
  EXPECT_EQ(f.tell(h), 6);
  EXPECT_EQ(f.flush(h), 0);
  f.close(h);
  EXPECT_EQ(readFileBytes(d.path("NOTES.TXT")), "hello");
  // Create again cuts the file to nothing.
  ASSERT_EQ(f.create("notes.txt", 0, h), 0);
  f.close(h);
  EXPECT_EQ(readFileBytes(d.path("NOTES.TXT")), "");
  EXPECT_FALSE(test::fileExists(d.path("notes.txt")));
}

TEST(PosixFiles, ReadBlockBeyondTheEndIsShortAndCountZeroDoesNothing) {
  Drive d;
  d.file("TWENTY.DAT", std::string(20, 'x'));
  int h = 0;
  ASSERT_EQ(d.files->open("TWENTY.DAT", access::kRead, sharing::kDenyNone, h), 0);
  char buf[34];
  int actual = 99;
  // A count of 0 returns 0 without touching actual, which keeps its 99.
  EXPECT_EQ(d.files->readBlock(h, buf, 0, actual), 0);
  EXPECT_EQ(actual, 99);
  // Asking past the end returns -1 with actual holding the bytes that were there: 20 on the first
  // call, 0 once the end is reached.
  EXPECT_EQ(d.files->readBlock(h, buf, 34, actual), -1);
  EXPECT_EQ(actual, 20);
  EXPECT_EQ(d.files->readBlock(h, buf, 34, actual), -1);
  EXPECT_EQ(actual, 0);
  d.files->close(h);
}

TEST(PosixFiles, HandlesRefuseWhatTheirAccessDoesNotAllow) {
  Drive d;
  d.file("A.TXT", "abc");
  int r = 0, w = 0;
  ASSERT_EQ(d.files->open("A.TXT", access::kRead, sharing::kDenyNone, r), 0);
  ASSERT_EQ(d.files->open("A.TXT", access::kWrite, sharing::kDenyNone, w), 0);
  char c;
  int actual = 0;
  EXPECT_EQ(d.files->writeBlock(r, "z", 1, actual), dosError::kAccessDenied);
  EXPECT_EQ(d.files->truncate(r, 0), dosError::kAccessDenied);
  EXPECT_EQ(d.files->readBlock(w, &c, 1, actual), dosError::kAccessDenied);
  EXPECT_EQ(d.files->writeBlock(w, "z", 1, actual), 0);
  d.files->close(r);
  d.files->close(w);
  EXPECT_EQ(readFileBytes(d.path("A.TXT")), "zbc");
  // After close the handle number is no longer valid, so a read is refused for the handle itself,
  // not for its access.
  EXPECT_EQ(d.files->readBlock(r, &c, 1, actual), dosError::kInvalidHandle);
}

TEST(PosixFiles, NamesMatchWithoutRegardToCaseAndAnExactMatchWins) {
  Drive d;
  d.folder("Data/Sub");
  d.file("Data/Sub/Class.stu", "mixed");
  d.file("Data/Sub/CLASS.STU", "upper");
  d.file("Data/Sub/Only.txt", "only");
  // Of the two names differing only in case, the one spelled exactly as written wins; with one
  // candidate any spelling finds it.
  EXPECT_EQ(d.contents("DATA\\SUB\\Class.stu"), "mixed");
  EXPECT_EQ(d.contents("data/sub/CLASS.STU"), "upper");
  EXPECT_EQ(d.contents("C:\\DATA\\SUB\\ONLY.TXT"), "only");
  // hostPath gives the host path with every part in its stored spelling, whatever case was
  // written.
  EXPECT_EQ(d.files->hostPath("c:\\data\\SUB\\only.TXT"), d.path("Data/Sub/Only.txt"));
  EXPECT_EQ(d.contents("DATA.\\SUB\\ONLY.TXT."), "only");  // "NAME." is "NAME"
  // A new file takes the name as written, in the folder as stored.
  int h = 0;
  // The folders are found as stored (Data/Sub), while the new file keeps the spelling written.
  ASSERT_EQ(d.files->create("DATA\\SUB\\New.Txt", 0, h), 0);
  d.files->close(h);
  EXPECT_TRUE(test::fileExists(d.path("Data/Sub/New.Txt")));
}

TEST(PosixFiles, DotDotStopsAtTheDriveFolder) {
  Drive d("SUB");
  d.file("TOP.TXT", "top");
  EXPECT_EQ(d.contents("..\\..\\..\\TOP.TXT"), "top");
  EXPECT_EQ(d.contents("C:\\..\\..\\TOP.TXT"), "top");
  EXPECT_EQ(d.files->hostPath("..\\..\\..\\..\\OUT.TXT"), d.path("OUT.TXT"));
  int h = 0;
  // A folder outside the drive named through "..": it is looked for inside.
  std::string outside = fs::path(d.dir.path()).filename().string();
  EXPECT_EQ(d.files->open("..\\..\\" + outside + "\\TOP.TXT", access::kRead, sharing::kDenyNone, h),
            dosError::kPathNotFound);
  // Climbing three levels from C:\SUB ends at C:\, not at any host folder above it.
  EXPECT_EQ(d.files->changeFolder("..\\..\\.."), 0);
  EXPECT_EQ(d.files->currentFolder(), "C:\\");
}

TEST(PosixFiles, EmptyAndLongNames) {
  Drive d;
  int h = 0;
  EXPECT_FALSE(d.files->exists(""));
  EXPECT_EQ(d.files->open("", access::kRead, sharing::kDenyNone, h), dosError::kPathNotFound);
  EXPECT_EQ(d.files->create("", 0, h), dosError::kPathNotFound);
  EXPECT_EQ(d.files->remove(""), dosError::kPathNotFound);
  EXPECT_EQ(d.files->rename("", "X"), dosError::kPathNotFound);
  EXPECT_EQ(d.files->changeFolder(""), dosError::kPathNotFound);
  // An empty name is refused by every call; hostPath gives an empty string rather than the root.
  EXPECT_EQ(d.files->hostPath(""), "");
  // Longer than 79 characters: cut to the first 79.
  ASSERT_EQ(d.files->create(std::string(79, 'L') + "TAIL", 0, h), 0);
  d.files->close(h);
  EXPECT_TRUE(test::fileExists(d.path(std::string(79, 'L'))));
  // A different tail past the 79th character is cut the same way, so exists finds the file created
  // above.
  EXPECT_TRUE(d.files->exists(std::string(79, 'L') + "OTHER"));
}

TEST(PosixFiles, ErrorWordsForMissingThings) {
  Drive d;
  d.folder("DATA");
  d.file("DATA/FILE.TXT");
  ASSERT_EQ(mkfifo(d.path("DATA/PIPE").c_str(), 0644), 0);
  int h = 0;
  struct Case {
    std::string name;
    int error;
  } cases[] = {
      {"DATA\\MISSING.TXT", dosError::kFileNotFound},
      {"NOPE\\FILE.TXT", dosError::kPathNotFound},
      {"DATA\\FILE.TXT\\X", dosError::kPathNotFound},  // a file used as a folder
      {"Q:\\FILE.TXT", dosError::kInvalidDrive},
      {"1:FILE.TXT", dosError::kInvalidDrive},
      {"DATA", dosError::kAccessDenied},  // a folder is not a file
      {"DATA\\PIPE", dosError::kAccessDenied},  // nor is a host pipe (and it must not hang)
  };
  for (const auto& c : cases) {
    // Each name is tried both ways: open must give its error word and exists must say no.
    EXPECT_EQ(d.files->open(c.name, access::kRead, sharing::kDenyNone, h), c.error) << c.name;
    EXPECT_FALSE(d.files->exists(c.name)) << c.name;
  }
  EXPECT_EQ(d.files->create("NOPE\\NEW.TXT", 0, h), dosError::kPathNotFound);
  EXPECT_EQ(d.files->create("Q:NEW.TXT", 0, h), dosError::kInvalidDrive);
  // A wildcard in a new file's name is refused as a path not found, not created.
  EXPECT_EQ(d.files->create("DATA\\BAD*.TXT", 0, h), dosError::kPathNotFound);
  EXPECT_EQ(d.files->remove("DATA\\MISSING.TXT"), dosError::kFileNotFound);
  EXPECT_EQ(d.files->remove("DATA"), dosError::kAccessDenied);
  EXPECT_EQ(d.files->rename("DATA\\MISSING.TXT", "X.TXT"), dosError::kFileNotFound);
  EXPECT_EQ(d.files->rename("DATA\\FILE.TXT", "NOPE\\X.TXT"), dosError::kPathNotFound);
  // freeSpace reports an unknown drive as -1 rather than an error word.
  EXPECT_EQ(d.files->freeSpace("Q"), -1);
  EXPECT_EQ(d.files->driveTest("Q:"), dosError::kInvalidDrive);
  EXPECT_EQ(d.files->changeFolder("DATA\\FILE.TXT"), dosError::kPathNotFound);
  EXPECT_EQ(d.files->changeFolder("Q:\\"), dosError::kInvalidDrive);
}

TEST(PosixFiles, ReadOnlyIsTheWritePermission) {
  Drive d;
  d.file("PARAM.DAT", "abc");
  Files& f = *d.files;
  f.setAttributes("param.dat", fileAttr::kReadOnly);
  // Only the write bits are checked: setting the read-only attribute must leave no write bit for
  // owner, group or others.
  EXPECT_EQ(fs::status(d.path("PARAM.DAT")).permissions() & fs::perms::all & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write), fs::perms::none);
  int h = 0;
  // Refused for every user, root included.
  EXPECT_EQ(f.open("PARAM.DAT", access::kWrite, sharing::kDenyNone, h), dosError::kAccessDenied);
  EXPECT_EQ(f.open("PARAM.DAT", access::kReadWrite, sharing::kDenyNone, h), dosError::kAccessDenied);
  EXPECT_EQ(f.create("PARAM.DAT", 0, h), dosError::kAccessDenied);
  EXPECT_EQ(f.remove("PARAM.DAT"), dosError::kAccessDenied);
  EXPECT_TRUE(f.exists("PARAM.DAT"));
  EXPECT_EQ(readFileBytes(d.path("PARAM.DAT")), "abc");
  f.setAttributes("PARAM.DAT", fileAttr::kNormal);
  ASSERT_EQ(f.create("PARAM.DAT", 0, h), 0);
  f.close(h);
  EXPECT_EQ(readFileBytes(d.path("PARAM.DAT")), "");
  // A file created read-only still gives a handle that writes.
  ASSERT_EQ(f.create("RO.TXT", fileAttr::kReadOnly, h), 0);
  int actual = 0;
  EXPECT_EQ(f.writeText(h, "kept", actual), 0);
  f.close(h);
  EXPECT_EQ(f.open("RO.TXT", access::kWrite, sharing::kDenyNone, h), dosError::kAccessDenied);
  EXPECT_EQ(readFileBytes(d.path("RO.TXT")), "kept");
}

TEST(PosixFiles, HiddenSystemAndArchiveLiveInAnExtendedAttribute) {
  Drive d;
  d.file("H.TXT");
  unsigned char probe = 0;
  // A probe attribute is written first, and the test skips on a file system that has no user
  // extended attributes.
  if (setxattr(d.path("H.TXT").c_str(), "user.orvex.probe", &probe, 1, 0) != 0)
    GTEST_SKIP() << "no extended attributes on this file system";
  // Only hidden and archive are expected in the stored byte; the extra 64 bit does not reach it.
  d.files->setAttributes("H.TXT", fileAttr::kHidden | fileAttr::kArchive | 64);
  unsigned char value = 0;
  ASSERT_EQ(getxattr(d.path("H.TXT").c_str(), "user.orvex.attr", &value, 1), 1);
  EXPECT_EQ(value, fileAttr::kHidden | fileAttr::kArchive);
  // With search attributes 0 a hidden file is passed over, so findFirst fails until kHidden is
  // asked for.
  EXPECT_NE(d.files->findFirst("*.*", 0), 0);
  ASSERT_EQ(d.files->findFirst("*.*", fileAttr::kHidden), 0);
  EXPECT_EQ(d.files->foundName(), "H.TXT");
  d.files->setAttributes("H.TXT", fileAttr::kNormal);
  // Setting the normal attribute removes the extended attribute itself, not merely its bits.
  EXPECT_LT(getxattr(d.path("H.TXT").c_str(), "user.orvex.attr", &value, 1), 0);
  EXPECT_EQ(d.files->findFirst("*.*", 0), 0);
  // Creating over a hidden file gives it the new (normal) attributes.
  d.files->setAttributes("H.TXT", fileAttr::kHidden);
  int h = 0;
  ASSERT_EQ(d.files->create("H.TXT", fileAttr::kNormal, h), 0);
  d.files->close(h);
  EXPECT_EQ(d.files->findFirst("*.*", 0), 0);
}

TEST(PosixFiles, CurrentFolderPerDriveAndStartFolder) {
  test::TempDir dir;
  fs::create_directories(dir.path() + "/School/Data/Class");
  fs::create_directories(dir.path() + "/Other");
  DriveMap map;
  map.roots[2] = dir.path();
  // D:'s root lies inside C:'s and has a trailing slash; the start folder is under both, and the
  // longer root wins, so the current drive is D: with folder \Class.
  map.roots[3] = dir.path() + "/School/Data/";  // D: inside C:, the longer match wins
  bool ok = false;
  auto files = makePosixFiles(map, dir.path() + "/School/Data/Class", ok);
  ASSERT_TRUE(ok);
  Files& f = *files;
  EXPECT_EQ(f.currentFolder(), "D:\\Class");
  writeFileBytes(dir.path() + "/School/Data/Class/A.TXT", "a");
  EXPECT_TRUE(f.exists("A.TXT"));
  EXPECT_TRUE(f.exists("D:A.TXT"));
  // C: has its own current folder, still at its root, so a relative C: name does not look in
  // Class.
  EXPECT_FALSE(f.exists("C:A.TXT"));  // C: is at its root
  EXPECT_EQ(f.changeFolder("c:\\school\\DATA"), 0);
  // changeFolder on another drive sets that drive's folder only; the current drive stays D:.
  EXPECT_EQ(f.currentFolder(), "D:\\Class");  // changing C:'s folder keeps D: current
  f.selectDrive("c");
  EXPECT_EQ(f.currentFolder(), "C:\\School\\Data");
  EXPECT_TRUE(f.exists("CLASS\\A.TXT"));
  EXPECT_TRUE(f.exists("D:A.TXT"));
  // An unknown letter leaves both the current drive and its folder unchanged.
  f.selectDrive("Q:");  // no such drive: nothing changes
  EXPECT_EQ(f.currentFolder(), "C:\\School\\Data");
  EXPECT_EQ(f.changeFolder("\\OTHER"), 0);
  EXPECT_EQ(f.currentFolder(), "C:\\Other");
  EXPECT_EQ(f.changeFolder("..\\SCHOOL\\."), 0);
  EXPECT_EQ(f.currentFolder(), "C:\\School");
  EXPECT_EQ(f.changeFolder("MISSING"), dosError::kPathNotFound);
  EXPECT_EQ(f.currentFolder(), "C:\\School");
  EXPECT_EQ(f.driveTest("D"), 0);
  // An empty drive name means the current drive, for driveTest as for freeSpace.
  EXPECT_EQ(f.driveTest(""), 0);
  EXPECT_GT(f.freeSpace(""), 0);
  EXPECT_GT(f.freeSpace("d:"), 0);
  // However much the host disk has, freeSpace gives no more than INT32_MAX.
  EXPECT_LE(f.freeSpace("C"), INT32_MAX);

  bool outsideOk = true;
  // A start folder under no mapped root makes setup fail and sets ok to false.
  makePosixFiles(map, "/proc", outsideOk);
  EXPECT_FALSE(outsideOk);
}

TEST(PosixFiles, DrivesFromTheEnvironment) {
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  // Every ORVEX_DRIVE_A to Z is saved and cleared first, so the host's environment cannot change
  // the defaults checked next.
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string name = std::string("ORVEX_DRIVE_") + c;
    const char* v = getenv(name.c_str());
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    unsetenv(name.c_str());
  }
  DriveMap plain = DriveMap::fromEnvironment();
  // With none set, C: maps to the host root and every other drive is unmapped.
  EXPECT_EQ(plain.roots[2], "/");
  for (int i = 0; i < 26; ++i) {
    if (i != 2) {
      EXPECT_EQ(plain.roots[static_cast<size_t>(i)], "");
    }
  }
  // A set variable replaces C:'s default and adds Z:, the drive at index 25.
  setenv("ORVEX_DRIVE_C", "/srv/school", 1);
  setenv("ORVEX_DRIVE_Z", "/tmp", 1);
  DriveMap set = DriveMap::fromEnvironment();
  EXPECT_EQ(set.roots[2], "/srv/school");
  EXPECT_EQ(set.roots[25], "/tmp");
  // Restores each saved value, or clears the name again, whatever the checks above found.
  for (const auto& s : saved) {
    if (s.value) setenv(s.name.c_str(), s.value->c_str(), 1);
    else unsetenv(s.name.c_str());
  }
}

TEST(PosixFiles, FindMatchesTheDosWay) {
  Drive d;
  d.folder("Plans/SUBDIR");
  for (const char* name : {"CLASS.001", "class.002", "CLASS.0AB", "CLASS.100", "CLASS", "EDITNOTE.TXT",
                           "EDITNOTE.001", "longfilename.txt", "two.dots.txt", "NOEXT"})
    d.file(std::string("Plans/") + name);
  struct Case {
    const char* pattern;
    int attributes;
    std::vector<std::string> found;
  } cases[] = {
      {"PLANS\\CLASS.0??", 0, {"CLASS.001", "CLASS.0AB", "class.002"}},
      {"plans/EDITNOTE.*", 0, {"EDITNOTE.001", "EDITNOTE.TXT"}},
      {"PLANS\\*.*", 0, {"CLASS", "CLASS.001", "CLASS.0AB", "CLASS.100", "EDITNOTE.001", "EDITNOTE.TXT", "NOEXT", "class.002"}},
      {"PLANS\\*", 0, {"CLASS", "NOEXT"}},
      {"PLANS\\C*.1*", 0, {"CLASS.100"}},
      {"PLANS\\?????", 0, {"CLASS", "NOEXT"}},
      {"PLANS\\SUB*.*", fileAttr::kFolder, {"SUBDIR"}},
      {"PLANS\\SUB*.*", 0, {}},
      {"PLANS\\X*.*", 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (int err = d.files->findFirst(c.pattern, c.attributes); err == 0; err = d.files->findNext())
      found.push_back(d.files->foundName());
    EXPECT_EQ(found, c.found) << c.pattern;
  }
  EXPECT_EQ(d.files->findFirst("NOPE\\*.*", 0), dosError::kPathNotFound);
  EXPECT_EQ(d.files->findFirst("Q:\\*.*", 0), dosError::kInvalidDrive);
  // After a failed findFirst, findNext reports that there are no more files.
  EXPECT_EQ(d.files->findNext(), dosError::kNoMoreFiles);
  ASSERT_EQ(d.files->changeFolder("PLANS"), 0);
  // After changing into PLANS a pattern with no folder searches there, still without regard to
  // case.
  ASSERT_EQ(d.files->findFirst("editnote.t?t", 0), 0);
  EXPECT_EQ(d.files->foundName(), "EDITNOTE.TXT");
}

TEST(PosixFiles, RemoveAndRename) {
  Drive d;
  d.folder("A");
  d.file("A/OLD.TXT", "old");
  d.file("A/KEEP.TXT", "keep");
  Files& f = *d.files;
  EXPECT_EQ(f.rename("a\\old.txt", "A\\New.txt"), 0);
  EXPECT_EQ(readFileBytes(d.path("A/New.txt")), "old");
  EXPECT_FALSE(test::fileExists(d.path("A/OLD.TXT")));
  // The same file under another spelling takes the new one.
  EXPECT_EQ(f.rename("A\\NEW.TXT", "A\\NEW.TXT"), 0);
  EXPECT_TRUE(test::fileExists(d.path("A/NEW.TXT")));
  EXPECT_FALSE(test::fileExists(d.path("A/New.txt")));
  // Renaming over an existing file replaces it whole.
  EXPECT_EQ(f.rename("A\\NEW.TXT", "A\\KEEP.TXT"), 0);
  EXPECT_EQ(readFileBytes(d.path("A/KEEP.TXT")), "old");
  f.setAttributes("A\\KEEP.TXT", fileAttr::kReadOnly);
  d.file("A/OTHER.TXT", "other");
  // A read-only target refuses being renamed over and keeps its bytes.
  EXPECT_EQ(f.rename("A\\OTHER.TXT", "A\\KEEP.TXT"), dosError::kAccessDenied);
  EXPECT_EQ(readFileBytes(d.path("A/KEEP.TXT")), "old");

  test::TempDir other;
  DriveMap map;
  map.roots[2] = d.dir.path();
  map.roots[3] = other.path();
  bool ok = false;
  auto two = makePosixFiles(map, d.dir.path(), ok);
  // C: and D: map to different host folders, so moving a file between them is refused with
  // kNotSameDevice, and the file stays where it was for the remove that follows.
  EXPECT_EQ(two->rename("A\\OTHER.TXT", "D:\\OTHER.TXT"), dosError::kNotSameDevice);
  EXPECT_EQ(two->remove("A\\OTHER.TXT"), 0);
  EXPECT_FALSE(test::fileExists(d.path("A/OTHER.TXT")));
}

TEST(PosixFiles, ADriveWhoseFolderIsGoneIsNotReady) {
  test::TempDir dir;
  DriveMap map;
  map.roots[2] = dir.path();
  // E: is mapped to a folder that was never created, and every call on it reports the drive as not
  // ready rather than a missing path.
  map.roots[4] = dir.path() + "/unplugged";
  bool ok = false;
  auto f = makePosixFiles(map, dir.path(), ok);
  int h = 0;
  EXPECT_EQ(f->open("E:\\CLASS.STU", access::kRead, sharing::kDenyNone, h), dosError::kNotReady);
  EXPECT_EQ(f->create("E:NEW.TXT", 0, h), dosError::kNotReady);
  EXPECT_FALSE(f->exists("E:CLASS.STU"));
  EXPECT_EQ(f->driveTest("E:"), dosError::kNotReady);
  EXPECT_EQ(f->freeSpace("E"), -1);
  EXPECT_EQ(f->changeFolder("E:\\"), dosError::kNotReady);
}

// One sharing case: first handle's access and sharing, second handle's, and whether the second
// open may succeed.
struct ShareCase {
  int firstAccess, firstSharing, secondAccess, secondSharing;
  bool allowed;
};

TEST(PosixFiles, SharingModesBetweenHandles) {
  using namespace access;
  using namespace sharing;
  // Worked rows: a first reader that denies writing lets a second reader in but no writer; a
  // second open that denies writing fails when the first handle already writes; compatibility with
  // compatibility is allowed.
  const ShareCase cases[] = {
      {kRead, kDenyNone, kRead, kDenyNone, true},
      {kReadWrite, kDenyNone, kReadWrite, kDenyNone, true},
      {kReadWrite, kCompatibility, kReadWrite, kCompatibility, true},
      {kRead, kDenyAll, kRead, kDenyNone, false},
      {kRead, kDenyNone, kRead, kDenyAll, false},
      {kRead, kDenyWrite, kRead, kDenyNone, true},
      {kRead, kDenyWrite, kWrite, kDenyNone, false},
      {kRead, kDenyWrite, kReadWrite, kCompatibility, false},
      {kReadWrite, kDenyNone, kRead, kDenyWrite, false},  // a writer is already there
      {kRead, kDenyNone, kRead, kDenyWrite, true},
      {kRead, kDenyWrite, kRead, kDenyWrite, true},
      {kWrite, kDenyRead, kWrite, kDenyNone, true},
      {kWrite, kDenyRead, kRead, kDenyNone, false},
      {kRead, kDenyNone, kWrite, kDenyRead, false},
      {kWrite, kDenyNone, kWrite, kDenyRead, true},
      {kReadWrite, kDenyWrite, kRead, kDenyNone, true},
  };
  Drive d;
  d.file("SHARED.STU", "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstSharing << " then "
                                    << c.secondAccess << "/" << c.secondSharing);
    int a = 0, b = 0;
    ASSERT_EQ(d.files->open("SHARED.STU", c.firstAccess, c.firstSharing, a), 0);
    int err = d.files->open("SHARED.STU", c.secondAccess, c.secondSharing, b);
    EXPECT_EQ(err, c.allowed ? 0 : dosError::kSharingViolation);
    if (err == 0) d.files->close(b);
    d.files->close(a);
    // Closing gives the file back to everyone.
    ASSERT_EQ(d.files->open("SHARED.STU", kReadWrite, kDenyAll, a), 0);
    d.files->close(a);
  }
}

TEST(PosixFiles, SharingHoldsAcrossProcesses) {
  Drive d;
  d.file("CLASS.STU", "entries");
  Files& f = *d.files;
  int held = 0;
  ASSERT_EQ(f.open("CLASS.STU", access::kReadWrite, sharing::kDenyWrite, held), 0);
  const std::string root = d.dir.path();
  // The child sets one bit per check that went wrong, so 0 means every check held. The parent's
  // deny-write handle must block writing, creating, removing and renaming, while still letting it
  // read and see the file.
  int childSaw = inChild([&] {
    DriveMap map;
    map.roots[2] = root;
    bool ok = false;
    auto mine = makePosixFiles(map, root, ok);
    int h = 0;
    int code = 0;
    if (mine->open("CLASS.STU", access::kWrite, sharing::kDenyNone, h) != dosError::kSharingViolation) code |= 1;
    if (mine->create("CLASS.STU", 0, h) != dosError::kSharingViolation) code |= 2;
    if (mine->remove("CLASS.STU") != dosError::kSharingViolation) code |= 4;
    if (mine->rename("CLASS.STU", "OTHER.STU") != dosError::kSharingViolation) code |= 8;
    if (mine->open("CLASS.STU", access::kRead, sharing::kDenyNone, h) != 0) code |= 16;
    else mine->close(h);
    if (!mine->exists("CLASS.STU")) code |= 32;
    return code;
  });
  EXPECT_EQ(childSaw, 0);
  // The blocked create in the child must not have cut the file.
  EXPECT_EQ(readFileBytes(d.path("CLASS.STU")), "entries");
  f.close(held);
  // Once the holder closes, a new process can take the file for reading and writing with deny-all.
  EXPECT_EQ(inChild([&] {
              DriveMap map;
              map.roots[2] = root;
              bool ok = false;
              auto mine = makePosixFiles(map, root, ok);
              int h = 0;
              int err = mine->open("CLASS.STU", access::kReadWrite, sharing::kDenyAll, h);
              return err;
            }),
            0);
}

// A region lock held by one handle makes another process's lockRegion wait until it is given
// up; the sharing bytes of the services themselves cannot be locked.
TEST(PosixFiles, LockRegionWaitsForTheHolder) {
  Drive d;
  d.file("CLASS.STU", "entries");
  Files& f = *d.files;
  // 2^32, an offset that does not fit in 32 bits, so the lock must keep the full 64-bit offset.
  const int64_t at = int64_t{1} << 32;
  int held = 0;
  ASSERT_EQ(f.open("CLASS.STU", access::kReadWrite, sharing::kCompatibility, held), 0);
  ASSERT_EQ(f.lockRegion(held, at, 1), 0);
  // A request at 0x7FFF00000000 is refused at once with kLockViolation rather than waited on.
  EXPECT_EQ(f.lockRegion(held, 0x7FFF00000000LL, 4), dosError::kLockViolation);
  int done[2];
  // The child writes one byte into the pipe once its lockRegion call returns: 'o' when it got the
  // lock, 'x' when open or lock failed.
  ASSERT_EQ(pipe(done), 0);
  const std::string root = d.dir.path();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DriveMap map;
    map.roots[2] = root;
    bool ok = false;
    auto mine = makePosixFiles(map, root, ok);
    int h = 0;
    char result = 'o';
    if (mine->open("CLASS.STU", access::kReadWrite, sharing::kCompatibility, h) != 0 ||
        mine->lockRegion(h, at, 1) != 0)
      result = 'x';
    (void)!write(done[1], &result, 1);
    _exit(0);
  }
  // The parent closes its copy of the write end, so the read end sees end-of-file if the child
  // ends without writing.
  close(done[1]);
  struct pollfd waiting = {done[0], POLLIN, 0};
  // No byte within 300 ms shows the child is still waiting inside lockRegion.
  EXPECT_EQ(poll(&waiting, 1, 300), 0) << "the child got the lock while it was held";
  f.unlockRegion(held, at, 1);
  char result = 0;
  // Unlocking must release the child, which then answers within 10 seconds.
  EXPECT_EQ(poll(&waiting, 1, 10000), 1);
  EXPECT_EQ(read(done[0], &result, 1), 1);
  EXPECT_EQ(result, 'o');
  close(done[0]);
  waitpid(child, nullptr, 0);
  f.close(held);
}

TEST(PosixFiles, NulIsASinkAndPrinterDevicesNeedTheOpener) {
  Drive d;
  Files& f = *d.files;
  int h = 0;
  // A name whose last part is nul.txt opens the NUL device in any folder, even a missing one:
  // writes count as done and reads end at once.
  ASSERT_EQ(f.open("C:\\ANY\\nul.txt", access::kReadWrite, sharing::kDenyNone, h), 0);
  int actual = 0;
  EXPECT_EQ(f.writeText(h, "gone", actual), 0);
  EXPECT_EQ(actual, 4);
  char c;
  EXPECT_EQ(f.readBlock(h, &c, 1, actual), -1);
  EXPECT_EQ(actual, 0);
  f.close(h);
  EXPECT_TRUE(f.exists("NUL"));
  EXPECT_FALSE(f.exists("LPT1"));
  // Until an opener is set, printer devices are not ready and exists denies them; create of PRN
  // must not make a host file with that name.
  EXPECT_EQ(f.open("LPT1", access::kWrite, sharing::kDenyNone, h), dosError::kNotReady);
  EXPECT_EQ(f.create("PRN", 0, h), dosError::kNotReady);
  EXPECT_FALSE(test::fileExists(d.path("PRN")));

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  std::vector<std::string> opened, closed;
  // The opener records each device asked for, refuses COM3 and hands out the pipe's write end; the
  // closer records the device and closes that end. Both capture pipeEnds by reference, so they use
  // whichever pipe is current.
  ASSERT_TRUE(setDeviceOpener(
      f,
      [&](const std::string& device, int, int& fd) {
        opened.push_back(device);
        if (device == "COM3") return int(dosError::kNotReady);
        fd = pipeEnds[1];
        return 0;
      },
      [&](const std::string& device, int fd) {
        closed.push_back(device);
        ::close(fd);
      }));
  EXPECT_TRUE(f.exists("LPT1"));
  EXPECT_EQ(f.open("com3", access::kWrite, sharing::kDenyNone, h), dosError::kNotReady);
  ASSERT_EQ(f.open("data\\prn.rpt", access::kWrite, sharing::kDenyNone, h), 0);
  EXPECT_EQ(f.writeText(h, "page", actual), 0);
  f.close(h);
  // COM3 was asked for but, having failed, is never closed; only PRN reaches the closer.
  EXPECT_EQ(opened, (std::vector<std::string>{"COM3", "PRN"}));
  EXPECT_EQ(closed, (std::vector<std::string>{"PRN"}));
  char got[8] = {};
  EXPECT_EQ(read(pipeEnds[0], got, sizeof got), 4);
  EXPECT_EQ(std::string(got, 4), "page");
  // The printer command has gone: a write fault, and the program lives on.
  ::close(pipeEnds[0]);
  // A new pipe whose read end is closed at once stands for a printer command that has already
  // ended.
  ASSERT_EQ(pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  ASSERT_EQ(f.open("LPT2", access::kWrite, sharing::kDenyNone, h), 0);
  EXPECT_EQ(f.writeText(h, "lost", actual), dosError::kWriteFault);
  f.close(h);
}

TEST(PosixFiles, AFullDiskIsAShortWrite) {
  // A 64 KiB file system of our own, in a mount namespace that ends with the child.
  test::TempDir mountPoint;
  const std::string at = mountPoint.path();
  int result = inChild([&] {
    // Exit code 100 means the namespace or mount could not be set up, which the parent turns into
    // a skip.
    if (unshare(CLONE_NEWNS) != 0) return 100;
    // Making every mount private keeps the tmpfs below from showing up outside the child.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 100;
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return 100;
    DriveMap map;
    map.roots[4] = at;
    bool ok = false;
    auto f = makePosixFiles(map, at, ok);
    int code = 0;
    int h = 0;
    if (f->create("E:BIG.DAT", 0, h) != 0) return 99;
    std::string block(40000, 'b');
    int actual = 0;
    // The first 40000 bytes fit in 64 KiB; the second block cannot all fit, so the write must be
    // short with actual below 40000.
    if (f->writeBlock(h, block.data(), 40000, actual) != 0) code |= 1;
    int err = f->writeBlock(h, block.data(), 40000, actual);
    if (err != dosError::kShort || actual >= 40000) code |= 2;
    // With about 80000 bytes asked for, no more than 8192 bytes may be left free.
    if (f->freeSpace("E") > 8192) code |= 4;
    f->close(h);
    if (f->remove("E:BIG.DAT") != 0) code |= 8;
    // Removing the file must give the space back, at least 32768 bytes.
    if (f->freeSpace("E") < 32768) code |= 16;
    return code;
  });
  if (result == 100) GTEST_SKIP() << "cannot mount a small file system here";
  EXPECT_EQ(result, 0);
}

TEST(PosixFiles, AReadOnlyFileSystemIsWriteProtected) {
  test::TempDir mountPoint;
  const std::string at = mountPoint.path();
  writeFileBytes(at + "/KEEP.TXT", "keep");
  int result = inChild([&] {
    if (unshare(CLONE_NEWNS) != 0) return 100;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 100;
    // The folder is bound onto itself so that bind mount alone can be remounted read-only.
    if (mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return 100;
    if (mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 100;
    DriveMap map;
    map.roots[0] = at;
    bool ok = false;
    auto f = makePosixFiles(map, at, ok);
    int h = 0;
    int code = 0;
    if (f->create("A:NEW.TXT", 0, h) != dosError::kWriteProtected) code |= 1;
    if (f->open("A:KEEP.TXT", access::kWrite, sharing::kDenyNone, h) != dosError::kWriteProtected) code |= 2;
    if (f->remove("A:KEEP.TXT") != dosError::kWriteProtected) code |= 4;
    // Reading still works on the read-only file system.
    if (f->open("A:KEEP.TXT", access::kRead, sharing::kDenyNone, h) != 0) code |= 8;
    return code;
  });
  if (result == 100) GTEST_SKIP() << "cannot mount here";
  EXPECT_EQ(result, 0);
}

TEST(PosixFiles, CreateNewNeverGoesThroughAnExistingName) {
  Drive d;
  d.folder("SUB");
  Files& f = *d.files;
  int h = 0;
  ASSERT_EQ(f.createNew("NEW.TXT", 0, h), 0);
  int actual = 0;
  f.writeText(h, "first", actual);
  f.close(h);
  // createNew refuses an existing name in any case and a folder's name, and leaves the existing
  // file's bytes alone.
  EXPECT_EQ(f.createNew("new.txt", 0, h), dosError::kFileExists);
  EXPECT_EQ(f.createNew("SUB", 0, h), dosError::kFileExists);
  EXPECT_EQ(readFileBytes(d.path("NEW.TXT")), "first");
}

// A new file gets what the umask leaves of 0666; one made for notes gets nothing for others.
TEST(PosixFiles, NewFilesTakeTheUmaskAndNotesFilesGiveOthersNothing) {
  Drive d;
  // With umask 022, 0666 becomes 0644; kNoAccessForOthers also drops the others' bits, giving
  // 0640, for create and createNew alike.
  const mode_t old = umask(022);
  Files& f = *d.files;
  int h = 0;
  ASSERT_EQ(f.create("PLAIN.TXT", fileAttr::kNormal, h), 0);
  f.close(h);
  ASSERT_EQ(f.create("CLASS.STU", fileAttr::kNoAccessForOthers, h), 0);
  f.close(h);
  ASSERT_EQ(f.createNew("CLASS.TST", fileAttr::kNoAccessForOthers, h), 0);
  f.close(h);
  umask(old);
  auto modeOf = [&](const char* name) {
    struct stat st {};
    stat(d.path(name).c_str(), &st);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(modeOf("PLAIN.TXT"), 0644u);
  EXPECT_EQ(modeOf("CLASS.STU"), 0640u);
  EXPECT_EQ(modeOf("CLASS.TST"), 0640u);
}

// Symbolic links in a drive, resolved by the kernel and by the walk alike.
class PosixFilesLinks : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks resolution by the walk alone; TearDown puts kernel resolution back for
  // later tests.
  void SetUp() override { setBeneathByWalkOnly(GetParam()); }
  void TearDown() override { setBeneathByWalkOnly(false); }
};

INSTANTIATE_TEST_SUITE_P(Resolution, PosixFilesLinks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Walk" : "Kernel");
                         });

TEST_P(PosixFilesLinks, NoServiceFollowsALinkOutOfTheDrive) {
  Drive d;
  d.file("TOP.TXT", "top");
  test::TempDir outside;
  const std::string secret = outside.path() + "/secret.txt";
  writeFileBytes(secret, "outside");
  ASSERT_EQ(chmod(secret.c_str(), 0444), 0);
  ASSERT_EQ(symlink(secret.c_str(), d.path("SLF.TXT").c_str()), 0);
  // A relative link target that climbs out of the drive with "..".
  const std::string climbing = fs::relative(secret, d.dir.path()).string();  // "../orvex-.../secret.txt"
  ASSERT_EQ(symlink(climbing.c_str(), d.path("REL.TXT").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), d.path("LINK").c_str()), 0);
  // The temporary-file name is itself a link to the file outside.
  ASSERT_EQ(symlink(secret.c_str(), d.path("^LESSON^.$$$").c_str()), 0);
  // Absolute, starting with the drive's own path, then climbing out of it.
  const std::string dotted =
      d.dir.path() + "/../" + fs::path(outside.path()).filename().string() + "/secret.txt";
  // The target starts with the drive's own path, then climbs out through "..".
  ASSERT_EQ(symlink(dotted.c_str(), d.path("DOT.TXT").c_str()), 0);
  const std::string before = test::folderSnapshot(outside.path());
  Files& f = *d.files;
  int h = 0;
  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  };
  // Every call reaching outside through a link must fail; the createNew case over the existing
  // link name expects a different error word from the others.
  const Case cases[] = {
      {"open a file link for reading", [&] { return f.open("SLF.TXT", access::kRead, sharing::kDenyNone, h); }, 5},
      {"open a climbing link for writing", [&] { return f.open("rel.txt", access::kWrite, sharing::kDenyNone, h); }, 5},
      {"open a link climbing from the drive's path", [&] { return f.open("DOT.TXT", access::kReadWrite, sharing::kDenyNone, h); }, 5},
      {"create over a file link", [&] { return f.create("SLF.TXT", fileAttr::kNormal, h); }, 5},
      {"create over the temporary name", [&] { return f.create("^LESSON^.$$$", fileAttr::kNormal, h); }, 5},
      {"create new over the temporary name", [&] { return f.createNew("^LESSON^.$$$", fileAttr::kNormal, h); }, 80},
      {"open in a folder link", [&] { return f.open("C:\\LINK\\SECRET.TXT", access::kRead, sharing::kDenyNone, h); }, 5},
      {"create in a folder link", [&] { return f.create("LINK\\OUT.PRN", fileAttr::kNormal, h); }, 5},
      {"create new in a folder link", [&] { return f.createNew("LINK\\NEW.TXT", fileAttr::kNormal, h); }, 5},
      {"remove in a folder link", [&] { return f.remove("LINK\\SECRET.TXT"); }, 5},
      {"rename into a folder link", [&] { return f.rename("TOP.TXT", "LINK\\MOVED.TXT"); }, 5},
      {"rename out of a folder link", [&] { return f.rename("LINK\\SECRET.TXT", "GOT.TXT"); }, 5},
      {"change into a folder link", [&] { return f.changeFolder("LINK"); }, 5},
  };
  for (const auto& c : cases) {
    // Reset before each call so a handle opened by a call that wrongly succeeded gets closed and
    // does not carry into the next case.
    h = -1;
    EXPECT_EQ(c.call(), c.error) << c.what;
    if (h >= 0) f.close(h);
  }
  // exists says no for a link that leads outside, and setAttributes through such links must leave
  // the outside folder unchanged, checked next.
  EXPECT_FALSE(f.exists("SLF.TXT"));
  f.setAttributes("SLF.TXT", fileAttr::kNormal);
  f.setAttributes("LINK\\SECRET.TXT", fileAttr::kHidden);
  EXPECT_EQ(test::folderSnapshot(outside.path()), before);
  EXPECT_EQ(readFileBytes(d.path("TOP.TXT")), "top");

  // A link is a name in the drive: removing it or renaming over it touches only the name.
  EXPECT_EQ(f.remove("SLF.TXT"), 0);
  d.file("NEW.TXT", "new");
  // Renaming over REL.TXT replaces the link itself with a regular file; the outside file is not
  // written through it.
  EXPECT_EQ(f.rename("NEW.TXT", "REL.TXT"), 0);
  struct stat st {};
  ASSERT_EQ(lstat(d.path("REL.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(readFileBytes(d.path("REL.TXT")), "new");
  EXPECT_NE(lstat(d.path("SLF.TXT").c_str(), &st), 0);
  EXPECT_EQ(test::folderSnapshot(outside.path()), before);
}

TEST_P(PosixFilesLinks, LinksThatStayInsideTheDriveWork) {
  // The drive's folder is itself named through a link, as a school's setup may do.
  test::TempDir real, holder;
  const std::string root = holder.path() + "/school";
  // The drive's root is a link to the real folder, so links inside may name either path and still
  // count as inside.
  ASSERT_EQ(symlink(real.path().c_str(), root.c_str()), 0);
  auto at = [&](const std::string& rel) { return real.path() + "/" + rel; };
  writeFileBytes(at("TOP.TXT"), "top");
  fs::create_directories(at("SUB"));
  writeFileBytes(at("SUB/INSIDE.TXT"), "inside");
  ASSERT_EQ(symlink("SUB", at("IN").c_str()), 0);
  ASSERT_EQ(symlink("SUB/INSIDE.TXT", at("INF.TXT").c_str()), 0);
  // An absolute target through the drive's linked name, and the next through the real folder; both
  // must resolve as inside.
  ASSERT_EQ(symlink((root + "/SUB/INSIDE.TXT").c_str(), at("ABS.TXT").c_str()), 0);
  ASSERT_EQ(symlink(at("SUB/INSIDE.TXT").c_str(), at("REAL.TXT").c_str()), 0);
  ASSERT_EQ(symlink("../TOP.TXT", at("SUB/BACK.TXT").c_str()), 0);
  // A link to a name that does not exist yet, still inside the drive; create follows it and makes
  // SUB/LATER.TXT.
  ASSERT_EQ(symlink("SUB/LATER.TXT", at("LATER.TXT").c_str()), 0);
  DriveMap map;
  map.roots[2] = root;
  bool ok = false;
  auto files = makePosixFiles(map, root, ok);
  ASSERT_TRUE(ok);
  Files& f = *files;
  auto contents = [&](const std::string& name) {
    int h = 0;
    if (f.open(name, access::kRead, sharing::kDenyNone, h) != 0) return std::string("<not opened>");
    std::string out(static_cast<size_t>(f.fileLength(h)), '\0');
    int actual = 0;
    f.readBlock(h, out.data(), static_cast<int>(out.size()), actual);
    f.close(h);
    return out;
  };
  EXPECT_EQ(contents("IN\\INSIDE.TXT"), "inside");
  EXPECT_EQ(contents("inf.txt"), "inside");
  EXPECT_EQ(contents("ABS.TXT"), "inside") << "absolute, through the drive's own name";
  EXPECT_EQ(contents("REAL.TXT"), "inside") << "absolute, through the real folder";
  EXPECT_EQ(contents("SUB\\BACK.TXT"), "top");
  EXPECT_EQ(contents("IN\\BACK.TXT"), "top");
  int h = 0;
  ASSERT_EQ(f.create("IN\\NEW.TXT", fileAttr::kNormal, h), 0);
  f.close(h);
  EXPECT_TRUE(test::fileExists(at("SUB/NEW.TXT")));
  ASSERT_EQ(f.create("LATER.TXT", fileAttr::kNormal, h), 0) << "a link to a name not there yet";
  int actual = 0;
  f.writeText(h, "later", actual);
  f.close(h);
  EXPECT_EQ(readFileBytes(at("SUB/LATER.TXT")), "later");
  ASSERT_EQ(f.open("INF.TXT", access::kWrite, sharing::kDenyNone, h), 0);
  f.writeText(h, "INSIDE", actual);
  f.close(h);
  EXPECT_EQ(readFileBytes(at("SUB/INSIDE.TXT")), "INSIDE");
  ASSERT_EQ(f.changeFolder("IN"), 0);
  // The current folder keeps the name written, IN, not the SUB the link points to.
  EXPECT_EQ(f.currentFolder(), "C:\\IN");
  EXPECT_EQ(contents("..\\TOP.TXT"), "top") << "\"..\" goes back the way the name came";
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// A look from outside (orvex --read-notes) takes the bytes beside an editor that holds the
// file, unless that editor denies reading; it never blocks on a pipe.
TEST(PosixFiles, ReadFromOutsideBesideAnOpenHandle) {
  Drive d;
  struct Case {
    int sharingMode;
    int expected;
  } cases[] = {
      {sharing::kCompatibility, 0},
      {sharing::kDenyNone, 0},
      {sharing::kDenyWrite, 0},
      {sharing::kDenyRead, dosError::kSharingViolation},
      {sharing::kDenyAll, dosError::kSharingViolation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sharingMode);
    // Rewritten for each case, since the holder writes an E over the first byte before closing.
    d.file("CLASS.STU", "entries");
    int held = 0;
    ASSERT_EQ(d.files->open("CLASS.STU", access::kReadWrite, c.sharingMode, held), 0);
    std::string bytes;
    // readHostFileShared is refused only when the holder denies reading, and then leaves bytes
    // empty.
    EXPECT_EQ(readHostFileShared(d.path("CLASS.STU"), bytes), c.expected);
    EXPECT_EQ(bytes, c.expected == 0 ? "entries" : "");
    // The holder goes on writing.
    int actual = 0;
    EXPECT_EQ(d.files->writeBlock(held, "E", 1, actual), 0);
    d.files->close(held);
  }
  std::string bytes;
  EXPECT_EQ(readHostFileShared(d.path("NONE.STU"), bytes), dosError::kFileNotFound);
  // A folder and a named pipe are refused with kAccessDenied instead of being read, so the pipe
  // with no writer never blocks the call.
  EXPECT_EQ(readHostFileShared(d.dir.path(), bytes), dosError::kAccessDenied);
  ASSERT_EQ(::mkfifo(d.path("PIPE").c_str(), 0600), 0);
  EXPECT_EQ(readHostFileShared(d.path("PIPE"), bytes), dosError::kAccessDenied);
}

}  // namespace
}  // namespace orvex
