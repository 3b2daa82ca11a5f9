// The clean-up after a printed run (CleanUpProcessedFile) in a capture
// folder of thousands of files: half of them the run's split files, which
// go, half recent capture files, which stay by their age but are looked at
// by every search. Four times the files should cost at most five times as
// much.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/growth_report.h"
#include "platform/files.h"
#include "splitter/ui/cleanup.h"
#include "tests/support/temp_prefix.h"

namespace {

void BM_CleanUpFolder(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  testing_support::TempPrefix prefix;
  win::ForceDirectories("C:\\Jobs");
  win::ForceDirectories("C:\\VEZ");
  const std::filesystem::path folder = prefix.OnDriveC("C:\\Jobs");
  for (int i = 0; i < files / 2; ++i) {
    testing_support::WriteFile(folder / ("tl-" + std::to_string(i) + ".ruz"), "capture");
  }
  const splitter::TFileCleanUp cleanUp;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < files / 2; ++i) {
      testing_support::WriteFile(folder / ("tl-x" + std::to_string(i) + ".DAT"), "pages");
    }
    state.ResumeTiming();
    cleanUp.CleanUpProcessedFile("C:\\Jobs\\tl-0.ruz", "C:\\VEZ\\", true, 3.0);
  }
  int left = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++left;
  if (left != files / 2) state.SkipWithError("the folder does not hold the captures alone");
  state.counters["files"] = files;
}
BENCHMARK(BM_CleanUpFolder)
    ->Apply(bench_support::FastestOfRepetitions)
    ->ArgName("files")
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TTimeReporter times;
  if (!bench_support::RunBenchmarks(argc, argv, times)) return 1;
  std::printf("\nClean-up of a capture folder after a run:\n");
  bench_support::PrintGrowth(times, "2,500 -> 10,000 files", "BM_CleanUpFolder/files:2500",
                             "BM_CleanUpFolder/files:10000", 4, 5);
  return 0;
}
