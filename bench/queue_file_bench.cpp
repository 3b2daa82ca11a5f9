// The queue file of an AP run through the engine (WriteQueueFile): one
// account per split file, each account with one file, at the split file
// counter's limit of 46,656 names and below it. Four times the accounts
// should cost at most five times as much.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/growth_report.h"
#include "bench/quiet_view.h"
#include "platform/files.h"
#include "platform/stringlist.h"
#include "splitter/engine/main_form/main.h"
#include "tests/support/processing_window.h"
#include "tests/support/temp_prefix.h"

namespace {

void BM_QueueFile(benchmark::State& state) {
  const int accounts = static_cast<int>(state.range(0));
  testing_support::TempPrefix prefix;
  win::ForceDirectories("C:\\Jobs");
  bench_support::TQuietView view;
  testing_support::TProcessingWindow window(view);
  window.Form.CurrentFile = "C:\\Jobs\\tl-bench.ruz";
  window.Form.Action = "AP";
  for (int i = 0; i < accounts; ++i) {
    window.WrittenFiles.Add("C:\\Jobs\\tl-bench" + std::to_string(i) + ".DAT");
    window.WrittenAccounts.Add("A" + std::to_string(100000 + i));
  }
  for (auto _ : state) window.Form.WriteQueueFile();
  std::string queue;
  if (!win::ReadWholeFile(window.Form.QueueFileName, queue)) std::abort();
  state.counters["accounts"] = accounts;
  state.counters["queue_file_kB"] = static_cast<double>(queue.size()) / 1e3;
}
BENCHMARK(BM_QueueFile)
    ->Apply(bench_support::FastestOfRepetitions)
    ->ArgName("accounts")
    ->Arg(2000)
    ->Arg(11664)
    ->Arg(46656)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TTimeReporter times;
  if (!bench_support::RunBenchmarks(argc, argv, times)) return 1;
  std::printf("\nQueue file through the engine, one file per account:\n");
  bench_support::PrintAgainstLimit(times, " 2,000 accounts", "BM_QueueFile/accounts:2000", 50);
  bench_support::PrintAgainstLimit(times, "46,656 accounts", "BM_QueueFile/accounts:46656", 1000);
  bench_support::PrintGrowth(times, "11,664 -> 46,656 accounts", "BM_QueueFile/accounts:11664",
                             "BM_QueueFile/accounts:46656", 4, 5);
  return 0;
}
