// The stand-in for the check-writing program "VEZ7.EXE": it accepts the
// three command lines the splitter starts it with, reads what they hand
// over, and instead of printing writes the pages as plain text into the
// folder "printed" of the product folder (its working directory):
//
//   -Q "queue file"      an AP job: every account of the queue file with the
//                        split files it lists
//   -A 2 "hand-off file" a payroll job, one batch named "PR"
//   -A 3 "hand-off file" an other-forms job, one batch named "OT"
//
// Paths are Windows paths on the machine of ZERURUD_PREFIX. Files may be
// plain or enciphered with the hand-off variant of the cipher; which one is
// told from the bytes. A page is "PageLines" lines ([Printing] of VEZ7.INI
// in the product folder, default 42), the last one of a file may be shorter.
//
// "printed" then holds one file per batch, its name being the account ID
// with every byte other than a letter, digit, "-" or "_" written as %XX
// (an empty ID as "%"), plus ".txt": its lines end with a line feed, and a
// form feed starts every page after the first. "summary.txt" has one line
// per batch: the ID, ": ", the page count and " page" or " pages".
//
// "received" holds a byte-for-byte copy of every file the job handed over
// (the queue file, each split file, the hand-off file), so that a run can be
// checked after the splitter's clean-up deleted them. A copy is named as the
// file (bytes other than a letter, digit, ".", "$", "-" or "_" as %XX, a name
// of dots only wholly so); a file named twice is copied once, and a second
// file of the same name from another folder gets "~2", "~3", ... appended.
//
// Both folders are replaced as a whole, so they only ever show one complete
// job; a job that fails changes neither.
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace checkwriter {

// Malformed input or a file that cannot be read or written; the message is
// one line.
class ECheckWriterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPrintedBatch {
  std::string Name;  // the account ID, or "PR" / "OT"
  std::vector<std::vector<std::string>> Pages;
};

struct TReceivedFile {
  std::string Path;  // as it was named, a Windows path
  std::string Bytes;
};

struct TJob {
  std::vector<TPrintedBatch> Batches;
  std::vector<TReceivedFile> Received;  // in the order they were read, each once
};

inline constexpr int kDefaultPageLines = 42;

// The plain text of one file handed over: lines without their line ends.
// Raises ECheckWriterError when it is neither text nor enciphered text.
std::vector<std::string> HandedOverLines(const std::string& bytes, const std::string& fileName);

// The job that `arguments` (without the program) name.
TJob ReadJob(const std::vector<std::string>& arguments, int pageLines);

// Replaces `productFolder`/printed with the batches' files and summary, and
// `productFolder`/received with the copies of the files handed over.
void WriteJob(const std::filesystem::path& productFolder, const TJob& job);

// The whole program: 0 when the job was "printed"; 1 after a one-line
// message on `errors`, with nothing written.
int RunStandIn(const std::vector<std::string>& arguments,
               const std::filesystem::path& productFolder, std::ostream& errors);

}  // namespace checkwriter
