// Reading the text of a PDF or PostScript job with Ghostscript's text
// device, in a child process of its own that a time limit ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "printing/text_pages.h"

namespace printing {

enum class TInterpreterOutcome {
  Read,         // the interpreter read the whole job
  Failed,       // it ended with an error: the job is damaged or not a document
  TimedOut,     // it did not end within the limit, and was killed
  TooMuchText,  // it reported more text than kMaxJobText, and was killed
  NotStarted,   // it could not be started
};

// The most text one job may hold, in bytes.
inline constexpr std::size_t kMaxJobText = 64u << 20;

struct TInterpreterRun {
  TInterpreterOutcome FOutcome = TInterpreterOutcome::NotStarted;
  int FStartError = 0;  // errno, when it could not be started
  TTextReportReader FText;
};

// The interpreter this build names (Ghostscript's gs).
std::filesystem::path InterpreterPath();

// Runs `interpreter` over the job file `job` (PostScript without a page size
// of its own printed on `paperSize`, one of Ghostscript's paper names) and
// reads its report. The interpreter runs in a process group of its own with
// only the arguments of a text extraction in its safe mode; at `limit` the
// whole group is killed. Its own messages go to standard error as "DEBUG:"
// lines.
TInterpreterRun ReadJobText(const std::filesystem::path& interpreter,
                            const std::filesystem::path& job, const std::string& paperSize,
                            std::chrono::milliseconds limit);

}  // namespace printing
