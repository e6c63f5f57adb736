#include "storage/plan_file.h"

#include <array>

#include "storage/file_errors.h"

namespace orvex {

namespace {

constexpr int kReadChunk = 4096;
constexpr char kEndOfFileMark = '\x1a';
// Below this many free kilobytes a failed write is reported as a full disk.
constexpr int64_t kDiskFullKilobytes = 2;

// The steps of one attempt at saving.
enum class SaveStep { Done, FailedWhileWriting, FailedAfterWriting, FolderUnreachable };

// How one attempt ended: the step, and for a failure the lines of its message and the file
// still open.
struct SaveAttempt {
  SaveStep step = SaveStep::Done;
  std::vector<std::string> message;
  int openHandle = kNoHandle;
};

SaveAttempt trySave(Run& run, const EditBuffer& buffer, const std::string& name) {
  Files& files = run.files();
  const SettingsRecord& s = run.settings;
  int openHandle = kNoHandle;
  auto fail = [&](SaveStep step, std::vector<std::string> lines) {
    return SaveAttempt{step, std::move(lines), openHandle};
  };
  int folderError = dosError::kOk;
  if (!enterDataFolder(run, &folderError))
    return fail(SaveStep::FolderUnreachable,
                {"Cannot write " + name, s.dataFolder + ": " + errorWordText(folderError),
                 "Check disk/drive and press Enter to try again"});

  int handle = 0;
  // Whatever stands at the temporary file's name (a file left by a save cut short, or a link
  // put there) goes as a name; the temporary file is then made new, never opened through it.
  files.remove(kPlanTempFile);
  if (int err = files.createNew(kPlanTempFile, fileAttr::kNormal, handle); err != dosError::kOk)
    return fail(SaveStep::FailedWhileWriting,
                {"Cannot create temporary file " + kPlanTempFile, "(" + errorWordText(err) + ")"});
  files.close(handle);
  if (int err = files.open(kPlanTempFile, access::kWrite, s.shareMode, handle); err != dosError::kOk)
    return fail(SaveStep::FailedWhileWriting,
                {"Cannot open temporary file " + kPlanTempFile, "(" + errorWordText(err) + ")"});
  openHandle = handle;

  std::string text;
  for (int n = 1; n <= buffer.lastLine; ++n) text += buffer.line(n) + texts::kCrLf;
  int actual = 0;
  int err = files.writeText(handle, text, actual);
  // The text must be on the disk before it may take the old file's place.
  if (err == dosError::kOk) err = files.flush(handle);
  if (err != dosError::kOk) {
    if (files.freeSpace(s.dataDrive) / 1024 < kDiskFullKilobytes)
      return fail(SaveStep::FailedWhileWriting, {"Cannot write " + kPlanTempFile, "DISK FULL"});
    return fail(SaveStep::FailedWhileWriting, {"Cannot write " + kPlanTempFile});
  }
  files.close(handle);
  openHandle = kNoHandle;

  // An original that may not be replaced (read-only, or held by another program) is found
  // before the rename; the complete new text then waits in the temporary file.
  if (files.exists(name)) {
    int original = 0;
    if (files.open(name, access::kWrite, sharing::kDenyNone, original) != dosError::kOk)
      return fail(SaveStep::FailedAfterWriting, {"Cannot delete original file: " + name});
    files.close(original);
  }
  // One step: the old text stays whole under its name until the new one replaces it.
  if (files.rename(kPlanTempFile, name) != dosError::kOk)
    return fail(SaveStep::FailedAfterWriting, {"Cannot write " + name});
  return SaveAttempt{};
}

}  // namespace

int readPlanText(Files& files, int handle, int maxLines, PlanText& text) {
  std::array<char, kReadChunk> chunk;
  std::string line;
  bool lineStarted = false;  // the current line has at least one byte (or its CR)
  bool lineCut = false;
  auto endLine = [&] {
    if (static_cast<int>(text.lines.size()) >= maxLines) {
      text.moreLines = true;
      return false;
    }
    if (lineCut) text.longLines = true;
    text.lines.push_back(line);
    line.clear();
    lineStarted = lineCut = false;
    return true;
  };
  bool pendingCr = false;  // a CR not yet known to be part of a CR LF
  bool afterMark = false;  // the text has ended at an end-of-file mark
  for (;;) {
    int got = 0;
    int err = files.readBlock(handle, chunk.data(), kReadChunk, got);
    if (err > 0) return err;
    for (int i = 0; i < got; ++i) {
      char c = chunk[static_cast<size_t>(i)];
      if (afterMark) {
        // A mark alone (or a padding of marks) ends a DOS text; anything else after it would
        // be lost by a save, so the caller must say so first.
        if (c != kEndOfFileMark) {
          text.textAfterEndMark = true;
          return dosError::kOk;
        }
        continue;
      }
      if (!lineStarted && !pendingCr && c == kEndOfFileMark) {
        afterMark = true;
        continue;
      }
      if (c == '\n') {
        pendingCr = false;
        if (!endLine()) return dosError::kOk;
        continue;
      }
      if (pendingCr) {
        // A CR inside a line is kept as it stands.
        if (line.size() < static_cast<size_t>(lineWidth)) line += '\r';
        else lineCut = true;
        pendingCr = false;
      }
      lineStarted = true;
      if (c == '\r') {
        pendingCr = true;
        continue;
      }
      if (line.size() < static_cast<size_t>(lineWidth)) line += c;
      else lineCut = true;
    }
    if (err == dosError::kShort || got < kReadChunk) break;
  }
  if (afterMark) return dosError::kOk;
  // The last line, also without CR LF (a lone CR at the very end is taken as its line end).
  if (lineStarted || pendingCr) endLine();
  return dosError::kOk;
}

bool saveTextFile(Run& run, EditBuffer& buffer, PlanSession& session) {
  for (FileErrorAnswer answer = FileErrorAnswer::Retry; answer == FileErrorAnswer::Retry;) {
    const SaveAttempt attempt = trySave(run, buffer, session.planFileName);
    if (attempt.step == SaveStep::Done) {
      buffer.changed = false;
      if (!run.standaloneMode) session.savedThisVisit = true;
      return true;
    }
    answer = showFileError(run, attempt.message, attempt.openHandle);
    // After a failure while writing the temporary file goes; after a failure later the
    // complete new text stays in it.
    if (attempt.step == SaveStep::FailedWhileWriting && run.files().exists(kPlanTempFile))
      run.files().remove(kPlanTempFile);
  }
  return false;
}

}  // namespace orvex
