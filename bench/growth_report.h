// The figures a benchmark program prints after its table: each run's time
// by its name, as the console reporter shows it, and lines that set a time
// against its limit or the time of a larger input against a smaller one's
// (four times the input should cost at most five times as much).
//
// A shared machine's other work only ever adds time, and on a few tens of
// milliseconds it adds enough to move a ratio by a fifth; benchmarks that
// are repeated (FastestOfRepetitions) are figured by their fastest repetition.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench_support {

inline constexpr char kFastest[] = "fastest";

// Which time of a run a figure uses: the CPU time moves less with the load
// of a shared machine; the real time counts what other processes (the
// database server) do for the run.
enum class TClock { Cpu, Real };

// The console table, with every iteration run's times kept by its name
// ("BM_QueueFile/accounts:2000"), in the table's time unit.
class TTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The fastest of repetitions stands under the benchmark's own name,
      // without "/repeats:N".
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == kFastest) {
        benchmark::BenchmarkName name = run.run_name;
        name.repetitions.clear();
        FTimes[name.str()] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of the run `name`; 0 when it did not run.
  double Time(const std::string& name, TClock clock = TClock::Cpu) const {
    const auto found = FTimes.find(name);
    if (found == FTimes.end()) return 0;
    return clock == TClock::Cpu ? found->second.first : found->second.second;
  }

 private:
  std::map<std::string, std::pair<double, double>> FTimes;  // CPU, real
};

// For Apply: runs each of the benchmark's cases five times and reports
// their mean, median and spread and the fastest, which the figures use.
inline void FastestOfRepetitions(benchmark::internal::Benchmark* benchmark) {
  benchmark->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      kFastest, [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
      });
}

inline const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

// "  <label>: <t> ms   (limit <limit> ms: met)"; nothing when it did not run.
inline void PrintAgainstLimit(const TTimeReporter& times, const std::string& label,
                              const std::string& name, double limitMs, TClock clock = TClock::Cpu) {
  const double ms = times.Time(name, clock);
  if (ms <= 0) return;
  std::printf("  %s: %10.2f ms   (limit %g ms: %s)\n", label.c_str(), ms, limitMs,
              Verdict(ms <= limitMs));
}

// "  <label>: <small> ms -> <large> ms, <factor>x the input costs <r>x
// (limit <limit>x: met)".
inline void PrintGrowth(const TTimeReporter& times, const std::string& label,
                        const std::string& smallName, const std::string& largeName, double factor,
                        double limit, TClock clock = TClock::Cpu) {
  const double small = times.Time(smallName, clock);
  const double large = times.Time(largeName, clock);
  if (small <= 0 || large <= 0) return;
  const double ratio = large / small;
  std::printf("  %s: %.2f ms -> %.2f ms, %gx the input costs %.2fx   (limit %gx: %s)\n",
              label.c_str(), small, large, factor, ratio, limit, Verdict(ratio <= limit));
}

// Where a benchmark's temporary files go: to /dev/shm unless TMPDIR says
// otherwise, so that the disk does not set the pace; or where TMPDIR puts
// them, for a run whose disk writes are part of what it measures.
enum class TTemporaries { InMemory, OnDisk };

// Runs the benchmarks named on the command line with `times` as reporter;
// false when the command line holds something unknown.
inline bool RunBenchmarks(int argc, char** argv, TTimeReporter& times,
                          TTemporaries temporaries = TTemporaries::InMemory) {
  if (temporaries == TTemporaries::InMemory && std::getenv("TMPDIR") == nullptr &&
      std::filesystem::is_directory("/dev/shm")) {
    ::setenv("TMPDIR", "/dev/shm", 1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  return true;
}

}  // namespace bench_support
