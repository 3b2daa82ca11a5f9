// zerurud-filter, the CUPS filter of the virtual check printer: it turns a
// PDF or PostScript job into the dialect that the capture converter reads,
// as the Windows printer driver writes it. A job already in the dialect
// passes byte for byte; any other is read by Ghostscript's text device and
// written out string by string at its place on the page.
//
// A job that cannot be read, has no text or takes too long ends with an
// "ERROR:" line (the job's state) and no output, so that the converter
// writes no capture file; the filter still reports success, and the queue
// goes on with the next job. Only a filter that cannot work at all (no
// interpreter, no temporary file) reports failure.
#include <cups/backend.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "printing/code_page.h"
#include "printing/converter_dialect.h"
#include "printing/filter_options.h"
#include "printing/text_interpreter.h"

namespace fs = std::filesystem;

namespace {

bool CopyAll(int from, int to) {
  char buffer[65536];
  for (ssize_t got; (got = ::read(from, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
  return true;
}

// The job from standard input in a file of its own, removed at the end:
// the interpreter reads a PDF out of order.
class TSpooledJob {
 public:
  bool Spool() {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                       "/zerurud-filter.XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    FPath = name;
    const bool copied = CopyAll(STDIN_FILENO, fd);
    return ::close(fd) == 0 && copied;
  }
  ~TSpooledJob() {
    if (!FPath.empty()) ::unlink(FPath.c_str());
  }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

int Report(const char* message) {
  std::fprintf(stderr, "ERROR: zerurud-filter: %s\n", message);
  return CUPS_BACKEND_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fputs("Usage: zerurud-filter job-id user title copies options [file]\n", stderr);
    return CUPS_BACKEND_FAILED;
  }
  TSpooledJob spooled;
  fs::path job;
  if (argc == 7) {
    job = argv[6];
  } else if (spooled.Spool()) {
    job = spooled.Path();
  } else {
    std::fprintf(stderr, "ERROR: zerurud-filter: cannot keep the job in a temporary file: %s\n",
                 std::strerror(errno));
    return CUPS_BACKEND_FAILED;
  }
  std::ifstream lines(job, std::ios::binary);
  if (!lines) {
    std::fprintf(stderr, "ERROR: zerurud-filter: cannot open the job %s\n", job.c_str());
    return CUPS_BACKEND_FAILED;
  }
  if (printing::IsConverterDialect(lines)) {
    const int fd = ::open(job.c_str(), O_RDONLY | O_CLOEXEC);
    const bool passed = fd >= 0 && CopyAll(fd, STDOUT_FILENO);
    if (fd >= 0) ::close(fd);
    if (!passed) std::fprintf(stderr, "ERROR: zerurud-filter: cannot pass the job on\n");
    return passed ? CUPS_BACKEND_OK : CUPS_BACKEND_FAILED;
  }

  const std::chrono::seconds limit = printing::ReadingTimeOf(argv[5]);
  const printing::TInterpreterRun run = printing::ReadJobText(
      printing::InterpreterPath(), job, printing::PaperSizeOf(argv[5]), limit);
  switch (run.FOutcome) {
    case printing::TInterpreterOutcome::NotStarted:
      std::fprintf(stderr, "ERROR: zerurud-filter: cannot start the interpreter %s: %s\n",
                   printing::InterpreterPath().c_str(), std::strerror(run.FStartError));
      return CUPS_BACKEND_FAILED;
    case printing::TInterpreterOutcome::Failed:
      return Report("the job is not a PDF or PostScript document that can be read");
    case printing::TInterpreterOutcome::TimedOut: {
      const std::string message = "the text of the job was not read within " +
                                  std::to_string(limit.count()) +
                                  " seconds, and its reading was stopped";
      return Report(message.c_str());
    }
    case printing::TInterpreterOutcome::TooMuchText:
      return Report("the job holds more text than 64 MiB, and its reading was stopped");
    case printing::TInterpreterOutcome::Read:
      break;
  }
  if (run.FText.TextBytes() == 0) return Report("the job holds no text to capture");
  std::string title;
  printing::AppendUtf8AsCodePage(argv[3], title);
  const std::string dialect = printing::DialectJob(title, run.FText.Pages());
  if (std::fwrite(dialect.data(), 1, dialect.size(), stdout) != dialect.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "ERROR: zerurud-filter: cannot pass the job on\n");
    return CUPS_BACKEND_FAILED;
  }
  return CUPS_BACKEND_OK;
}
