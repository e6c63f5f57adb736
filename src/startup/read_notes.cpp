/*
 * Reads a notes file without changing it: readNotesCommand fetches its bytes, decodes them with
 * readNotesBytes, writes the reading as JSON or text to out, and adds one err line per problem, so
 * any problem gives exit status 1.
 */
#include "startup/read_notes.h"

#include "platform/files/files.h"
#include "platform/files/posix_files.h"
#include "storage/notes_reader.h"

namespace orvex {

namespace {

// Turns an open error word into the reason printed after the file name; a word not listed is shown
// with its number.
std::string openProblem(int error) {
  switch (error) {
    case dosError::kFileNotFound: return "no such file";
    case dosError::kPathNotFound: return "no such folder";
    case dosError::kAccessDenied: return "not a file that can be read (a folder, a device, or no permission)";
    case dosError::kSharingViolation: return "held by a program that lets nobody else read it; try again when it has closed it";
    default: return "cannot be read (error " + std::to_string(error) + ")";
  }
}

}  // namespace

int readNotesCommand(const CommandLineRequest& request, std::string& out, std::string& err) {
  const std::string& shownName = request.notesFile;
  std::string bytes;
  if (const int error = readHostFileShared(request.notesFile, bytes); error != dosError::kOk) {
    err += "orvex: " + shownName + ": " + openProblem(error) + "\n";
    return 1;
  }
  std::optional<std::string> teacher;
  // The given teacher name is converted to code page 437 before decoding.
  if (request.teacher) teacher = utf8TextToCp437(*request.teacher);
  const NotesReading reading = readNotesBytes(bytes, teacher);
  out += request.json ? notesReadingJson(reading, request.notesFile) : notesReadingText(reading, shownName);
  for (const std::string& problem : reading.problems) err += "orvex: " + shownName + ": " + problem + "\n";
  return reading.problems.empty() ? 0 : 1;
}

}  // namespace orvex
