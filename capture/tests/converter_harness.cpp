/*
 * Sets up the state the converter reads in the prefix's hive (printer values, the session list,
 * the product type and the computer name). It also builds jobs, and the rows and capture file a
 * run should give. Finally it runs the converter program as a child process. RunConverter writes
 * the job into one memory file and forks; the child makes that file its standard input and a
 * second memory file its standard error, then execs. The parent runs the optional callback, waits,
 * then reads the error file back. TOrphans and TGate let a test wait for, or hold back, programs
 * the converter starts and does not wait for.
 */
#include "capture/tests/converter_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "capture/check_record.h"
#include "capture/printer_config.h"
#include "capture/text_extraction.h"
#include "capturefile/capture_codec.h"
#include "capturefile/capture_text.h"
#include "capturefile/crypt.h"
#include "platform/hostpath.h"
#include "platform/registry.h"
#include "tools/jobgen/job_generator.h"

namespace converter_testing {

namespace fs = std::filesystem;

namespace {

// Passing true asks OpenKey to create a missing key. A failure throws, so no helper goes on to
// write values through a key it did not open.
void OpenOrCreate(win::TRegistry& registry, const std::string& key) {
  if (!registry.OpenKey(key, true)) throw std::runtime_error("cannot open " + key);
}

int MemoryFile(const char* name) {
  // MFD_CLOEXEC keeps this descriptor from reaching the exec'd program under its own number. The
  // child sees it only through dup2, whose copy does not carry the close-on-exec flag.
  const int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error("memfd_create failed");
  return fd;
}

// A write may take only part of the data, so the loop resumes at the first unwritten byte. An
// interrupted call is retried, and any other failure or a zero-byte write throws rather than
// spinning.
void WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("write failed");
    done += static_cast<std::size_t>(written);
  }
}

// The child wrote through a descriptor that shares this file's offset, and that offset stands at
// the end afterwards, so reading starts by seeking back to the beginning. A read error ends the
// loop like end of file, returning whatever was read so far.
std::string ReadAllFrom(int fd) {
  ::lseek(fd, 0, SEEK_SET);
  std::string data;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return data;
    data.append(buffer, static_cast<std::size_t>(got));
  }
}

// Setting the descriptor to -1 makes a second call a no-op, which lets TGate::Release run again
// from the destructor.
void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void ExecConverter(const TConverterStart& start, int input, int errors,
                                std::vector<char*>& argv) {
  // Exit status 125 marks a failure in setting up the child and 127 a failed execv, so a test's
  // exit code shows which step went wrong.
  if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(errors, STDERR_FILENO) < 0) ::_exit(125);
  if (!start.FWorkingDirectory.empty() && ::chdir(start.FWorkingDirectory.c_str()) != 0) {
    ::_exit(125);
  }
  if (start.FRunAs) {
    const gid_t gid = start.FRunAs->FGid;
    // Groups and group id are set before the user id, because once the user id is no longer root
    // the process can no longer change them. The given group becomes the only supplementary group.
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(start.FRunAs->FUid) != 0) {
      ::_exit(125);
    }
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

// Each helper opens its own TRegistry on the printer key. The String and Integer variants store
// different value types, which the tests use to give a setting the wrong type.
void WritePrinterString(const std::string& name, const std::string& value) {
  win::TRegistry registry;
  OpenOrCreate(registry, capture::kPrinterKey);
  registry.WriteString(name, value);
}

void WritePrinterInteger(const std::string& name, std::int32_t value) {
  win::TRegistry registry;
  OpenOrCreate(registry, capture::kPrinterKey);
  registry.WriteInteger(name, value);
}

// Deleting the key first drops every entry of an earlier case, so afterwards the list holds
// exactly `sessions`, written in their order.
void SetSessions(const TSessions& sessions) {
  win::TRegistry registry;
  registry.DeleteKey("SOFTWARE\\Zerurud\\Platform\\Sessions");
  OpenOrCreate(registry, "SOFTWARE\\Zerurud\\Platform\\Sessions");
  for (const auto& [id, user] : sessions) registry.WriteString(id, user);
}

