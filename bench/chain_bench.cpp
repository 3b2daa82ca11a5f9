// The whole chain with real programs: a 5,000-page check run on VAVavidi's
// standard input, the capture file it writes, DAVURI started by it and run
// unattended (split, account checks against the database of
// tools/testdb/with-server, queue file), up to the end of the stand-in
// "VEZ7.EXE", seen as its printed/ folder appearing. The 50 batches of 100
// pages take turns between two accounts. Between runs (not timed) the last
// DAVURI is waited for and the machine's outputs are removed.
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/growth_report.h"
#include "tests/support/temp_prefix.h"
#include "tools/jobgen/job_generator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr int kPages = 5000;
constexpr int kPagesPerBatch = 100;
constexpr int kRows = 70;
constexpr auto kChainTimeout = std::chrono::minutes(10);

// A machine with the printer key, the product's key, a session for this
// process's user, DAVURI as the chain and the stand-in as VEZ7.EXE.
class TChainMachine {
 public:
  TChainMachine() {
    Install(DAVURI_PROGRAM, "Apps/DAVURI.EXE");
    Install(CHECKWRITER_PROGRAM, "VEZ/VEZ7.EXE");
    WriteFile(FPrefix.driveC() / "VEZ/VEZ7.INI", "[Printing]\r\nPageLines=70\r\n");
    WriteFile(FPrefix.driveC() / "Apps/DAVURI.INI",
              "[Configuration]\r\nDurEDOPath=C:\\VEZ\r\nNumLines=70\r\nAction=AP\r\n"
              "Account:Line=2\r\nAccount:Col=1\r\nAccount:Width=8\r\nHandleBadAcct=continue\r\n"
              "[OrigFile]\r\nDeleteOrigFiles=1\r\nNumberOfDays=0\r\n");
    WriteFile(FPrefix.root() / "system.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer]\r\n"
              "\"FilePath\"=\"C:\\\\Capture\"\r\n"
              "\"Chain\"=\"C:\\\\Apps\\\\DAVURI.EXE\"\r\n"
              "\"ExpandTo\"=dword:00000046\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Ruvuduzer]\r\n"
              "\"Directory\"=\"C:\\\\VEZ\"\r\n"
              "\"Host\"=\"127.0.0.1\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Platform\\Sessions]\r\n"
              "\"0\"=\"" +
                  UserName() + "\"\r\n");
    fs::create_directories(FPrefix.driveC() / "Capture");
    jobgen::TJobOptions options;
    options.FAccounts = {"A100", "B200"};
    options.FAccountLine = 2;
    options.FRowCount = kRows;
    options.FPagesPerAccount = kPagesPerBatch;
    options.FPages = kPages;
    WriteFile(JobFile(), jobgen::GenerateJob(options).FText);
    // DAVURI runs unattended: no display, messages on its (null) stderr.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
    ::setenv("ZERURUD_DIALOGS", "console", 1);
  }

  // One print of the job; empty, or what went wrong.
  std::string Print() {
    const std::string started = StartConverter();
    if (!started.empty()) return started;
    const fs::path summary = FPrefix.driveC() / "VEZ/printed/summary.txt";
    const auto end = std::chrono::steady_clock::now() + kChainTimeout;
    while (!fs::exists(summary)) {
      if (std::chrono::steady_clock::now() > end) return "the check writer printed nothing";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string printed = ReadFile(summary);
    const std::string expected = "A100: 2500 pages\nB200: 2500 pages\n";
    return printed == expected ? "" : "the check writer printed " + printed;
  }

  // Waits for DAVURI's clean-up and removes what the run left; empty, or
  // what went wrong.
  std::string Reset() {
    const auto end = std::chrono::steady_clock::now() + kChainTimeout;
    while (DavuriRuns()) {
      if (std::chrono::steady_clock::now() > end) return "DAVURI did not end";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const char* folder : {"VEZ/printed", "VEZ/received", "Capture"}) {
      fs::remove_all(FPrefix.driveC() / folder);
    }
    fs::create_directories(FPrefix.driveC() / "Capture");
    return "";
  }

 private:
  static std::string UserName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? user->pw_name : "";
  }

  fs::path JobFile() const { return FPrefix.root() / "job.ps"; }

  void Install(const fs::path& program, const std::string& target) const {
    fs::create_directories((FPrefix.driveC() / target).parent_path());
    fs::copy_file(program, FPrefix.driveC() / target, fs::copy_options::overwrite_existing);
  }

  // Runs VAVavidi as the print system does and waits for it (not for DAVURI).
  std::string StartConverter() const {
    const fs::path errors = FPrefix.root() / "VAVavidi.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, JobFile().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::string user = UserName();
    char* const argv[] = {const_cast<char*>(VAVAVIDI_PROGRAM), const_cast<char*>(user.c_str()),
                          nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, VAVAVIDI_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return "VAVavidi cannot be started";
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return "VAVavidi failed";
    }
    const std::string messages = ReadFile(errors);
    return messages.empty() ? "" : "VAVavidi: " + messages;
  }

  // Whether a process runs this machine's DAVURI.EXE.
  bool DavuriRuns() const {
    const fs::path davuri = FPrefix.driveC() / "Apps/DAVURI.EXE";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
      if (!error && exe == davuri) return true;
    }
    return false;
  }

  testing_support::TempPrefix FPrefix;
};

void BM_ChainOf5000Pages(benchmark::State& state) {
  if (std::getenv("ZERURUD_DB_PORT") == nullptr) {
    state.SkipWithError("needs the database server of tools/testdb/with-server");
    return;
  }
  TChainMachine machine;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string failure = machine.Print();
    const auto end = std::chrono::steady_clock::now();
    if (failure.empty()) failure = machine.Reset();
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  state.SetLabel("capture to the check writer's exit; items: pages");
}
BENCHMARK(BM_ChainOf5000Pages)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TTimeReporter times;
  // The chain's files stay on the disk a real machine writes them to,
  // durable writes and all.
  if (!bench_support::RunBenchmarks(argc, argv, times, bench_support::TTemporaries::OnDisk)) {
    return 1;
  }
  const double seconds =
      times.Time("BM_ChainOf5000Pages/iterations:3/manual_time", bench_support::TClock::Real);
  if (seconds > 0) {
    std::printf(
        "\nWhole chain of %d pages from VAVavidi's input to the check writer's exit: %.2f s\n",
        kPages, seconds);
  }
  return 0;
}
