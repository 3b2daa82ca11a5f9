// Taking back a bad-account log (ReloadBadAccountLog, as a run does with a
// queued log): every entry's file is looked for and the entry goes into the
// run's lists. Four times the entries should cost at most five times as
// much.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/growth_report.h"
#include "bench/quiet_view.h"
#include "platform/files.h"
#include "splitter/engine/bad_account_log.h"
#include "splitter/engine/main_form/main.h"
#include "tests/support/processing_window.h"
#include "tests/support/temp_prefix.h"

namespace {

constexpr const char* kLog = "C:\\Jobs\\SPLITW.LOG";

void BM_TakeBackLog(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  testing_support::TempPrefix prefix;
  win::ForceDirectories("C:\\Jobs");
  // Each entry's file exists, as the files set aside by an earlier run do.
  std::string log = splitter::BadAccountLogHeaderText();
  for (int i = 0; i < entries; ++i) {
    const std::string file = "C:\\Jobs\\SPLIT" + std::to_string(i) + ".BAD";
    testing_support::WriteFile(prefix.OnDriveC(file), "pages\r\n");
    log += splitter::FormatBadAccountEntry("B" + std::to_string(100000 + i), file);
  }
  testing_support::WriteFile(prefix.OnDriveC(kLog), log);

  bench_support::TQuietView view;
  testing_support::TProcessingWindow window(view);
  window.Form.BadAcctFile = kLog;
  window.Form.TempFile = "C:\\Jobs\\SPLITW.$$$";
  int takenBack = 0;
  for (auto _ : state) {
    window.Form.ReloadBadAccountLog(kLog);
    state.PauseTiming();
    takenBack = window.WrittenFiles.Count();
    window.WrittenFiles.Clear();
    window.WrittenAccounts.Clear();
    if (!win::RenameFile(window.Form.TempFile, kLog)) state.SkipWithError("log not restored");
    state.ResumeTiming();
  }
  if (takenBack != entries) state.SkipWithError("not every entry was taken back");
  state.counters["entries"] = takenBack;
}
BENCHMARK(BM_TakeBackLog)
    ->Apply(bench_support::FastestOfRepetitions)
    ->ArgName("entries")
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TTimeReporter times;
  if (!bench_support::RunBenchmarks(argc, argv, times)) return 1;
  std::printf("\nTaking back a bad-account log:\n");
  bench_support::PrintGrowth(times, "2,500 -> 10,000 entries", "BM_TakeBackLog/entries:2500",
                             "BM_TakeBackLog/entries:10000", 4, 5);
  return 0;
}
