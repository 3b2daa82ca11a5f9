// The capture run as the spooler sees it, against Ghostscript's text device
// on the same job: the whole VAVavidi process, from its start with a
// 5,000-page job of 42-row pages on standard input to the capture file
// written (about 23.5 MB), and `gs -sDEVICE=txtwrite` turning the same job
// file into text. Each iteration runs both, one after the other, so that both
// see the same load on the machine; the reported time is the converter's, the
// counters give both means and their ratio (the target: at least 30).
//
// Both write into a prefix on /dev/shm where it can, so that what is measured
// is the programs' work, not the disk: the converter flushes its file to disk
// before it renames it into place, and on this machine's disk that flush
// alone takes longer than the whole conversion.
//
// The job is jobgen's, PostScript that prints as it is: Ghostscript reads the
// same bytes as the converter and lays out all 5,000 pages.
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "capture/printer_config.h"
#include "platform/registry.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_prefix.h"
#include "tools/jobgen/job_generator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kPages = 5000;
constexpr std::int32_t kRows = 42;
constexpr double kTargetRatio = 30;

// /dev/shm where it can be written, else the temporary folder as it is.
std::optional<std::string> TemporaryFolder() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  if (const char* folder = std::getenv("TMPDIR")) return folder;
  return std::nullopt;
}

void WriteKey(const std::string& key, const std::string& name, const std::string& value) {
  win::TRegistry registry;
  if (!registry.OpenKey(key, true)) throw std::runtime_error("cannot open " + key);
  registry.WriteString(name, value);
}

// The machine and the job, made once for the whole program.
struct TStage {
  TStage() {
    WriteKey(capture::kPrinterKey, "FilePath", "C:\\Capture");
    {
      win::TRegistry registry;
      registry.OpenKey(capture::kPrinterKey, true);
      registry.WriteInteger("ExpandTo", kRows);
    }
    // The console session belongs to whoever runs the benchmark.
    const passwd* user = ::getpwuid(::geteuid());
    WriteKey("SOFTWARE\\Zerurud\\Platform\\Sessions", "0", user != nullptr ? user->pw_name : "");
    fs::create_directory(captureFolder);
    jobgen::TJobOptions options;
    options.FPages = kPages;
    options.FRowCount = kRows;
    testing_support::WriteFile(job, jobgen::GenerateJob(options).FText);
  }

  testing_support::TScopedVariable temporaryFolder{"TMPDIR", TemporaryFolder()};
  testing_support::TempPrefix prefix;
  fs::path job = prefix.root() / "job.ps";
  fs::path captureFolder = prefix.driveC() / "Capture";
  fs::path text = prefix.root() / "job.txt";
};

// The means of the last run, for the closing line.
struct TFigures {
  double FCaptureMs = 0;
  double FTxtwriteMs = 0;
};
std::optional<TFigures> gFigures;

TStage& Stage() {
  static TStage stage;
  return stage;
}

// Runs `argv` with `input` on standard input and the other two streams on
// /dev/null; its time from start to end in seconds. Throws unless it ends
// with exit code 0.
double RunSeconds(std::vector<std::string> argv, const fs::path& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " failed");
  }
  return std::chrono::duration<double>(end - start).count();
}

// The capture files of the folder: their total size, and they are removed.
std::uintmax_t TakeCaptureFiles(const fs::path& folder) {
  std::uintmax_t size = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    size += entry.file_size();
    fs::remove(entry.path());
  }
  return size;
}

void BM_CaptureProcessAgainstTxtwrite(benchmark::State& state) {
  double captureSeconds = 0;
  double txtwriteSeconds = 0;
  std::uintmax_t fileBytes = 0;
  try {
    TStage& stage = Stage();
    const std::vector<std::string> ghostscript = {"gs",
                                                  "-q",
                                                  "-dNOPAUSE",
                                                  "-dBATCH",
                                                  "-dSAFER",
                                                  "-sDEVICE=txtwrite",
                                                  "-sOutputFile=" + stage.text.string(),
                                                  stage.job.string()};
    for (auto _ : state) {
      const double capture = RunSeconds({VAVAVIDI_PATH}, stage.job);
      fileBytes = TakeCaptureFiles(stage.captureFolder);
      const double txtwrite = RunSeconds(ghostscript, stage.job);
      state.SetIterationTime(capture);
      captureSeconds += capture;
      txtwriteSeconds += txtwrite;
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  const double runs = static_cast<double>(state.iterations());
  gFigures = TFigures{captureSeconds / runs * 1000, txtwriteSeconds / runs * 1000};
  state.counters["capture_ms"] = gFigures->FCaptureMs;
  state.counters["txtwrite_ms"] = gFigures->FTxtwriteMs;
  state.counters["ratio"] = txtwriteSeconds / captureSeconds;
  state.counters["target_ratio"] = kTargetRatio;
  state.counters["file_bytes"] = static_cast<double>(fileBytes);
}
BENCHMARK(BM_CaptureProcessAgainstTxtwrite)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gFigures) {
    const double ratio = gFigures->FTxtwriteMs / gFigures->FCaptureMs;
    std::printf(
        "capture process %.0f ms, gs txtwrite %.0f ms on the same %d pages: %.1f times faster "
        "(target %.0f): %s\n",
        gFigures->FCaptureMs, gFigures->FTxtwriteMs, kPages, ratio, kTargetRatio,
        ratio >= kTargetRatio ? "met" : "NOT met");
  }
  return 0;
}