// ProductSuite is written as a multi-string, one element per suite name.
void SetProduct(const std::string& type, const std::vector<std::string>& suite) {
  win::TRegistry registry;
  OpenOrCreate(registry, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
  registry.WriteString("ProductType", type);
  registry.WriteMultiString("ProductSuite", suite);
}

void SetComputerName(const std::string& name) {
  win::TRegistry registry;
  OpenOrCreate(registry, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName");
  registry.WriteString("ComputerName", name);
}

std::string RecorderChain() {
  std::string windowsPath;
  // ARGV_RECORDER_PATH is the recorder's host path. Without a Windows path for it a Chain could
  // not name it, so this throws.
  if (!win::WindowsPathFromHost(ARGV_RECORDER_PATH, windowsPath)) {
    throw std::runtime_error("the recorder has no Windows path");
  }
  return windowsPath;
}

std::vector<fs::path> CaptureFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // The error_code overload makes a missing or unreadable folder yield an empty list instead of
  // throwing. Sorting gives a stable order.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("TL-") && name.ends_with(".ruz")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string LongJobWithOddPages() {
  jobgen::TJobOptions options;
  options.FAccounts = {"A100", "B200", "C300"};
  options.FPages = 400;
  const std::string job = jobgen::GenerateJob(options).FText;
  const std::string pageEnd = "%%SowPage\n";
  std::string odd;
  std::size_t start = 0;
  int page = 0;
  // Each pass copies one page up to its "%%SowPage" line and adds strings by the page's 1-based
  // number. Pages 2, 7, 12, … get a string at x 9000 and one of 200 characters. Pages 4, 15, 26, …
  // get one at y 9000. After pages 3, 10, 17, … comes a page holding only a colour-space line. Of
  // the 400 generated pages, 57 get that extra page and 37 the string below.
  for (std::size_t at; (at = job.find(pageEnd, start)) != std::string::npos;
       start = at + pageEnd.size()) {
    ++page;
    odd += job.substr(start, at - start);
    if (page % 5 == 2) {
      odd += "9000 300 M (past the right edge) s\n";
      odd += "725 600 M (" + std::string(200, 'w') + ") s\n";
    }
    if (page % 11 == 4) odd += "725 9000 M (below the page) s\n";
    odd += pageEnd;
    if (page % 7 == 3) odd += "/DeviceGray dup setcolorspace /colspABC exch def\n" + pageEnd;
  }
  // Whatever follows the last page end, such as the job's trailer, is kept unchanged.
  return odd + job.substr(start);
}

std::vector<std::string> ExtractRows(const std::string& job, std::int32_t rowCount,
                                     std::vector<capture::TDroppedStrings>* dropped) {
  // Runs the same TTextExtraction used by the capture code over a TCheckRecord of `rowCount` rows.
  capture::TCheckRecord grid(rowCount);
  capturefile::TCaptureText rows;
  capture::TTextExtraction extraction(grid, rows);
  std::size_t start = 0;
  while (start < job.size()) {
    // std::min turns npos into the job's end, so a last line without a line feed is still
    // processed, and start then passes the size and ends the loop.
    const std::size_t end = std::min(job.find('\n', start), job.size());
    std::string line = job.substr(start, end - start);
    std::erase(line, '\r');
    // Once EndOfJob is true, later lines are skipped, so text after the job's end adds no rows.
    if (!extraction.EndOfJob()) extraction.ProcessLine(line);
    start = end + 1;
  }
  if (dropped != nullptr) *dropped = extraction.DroppedStrings();
  return rows.Lines();
}

std::string DroppedReport(const std::vector<capture::TDroppedStrings>& dropped,
                          std::int32_t rowCount) {
  std::string report;
  // One line per entry of `dropped`, in its order; an empty list gives an empty report.
  for (const capture::TDroppedStrings& page : dropped) {
    report += "ERROR: page " + std::to_string(page.FPage) + " lost " + std::to_string(page.FCount) +
              " string(s) placed outside its " + std::to_string(rowCount) + " rows (ExpandTo)\n";
  }
  return report;
}

std::string EncodedFile(const std::vector<std::string>& rows) {
  // The converter's file is compared byte for byte with this result, so a freshly made TCrypt must
  // start from the same state each time.
  capturefile::TCrypt crypt;
  return capturefile::EncodeCaptureFile(rows, crypt);
}

TConverterResult RunConverter(const TConverterStart& start) {
  // Both memory files stay open in the parent: the child gets them through fork, and the error
  // file is read back after the wait.
  const int input = MemoryFile("job");
  const int errors = MemoryFile("stderr");
  // Writing leaves the offset at the end. The rewind that follows matters because the child
  // inherits this same offset as its standard input.
  WriteAll(input, start.FInput);
  ::lseek(input, 0, SEEK_SET);

  // execv takes non-const char pointers, so the program name and arguments are copied into strings
  // this function owns. argv points into them and must end with nullptr.
  std::string program = VAVAVIDI_PATH;
  std::vector<std::string> args = start.FArgs;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // ExecConverter never returns, so only the parent goes past this line.
  if (child == 0) ExecConverter(start, input, errors, argv);

  // Until the wait, the child's pid cannot be reused, so the callback may poll /proc for it or
  // kill it.
  if (start.FWhileRunning) start.FWhileRunning(child);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  TConverterResult result;
  // A child ended by a signal, such as a test's SIGKILL, gives -1.
  result.FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after the wait, so everything the child wrote is in the file.
  result.FStderr = ReadAllFrom(errors);
  ::close(input);
  ::close(errors);
  return result;
}

bool HoldsFileIn(pid_t pid, const fs::path& folder) {
  std::error_code error;
  // The trailing slash keeps a sibling such as "Capture2" from matching "Capture".
  const std::string inside = fs::canonical(folder, error).string() + "/";
  const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  // Each entry of /proc/<pid>/fd is a link to what that descriptor refers to; an ended process
  // lists none, giving false.
  for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(inside)) return true;
  }
  return false;
}

bool HasEnded(pid_t pid) {
  // The third field of the status line is the state; "Z" once it has ended.
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string id;
  std::string name;
  std::string state;
  // A stat file that cannot be read, as after the child has been reaped, also counts as ended.
  return !(status >> id >> name >> state) || state == "Z";
}

// As subreaper, this process adopts descendants whose parent ends instead of init, so waitpid here
// can collect them.
TOrphans::TOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

TOrphans::~TOrphans() {
  // The destructor blocks until every child has ended, and only then stops adopting.
  WaitForOrphans();
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void TOrphans::WaitForOrphans() {
  int status = 0;
  // waitpid(-1) blocks for any child. The loop goes on through interruptions and stops once no
  // child is left, so it also waits for children that are still running.
  while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
  }
}

TGate::TGate(const fs::path& fifo) : FPath(fifo) {
  // mkfifo fails when the path already exists, so each gate needs a fresh path.
  if (::mkfifo(FPath.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // Reading and writing, so that the open does not wait for a reader.
  FHeld = ::open(FPath.c_str(), O_RDWR | O_CLOEXEC);
  if (FHeld < 0) throw std::runtime_error("cannot open the gate");
}

TGate::~TGate() { Release(); }

// Closing the held descriptor is what opens the gate. CloseIfOpen keeps the destructor's later
// call from closing it twice.
void TGate::Release() { CloseIfOpen(FHeld); }

}  // namespace converter_testing
