// The account split end to end: one capture file of 42-line pages whose
// accounts take turns (the order that makes a search over the remaining text
// most expensive) is read, deciphered, split into one enciphered file per
// account and written, as step 4 of a run does it. Two sizes show that the
// cost grows linearly with the pages; the peak resident size during the
// split is set against the size of the capture file. The same split with an
// AccountCodes list that renames every account shows what the lookups cost.
// The figures and their limits are printed at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/growth_report.h"
#include "bench/quiet_view.h"
#include "capturefile/capture_text.h"
#include "capturefile/crypt.h"
#include "platform/files.h"
#include "platform/stringlist.h"
#include "splitter/engine/main_form/main.h"
#include "tests/support/processing_window.h"
#include "tests/support/temp_prefix.h"

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when unreadable.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return 0;
}

// Starts the peak resident size (VmHWM) afresh from the current size.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

constexpr int kLinesPerPage = 42;
constexpr int kAccounts = 2000;
// The split with account codes: two pages for each account.
constexpr int kPagesPerCodedAccount = 2;
constexpr int kRowWidth = 110;

// A capture row: the text, then blanks to the row's width.
std::string Row(const char* format, int a, int b = 0, int c = 0) {
  char text[kRowWidth + 1];
  std::snprintf(text, sizeof text, format, a, b, c);
  std::string row = text;
  row.resize(kRowWidth, ' ');
  return row;
}

// The ID on the account line of `account`'s pages ("A100007").
std::string AccountId(int account) { return "A" + std::to_string(100000 + account); }

// Writes a capture of `pages` pages whose `accounts` accounts take turns and
// returns its size.
std::size_t WriteCapture(const std::string& path, int pages, int accounts) {
  capturefile::TCaptureText text;
  for (int page = 0; page < pages; ++page) {
    const int account = page % accounts;
    text.AppendLine(Row("A%d", 100000 + account));
    for (int line = 2; line <= kLinesPerPage; ++line) {
      text.AppendLine(
          Row("  page %d line %d   Pay to the order of account %d", page + 1, line, account));
    }
  }
  capturefile::TCrypt crypt;
  text.Encipher(crypt);
  if (!win::WriteWholeFile(path, text.Content())) std::abort();
  return text.Content().size();
}

// A run writes its split files anew: the clean-up after every printed run
// deletes them, so the benchmarks delete the previous iteration's, untimed.
void DeleteSplitFiles(const testing_support::TempPrefix& prefix) {
  for (const auto& entry : std::filesystem::directory_iterator(prefix.OnDriveC("C:\\Jobs"))) {
    if (entry.path().extension() == ".DAT") std::filesystem::remove(entry.path());
  }
}

// The settings of an AP run over `capture`, as ReadRunSettings leaves them.
void SetUpSplit(testing_support::TProcessingWindow& window, const std::string& capture) {
  window.SelectedFiles.Add(capture);
  splitter::Tform_Main& form = window.Form;
  form.CurrentFile = capture;
  form.ProductFolder = "C:\\VEZ\\";
  form.Action = "AP";
  form.NumLines = kLinesPerPage;
  form.AccountLine = 1;
  form.AccountCol = 1;
  form.AccountWidth = 8;
  form.EncDec = true;
  form.StripAcctID = true;
}

void MakeFolders() {
  win::ForceDirectories("C:\\Jobs");
  win::ForceDirectories("C:\\VEZ");
}

// Peak memory growth during the split against the capture's size, by pages.
std::map<int, double> gPeakRatio;

void BM_SplitRun(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  testing_support::TempPrefix prefix;
  MakeFolders();
  const std::string capture = "C:\\Jobs\\tl-bench-" + std::to_string(pages) + ".ruz";
  const std::size_t fileSize = WriteCapture(capture, pages, kAccounts);
  std::size_t peakExtra = 0;
  int splitFiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DeleteSplitFiles(prefix);
    state.ResumeTiming();
    bench_support::TQuietView view;
    testing_support::TProcessingWindow window(view);
    SetUpSplit(window, capture);

    ResetPeakMemory();
    const long before = StatusKb("VmRSS");
    window.Form.SplitCaptures();
    const long peak = StatusKb("VmHWM");
    peakExtra = std::max<std::size_t>(peakExtra,
                                      static_cast<std::size_t>(std::max(0L, peak - before)) * 1024);
    splitFiles = window.WrittenFiles.Count();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
  state.counters["split_files"] = splitFiles;
  state.counters["capture_MB"] = static_cast<double>(fileSize) / 1e6;
  state.counters["peak_memory_per_capture_byte"] = static_cast<double>(peakExtra) / fileSize;
  gPeakRatio[pages] = static_cast<double>(peakExtra) / fileSize;
}
BENCHMARK(BM_SplitRun)
    ->ArgName("pages")
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseRealTime();

