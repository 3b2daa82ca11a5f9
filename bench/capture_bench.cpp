// The capture converter's hot paths: the cipher over a buffer and over a real
// capture file's content, and a whole print job through the extraction into
// capture file bytes. Bytes per second are of the cipher's buffer or content
// and of the job's PostScript respectively; two job sizes show that the cost
// grows linearly with the pages. Each run starts from fresh memory for the
// rows, as a converter process does.
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <benchmark/benchmark.h>

#include "capture/check_record.h"
#include "capture/text_extraction.h"
#include "capturefile/blank_row_cipher.h"
#include "capturefile/capture_text.h"
#include "capturefile/crypt.h"
#include "tools/jobgen/job_generator.h"

namespace {

constexpr std::size_t kCipherBuffer = 1 << 20;
constexpr std::int32_t kRows = 42;

std::string CipherInput() {
  std::string buffer(kCipherBuffer, ' ');
  for (std::size_t i = 0; i < buffer.size(); i += 7) buffer[i] = static_cast<char>('A' + i % 26);
  return buffer;
}

void BM_Encrypt(benchmark::State& state) {
  std::string buffer = CipherInput();
  capturefile::TCrypt crypt;
  for (auto _ : state) {
    crypt.EncryptBuffer(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_Encrypt);

void BM_Decrypt(benchmark::State& state) {
  std::string buffer = CipherInput();
  capturefile::TCrypt crypt;
  for (auto _ : state) {
    crypt.DecryptBuffer(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_Decrypt);

void BM_EncryptForHandOff(benchmark::State& state) {
  std::string buffer = CipherInput();
  capturefile::TCrypt crypt;
  for (auto _ : state) {
    crypt.EncryptBufferForHandOff(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_EncryptForHandOff);

// Jobs of five accounts, pages of 42 rows as the splitter reads them by
// default; `signatureBytes` 0 leaves only text and rules on the pages, which
// shows the cost per page of the output (4704 bytes a page).
const std::string& Job(std::int32_t pages, std::int32_t signatureBytes) {
  static std::map<std::pair<std::int32_t, std::int32_t>, std::string> jobs;
  std::string& job = jobs[{pages, signatureBytes}];
  if (job.empty()) {
    jobgen::TJobOptions options;
    options.FAccounts = {"A100", "B200", "C300", "D400", "E500"};
    options.FPages = pages;
    options.FRowCount = kRows;
    options.FSignatureBytes = signatureBytes;
    job = jobgen::GenerateJob(options).FText;
  }
  return job;
}

// Each line of `job` to the extraction, as the converter reads them.
void Extract(const std::string& job, capture::TTextExtraction& extraction) {
  const char* next = job.data();
  const char* const end = job.data() + job.size();
  while (next < end && !extraction.EndOfJob()) {
    const char* feed = static_cast<const char*>(std::memchr(next, '\n', end - next));
    if (feed == nullptr) feed = end;
    extraction.ProcessLine(std::string_view(next, feed - next));
    next = feed + 1;
  }
}

// What the converter does with a job: each line to the extraction, the rows
// of all pages into the bytes of the capture file. `alongside` 1 enciphers
// on a second thread while the pages are made, as the converter does; 0 all
// at the end, on this thread; 2 does not encipher at all, which leaves the
// extraction's own cost.
void BM_ExtractAndEncode(benchmark::State& state) {
  const std::int32_t pages = static_cast<std::int32_t>(state.range(0));
  const std::string& job = Job(pages, static_cast<std::int32_t>(state.range(1)));
  const std::int64_t mode = state.range(2);
  std::size_t fileSize = 0;
  for (auto _ : state) {
    capture::TCheckRecord grid(kRows);
    capturefile::TCaptureText pageLines;
    capture::TTextExtraction extraction(grid, pageLines);
    capturefile::TCrypt crypt;
    if (mode == 1) pageLines.EncipherAlongside(crypt);
    Extract(job, extraction);
    if (mode != 2) pageLines.Encipher(crypt);
    fileSize = pageLines.Content().size();
    benchmark::DoNotOptimize(pageLines.Content().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * job.size()));
  state.counters["pages"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["job_bytes_per_page"] = static_cast<double>(job.size()) / pages;
  state.counters["file_bytes"] = static_cast<double>(fileSize);
}
BENCHMARK(BM_ExtractAndEncode)
    ->ArgNames({"pages", "signature_bytes", "alongside"})
    ->Args({5000, 1500, 0})
    ->Args({5000, 1500, 1})
    ->Args({5000, 1500, 2})
    ->Args({20000, 1500, 1})
    ->Args({5000, 0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The plain content of the 5,000-page job's capture file.
const std::string& PlainContent() {
  static const std::string content = [] {
    capture::TCheckRecord grid(kRows);
    capturefile::TCaptureText pageLines;
    capture::TTextExtraction extraction(grid, pageLines);
    Extract(Job(5000, 1500), extraction);
    return std::string(pageLines.Content());
  }();
  return content;
}

// The cipher over a real capture file's content: byte by byte, and with the
// blank rows taken out of the key chain (the table made beforehand).
void BM_EncipherContent(benchmark::State& state) {
  const bool blankRows = state.range(0) != 0;
  std::string content = PlainContent();
  const capturefile::TBlankRowCipher& cipher = capturefile::TBlankRowCipher::Instance();
  for (auto _ : state) {
    capturefile::TCrypt crypt;
    if (blankRows) {
      cipher.Encrypt(crypt, content.data() + 1, content.size() - 1);
    } else {
      crypt.EncryptBuffer(content.data() + 1, content.size() - 1);
    }
    benchmark::DoNotOptimize(content.data());
    state.PauseTiming();
    content = PlainContent();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_EncipherContent)->ArgName("blank_rows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
