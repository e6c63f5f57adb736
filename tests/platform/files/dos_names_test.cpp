/*
 * Checks two name helpers against tables of written names. splitDosName is given a name, the
 * default drive index 2 and one list of current folders per drive; the drive, folders, last part,
 * folder-only flag and device name it returns are compared for each case. matchStoredName is given
 * one folder's stored entries and a written name, and must return the stored spelling that name
 * means, or an empty string.
 */
#include "platform/files/dos_names.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using Folders = std::vector<std::string>;

TEST(DosNames, SplitsTheDriveTheFoldersAndTheLastName) {
  // One entry per drive letter, index 0 for A: to 25 for Z:; only C: and D: get a current folder,
  // so a relative name on C: starts under Data\Sub.
  std::array<Folders, 26> current;
  current[2] = {"Data", "Sub"};  // C:\Data\Sub
  current[3] = {"X"};            // D:\X
  struct Case {
    const char* name;
    int error;
    int drive;
    Folders folders;
    std::string last;
    bool folderOnly;
    std::string device;
  };
  // Worked cases: "..\UP.TXT" drops Sub from C:'s folders, and extra ".." stop at the root.
  // "NOPE\..\F" cancels a folder that need not exist. A trailing dot is dropped from "NAME." but
  // kept inside "DIR..". A device name is found in the last part whatever folder it sits in, while
  // COM10 is no device.
  const Case cases[] = {
      {"FILE.TXT", 0, 2, {"Data", "Sub"}, "FILE.TXT", false, ""},
      {"\\FILE.TXT", 0, 2, {}, "FILE.TXT", false, ""},
      {"d:FILE.TXT", 0, 3, {"X"}, "FILE.TXT", false, ""},
      {"D:\\A\\B\\C.TXT", 0, 3, {"A", "B"}, "C.TXT", false, ""},
      {"C:/a/b.txt", 0, 2, {"a"}, "b.txt", false, ""},
      {"..\\UP.TXT", 0, 2, {"Data"}, "UP.TXT", false, ""},
      {"..\\..\\..\\..\\TOP.TXT", 0, 2, {}, "TOP.TXT", false, ""},
      {"C:\\..\\A\\.\\..\\B\\F", 0, 2, {"B"}, "F", false, ""},
      {"NOPE\\..\\F", 0, 2, {"Data", "Sub"}, "F", false, ""},
      {"NAME.", 0, 2, {"Data", "Sub"}, "NAME", false, ""},
      {"DIR..\\F", 0, 2, {"Data", "Sub", "DIR"}, "F", false, ""},
      {"C:", 0, 2, {"Data", "Sub"}, "", true, ""},
      {"C:\\", 0, 2, {}, "", true, ""},
      {"A\\", 0, 2, {"Data", "Sub", "A"}, "", true, ""},
      {"..", 0, 2, {"Data"}, "", true, ""},
      {".", 0, 2, {"Data", "Sub"}, "", true, ""},
      {"\\X\\lpt1.txt", 0, 2, {}, "lpt1.txt", false, "LPT1"},
      {"nul", 0, 2, {}, "nul", false, "NUL"},
      {"COM10", 0, 2, {"Data", "Sub"}, "COM10", false, ""},
      {"", 3, -1, {}, "", false, ""},
      {"1:FILE", 15, -1, {}, "", false, ""},
  };
  // The other fields are left unchecked when an error is expected, so a failed split is only
  // judged by its error word.
  for (const auto& c : cases) {
    DosName n = splitDosName(c.name, 2, current);
    EXPECT_EQ(n.error, c.error) << c.name;
    if (c.error) continue;
    EXPECT_EQ(n.drive, c.drive) << c.name;
    EXPECT_EQ(n.folders, c.folders) << c.name;
    EXPECT_EQ(n.last, c.last) << c.name;
    EXPECT_EQ(n.folderOnly, c.folderOnly) << c.name;
    EXPECT_EQ(n.device, c.device) << c.name;
  }
  // Beyond 79 characters a name is cut; a NUL ends it.
  EXPECT_EQ(splitDosName("\\" + std::string(77, 'A') + "BCD", 2, current).last,
            std::string(77, 'A') + "B");
  // Built with an explicit length of 11 so the NUL stays inside the string and splitDosName
  // itself, not the literal, must stop at it.
  EXPECT_EQ(splitDosName(std::string("\\F.TXT\0.BAK", 11), 2, current).last, "F.TXT");
}

TEST(DosNames, TheStoredNameAWrittenNameMeans) {
  const Folders entries = {"notes.txt", "NOTES.TXT", "Notes.Txt", "other"};
  struct Case {
    const char* written;
    const char* stored;
  };
  const Case cases[] = {
      {"Notes.Txt", "Notes.Txt"},  // exact wins
      {"NOTES.TXT", "NOTES.TXT"},
      {"nOTES.tXT", "NOTES.TXT"},  // else the first in byte order
      {"OTHER", "other"},
      {"missing", ""},
      {"note", ""},
  };
  // Matching ignores case but not spelling, so "note", a prefix of the stored names, matches
  // nothing and gives an empty string.
  for (const auto& c : cases) EXPECT_EQ(matchStoredName(entries, c.written), c.stored) << c.written;
}

}  // namespace
}  // namespace orvex