// Two pages for each account, and `codes` AccountCodes lines that rename the
// first `codes` accounts (none: the split without codes to compare with).
void BM_SplitWithAccountCodes(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const int codes = static_cast<int>(state.range(1));
  const int accounts = pages / kPagesPerCodedAccount;
  testing_support::TempPrefix prefix;
  MakeFolders();
  const std::string capture = "C:\\Jobs\\tl-codes-" + std::to_string(pages) + ".ruz";
  WriteCapture(capture, pages, accounts);
  win::TStringList accountCodes;
  for (int code = 0; code < codes; ++code) {
    accountCodes.Add(AccountId(code) + "=CODE" + std::to_string(code));
  }
  std::string lastAccount;
  for (auto _ : state) {
    state.PauseTiming();
    DeleteSplitFiles(prefix);
    state.ResumeTiming();
    bench_support::TQuietView view;
    testing_support::TProcessingWindow window(view);
    SetUpSplit(window, capture);
    window.Form.AccountCodes = std::make_unique<win::TStringList>(accountCodes);
    window.Form.SplitCaptures();
    if (window.WrittenAccounts.Count() > 0) {
      lastAccount = window.WrittenAccounts[window.WrittenAccounts.Count() - 1];
    }
  }
  if (lastAccount !=
      (codes >= accounts ? "CODE" + std::to_string(accounts - 1) : AccountId(accounts - 1))) {
    state.SkipWithError(("the last account was recorded as " + lastAccount).c_str());
  }
  state.counters["accounts"] = accounts;
  state.counters["codes"] = codes;
}
BENCHMARK(BM_SplitWithAccountCodes)
    ->ArgNames({"pages", "codes"})
    ->Args({5000, 0})
    ->Args({5000, 2500})
    ->Args({20000, 0})
    ->Args({20000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void PrintFigures(const bench_support::TTimeReporter& times) {
  const double small =
      times.Time("BM_SplitRun/pages:20000/iterations:4/real_time", bench_support::TClock::Real);
  const double large =
      times.Time("BM_SplitRun/pages:80000/iterations:4/real_time", bench_support::TClock::Real);
  if (small > 0 && large > 0) {
    const double ratio = large / small;
    const double peak = std::max(gPeakRatio[20000], gPeakRatio[80000]);
    std::printf("\nSplit run, 42-line pages, %d accounts:\n", kAccounts);
    std::printf("  20,000 pages: %8.1f ms   (limit 1000 ms: %s)\n", small,
                bench_support::Verdict(small <= 1000));
    std::printf("  80,000 pages: %8.1f ms   (4x the pages costs %.2fx; limit 5x: %s)\n", large,
                ratio, bench_support::Verdict(ratio <= 5));
    std::printf("  peak memory growth during the split: %.2fx the capture file   (limit 4x: %s)\n",
                peak, bench_support::Verdict(peak <= 4));
  }
  const auto coded = [&](int pages, int codes) {
    return times.Time("BM_SplitWithAccountCodes/pages:" + std::to_string(pages) +
                          "/codes:" + std::to_string(codes) + "/iterations:3/real_time",
                      bench_support::TClock::Real);
  };
  if (coded(20000, 0) > 0 && coded(20000, 10000) > 0) {
    const double ratio = coded(20000, 10000) / coded(20000, 0);
    std::printf("\nSplit with AccountCodes, two pages per account:\n");
    std::printf(
        "  20,000 pages, 10,000 codes: %.1f ms against %.1f ms without codes: %.2fx"
        "   (limit 1.5x: %s)\n",
        coded(20000, 10000), coded(20000, 0), ratio, bench_support::Verdict(ratio <= 1.5));
  }
  if (coded(5000, 2500) > 0 && coded(20000, 10000) > 0) {
    const double ratio = coded(20000, 10000) / coded(5000, 2500);
    std::printf(
        "  5,000 pages with 2,500 codes: %.1f ms; 4x pages and codes costs %.2fx"
        "   (limit 5x: %s)\n",
        coded(5000, 2500), ratio, bench_support::Verdict(ratio <= 5));
  }
  std::printf("  files under %s\n", std::filesystem::temp_directory_path().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::TTimeReporter times;
  if (!bench_support::RunBenchmarks(argc, argv, times)) return 1;
  PrintFigures(times);
  return 0;
}
