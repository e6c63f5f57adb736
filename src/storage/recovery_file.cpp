/*
 * Builds recovery file names, writes unsaved buffer text into the first free one, and finds or
 * announces the ones that exist. writeRecoveryFile assembles the whole text first, then tries the
 * names 1 to kMostRecoveryFiles with createNew, so an existing file is skipped rather than
 * overwritten. keepInRecoveryFile enters the data folder, writes, and turns the outcome into one
 * message line. recoveryFilesOf probes the same name sequence, and announceRecoveryFiles names the
 * first file it finds and counts the rest.
 */
#include "storage/recovery_file.h"

#include "dialogs/message_box.h"
#include "storage/lesson_plans.h"

namespace orvex {

std::string recoveryFileName(const std::string& baseName, int n) {
  // For base "X": n of 1 or less gives "X.SAV", and n = 3 gives "X.3.SAV".
  return n <= 1 ? baseName + ".SAV" : baseName + "." + std::to_string(n) + ".SAV";
}

std::string writeRecoveryFile(Files& files, const std::string& baseName, const std::string& header,
                              const EditBuffer& buffer, int& error) {
  std::string text;
  if (!header.empty()) text += header + texts::kCrLf;
  for (int n = 1; n <= buffer.lastLine; ++n) text += buffer.line(n) + texts::kCrLf;
  // If every name is taken, the loop ends with this value still in place, and the caller reports
  // that all names are taken.
  error = dosError::kFileExists;
  for (int n = 1; n <= kMostRecoveryFiles; ++n) {
    const std::string name = recoveryFileName(baseName, n);
    int handle = 0;
    error = files.createNew(name, fileAttr::kNormal | fileAttr::kOwnerOnly, handle);
    if (error == dosError::kFileExists) continue;
    // Any other create error stops here instead of trying the next name.
    if (error != dosError::kOk) return "";
    int actual = 0;
    error = files.writeText(handle, text, actual);
    // The flush runs only after a full write. close always runs, so the handle is released on
    // every path.
    if (error == dosError::kOk) error = files.flush(handle);
    files.close(handle);
    if (error == dosError::kOk) return name;
    // A part of the text is worse than none: it could be taken for all of it.
    files.remove(name);
    return "";
  }
  return "";
}

std::string keepInRecoveryFile(Run& run, const std::string& baseName, const std::string& header,
                               const EditBuffer& buffer) {
  Files& files = run.files();
  // This is the error reported when the data folder cannot be entered and no write is tried.
  int error = dosError::kPathNotFound;
  std::string written;
  if (enterDataFolder(run)) written = writeRecoveryFile(files, baseName, header, buffer, error);
  if (written.empty())
    return "orvex: the unsaved text of " + baseName + " could not be kept: " +
           (error == dosError::kFileExists ? "every recovery file name is taken" : errorWordText(error));
  // An empty host path falls back to the bare file name.
  std::string where = files.hostPath(written);
  return "orvex: the unsaved text of " + baseName + " is in " + (where.empty() ? written : where);
}

std::vector<std::string> recoveryFilesOf(Files& files, const std::string& baseName) {
  std::vector<std::string> found;
  for (int n = 1; n <= kMostRecoveryFiles; ++n) {
    const std::string name = recoveryFileName(baseName, n);
    if (files.exists(name)) found.push_back(name);
  }
  return found;
}

void announceRecoveryFiles(Run& run, const std::string& baseName, const std::string& what) {
  const std::vector<std::string> found = recoveryFilesOf(run.files(), baseName);
  if (found.empty()) return;
  std::string names = found.front();
  // Three files found give "X.SAV and 2 more".
  if (found.size() > 1) names += " and " + std::to_string(found.size() - 1) + " more";
  showNotice(run, {"Text of " + what + " that was never saved is in", names,
                   "(kept when the editor last ended without a save).", "Press any key."});
}

}  // namespace orvex
