/*
 * Checks the job generator and its option parser against the capture side and against Ghostscript.
 * Each generated job is fed line by line through the capture extraction, and the tests check where
 * the account ID lands, how many rows each page yields and that no strings are dropped. Other
 * tests check that a seed always gives the same bytes, that CRLF output matches the LF output, how
 * pages cycle through the accounts, and the exact error text for bad options. The last test prints
 * the job with Ghostscript's txtwrite device and requires the same words per page that the
 * extraction captured, with stack depths left unchanged.
 */
#include "tools/jobgen/job_generator.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "capture/check_record.h"
#include "capture/text_extraction.h"
#include "tests/support/temp_prefix.h"

using jobgen::GenerateJob;
using jobgen::ParseJobOptions;
using jobgen::TJobOptions;

namespace {

// The rows of all pages lie back to back, so the tests find row r of page p at index p * rowCount
// + r.
struct TPages {
  std::vector<std::string> rows;
  std::vector<capture::TDroppedStrings> dropped;
};

// Runs a job through the extraction, one line per line feed (a carriage
// return before it stays in the line).
TPages Extract(const std::string& job, std::int32_t rowCount) {
  // Callers pass the job's own row count, so each page yields exactly rowCount rows.
  capture::TCheckRecord grid(rowCount);
  TPages pages;
  capturefile::TCaptureText pageLines;
  capture::TTextExtraction extraction(grid, pageLines);
  std::size_t start = 0;
  while (start < job.size()) {
    // With no further line feed, end is npos and substr takes the rest of the job; a final line
    // feed ends the loop without an extra empty line.
    const std::size_t end = job.find('\n', start);
    extraction.ProcessLine(std::string_view(job).substr(start, end - start));
    start = end == std::string::npos ? job.size() : end + 1;
  }
  pages.rows = pageLines.Lines();
  pages.dropped = extraction.DroppedStrings();
  return pages;
}

std::string Trimmed(const std::string& text) {
  // Only spaces are stripped, at both ends; empty or all-space text gives "".
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The blank-separated words of every line of `text` that has any.
std::vector<std::vector<std::string>> WordLines(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::vector<std::string>> wordLines;
  // Blank lines are skipped, so comparing two results ignores column spacing and empty rows but
  // not word order or line grouping.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> wordLine;
    for (std::string word; words >> word;) wordLine.push_back(word);
    if (!wordLine.empty()) wordLines.push_back(std::move(wordLine));
  }
  return wordLines;
}

// Runs a shell command line; its exit code, and in `output` what it wrote to
// standard output and standard error.
int RunShell(const std::string& command, std::string& output) {
  // Standard error is merged into the output, and standard input comes from /dev/null so a command
  // that reads input gets end of file at once.
  FILE* pipe = ::popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  // A command killed by a signal reports -1, the same as a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The cases put the account line first, in the middle and on the last row (70 of 70, 42 of 42, 30
// of 30), and vary the font matrix size and the title length.
TEST(JobGenerator, AccountIdsLandInColumnsOneToEightOfTheirLine) {
  const struct {
    std::int32_t fontSize;
    std::int32_t accountLine;
    std::int32_t rows;
    std::string title;
  } cases[] = {
      {83, 1, 70, "Check Run"},   {83, 5, 70, "Check Run"}, {83, 70, 70, "Direct Deposit"},
      {100, 1, 70, "Check Run"},  {100, 42, 42, "Payroll"}, {60, 12, 70, "Direct"},
      {120, 30, 30, "Check Run"},
  };
  for (const auto& c : cases) {
    TJobOptions options;
    options.FAccounts = {"A100", "B200", "12345678"};
    options.FPagesPerAccount = 2;
    options.FFontSize = c.fontSize;
    options.FAccountLine = c.accountLine;
    options.FRowCount = c.rows;
    options.FTitle = c.title;
    const jobgen::TGeneratedJob job = GenerateJob(options);
    const std::string where = "font " + std::to_string(c.fontSize) + ", line " +
                              std::to_string(c.accountLine) + ", title " + c.title;
    // Three accounts, two pages each and FPages 0 give each account twice in a row.
    ASSERT_EQ(job.FPageAccounts,
              (std::vector<std::string>{"A100", "A100", "B200", "B200", "12345678", "12345678"}))
        << where;
    const TPages pages = Extract(job.FText, c.rows);
    // For example, 6 pages of 70 rows must give 420 rows.
    ASSERT_EQ(pages.rows.size(), job.FPageAccounts.size() * c.rows) << where;
    EXPECT_TRUE(pages.dropped.empty()) << where;
    for (std::size_t page = 0; page < job.FPageAccounts.size(); ++page) {
      const std::string& line = pages.rows[page * c.rows + c.accountLine - 1];
      // The first check allows padding inside columns 1 to 8; the second requires the ID to start
      // in column 1, so "A100" may not drift right.
      EXPECT_EQ(Trimmed(line.substr(0, 8)), job.FPageAccounts[page]) << where << ", page " << page;
      EXPECT_EQ(line.substr(0, job.FPageAccounts[page].size()), job.FPageAccounts[page]) << where;
    }
    // These rows of the first page must hold the amount in words on row 14 and the payee caption
    // at column 10, whatever the font size and title.
    EXPECT_NE(pages.rows[13].find("dollars and"), std::string::npos) << where;
    EXPECT_EQ(pages.rows[10].find("Pay to the order of"), 9u) << where;
  }
}

TEST(JobGenerator, SameSeedSameBytesAndCrlfGivesTheSamePages) {
  TJobOptions options;
  options.FPages = 20;
  const std::string first = GenerateJob(options).FText;
  EXPECT_EQ(GenerateJob(options).FText, first);
  options.FSeed = 2;
  EXPECT_NE(GenerateJob(options).FText, first);

  options.FSeed = 1;
  options.FCrlf = true;
  const std::string crlf = GenerateJob(options).FText;
  std::string withoutCarriageReturns;
  for (char c : crlf)
    if (c != '\r') withoutCarriageReturns += c;
  // Removing every carriage return restores the LF job byte for byte, so CRLF adds a carriage
  // return and changes nothing else.
  EXPECT_EQ(withoutCarriageReturns, first);
  // The extraction gives the same rows even though each CRLF line reaches it with a trailing
  // carriage return.
  EXPECT_EQ(Extract(crlf, 70).rows, Extract(first, 70).rows);
}

TEST(JobGenerator, PagesCycleThroughTheAccounts) {
  TJobOptions options;
  options.FAccounts = {"X1", "Y2"};
  // With the default of one page per account, 5 pages over two accounts cycle X1, Y2, X1, Y2, X1.
  options.FPages = 5;
  EXPECT_EQ(GenerateJob(options).FPageAccounts,
            (std::vector<std::string>{"X1", "Y2", "X1", "Y2", "X1"}));
  options.FAccounts.clear();
  options.FPages = 0;
  // No accounts and FPages 0: three IDs drawn from the seed, one page each, each six characters
  // long.
  const std::vector<std::string> drawn = GenerateJob(options).FPageAccounts;
  ASSERT_EQ(drawn.size(), 3u);
  for (const std::string& id : drawn) EXPECT_EQ(id.size(), 6u) << id;
}

TEST(JobOptions, Parse) {
  std::string error;
  const std::optional<TJobOptions> options =
      ParseJobOptions({"--accounts", "A1,B2", "--account-line", "3", "--font-size", "100",
                       "--pages-per-account", "2", "--pages", "9", "--crlf", "--seed", "42",
                       "--title", "Direct", "--rows", "42", "--output", "job.ps"},
                      error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->FAccounts, (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(options->FAccountLine, 3);
  EXPECT_EQ(options->FFontSize, 100);
  EXPECT_EQ(options->FPagesPerAccount, 2);
  EXPECT_EQ(options->FPages, 9);
  EXPECT_TRUE(options->FCrlf);
  EXPECT_EQ(options->FSeed, 42u);
  EXPECT_EQ(options->FTitle, "Direct");
  EXPECT_EQ(options->FRowCount, 42);
  EXPECT_EQ(options->FOutput, "job.ps");
}

// Each case must fail with exactly this message. The account-line case relies on the default of 70
// rows, and "29" is one below the row minimum.
TEST(JobOptions, Mistakes) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--pages"}, "--pages needs a value"},
      {{"--pages", "0"}, "--pages needs a number from 1 to 10000000, not 0"},
      {{"--font-size", "83x"}, "--font-size needs a number from 10 to 1000, not 83x"},
      {{"--rows", "29"}, "--rows needs a number from 30 to 100000, not 29"},
      {{"--seed", "-1"}, "--seed needs a number of 0 or more, not -1"},
      {{"--accounts", "A100,123456789"},
       "account ID \"123456789\" must be 1 to 8 characters without blanks, parentheses or "
       "backslashes"},
      {{"--accounts", "A1,,B2"},
       "account ID \"\" must be 1 to 8 characters without blanks, parentheses or backslashes"},
      {{"--accounts", "A(1)"},
       "account ID \"A(1)\" must be 1 to 8 characters without blanks, parentheses or backslashes"},
      {{"--account-line", "71"}, "--account-line must not exceed --rows (70)"},
      {{"--colour", "red"}, "unknown argument --colour"},
      {{"stray"}, "unknown argument stray"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseJobOptions(c.args, error)) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

// The job is PostScript that prints: Ghostscript's text device reads it
// without a word of complaint, leaves its stacks as it found them, gives one
// page per check and finds on each page the words of the converter's rows,
// line by line.
TEST(JobGenerator, GhostscriptPrintsTheWordsTheConverterCaptures) {
  // Signature sizes cover a full 50-row image (1500), 31 bytes (a full row plus one byte padded
  // with white), a single byte and no image data at all.
  const struct {
    std::int32_t fontSize;
    std::int32_t signatureBytes;
    std::int32_t accountLine;
    std::string title;
    bool crlf;
  } cases[] = {
      {83, 1500, 1, "Check Run", false}, {100, 1500, 3, "Payroll", false},
      {83, 31, 1, "Check Run", true},    {60, 1, 12, "Direct", false},
      {120, 0, 30, "Check Run", false},
  };
  // After the job, Ghostscript tells the depths of its dictionary and operand
  // stacks: a job that leaves either deeper than it found them piles up its
  // pages' dictionaries or values.
  const std::string stackDepths = " -c \"countdictstack = count =\"";
  // The baseline depths come from a run with no job at all.
  std::string untouchedDepths;
  ASSERT_EQ(
      RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage" + stackDepths, untouchedDepths),
      0);
  for (const auto& c : cases) {
    TJobOptions options;
    options.FAccounts = {"A100", "B200"};
    options.FPagesPerAccount = 2;
    options.FFontSize = c.fontSize;
    options.FSignatureBytes = c.signatureBytes;
    options.FAccountLine = c.accountLine;
    options.FTitle = c.title;
    options.FCrlf = c.crlf;
    const std::string job = GenerateJob(options).FText;
    const std::string where = "font " + std::to_string(c.fontSize) + ", signature " +
                              std::to_string(c.signatureBytes) + " bytes";
    const testing_support::TempDir folder;
    testing_support::WriteFile(folder.path() / "job.ps", job);
    std::string output;
    // page%d in the output name makes Ghostscript write one file per page, page1.txt onward.
    ASSERT_EQ(RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" +
                           (folder.path() / "page%d.txt").string() + " " +
                           (folder.path() / "job.ps").string() + stackDepths,
                       output),
              0)
        << where << ": " << output;
    // With -q, any warning or error text would also make the output differ from the bare depths.
    EXPECT_EQ(output, untouchedDepths) << where;

    std::string lineFeedsOnly = job;
    std::erase(lineFeedsOnly, '\r');
    // The options leave FRowCount at 70, so the extraction uses 70 rows.
    const std::vector<std::string> rows = Extract(lineFeedsOnly, 70).rows;
    // Two accounts with two pages each give 4 pages of 70 rows, 280 in all.
    ASSERT_EQ(rows.size(), 4u * 70) << where;
    for (std::size_t page = 0; page < 4; ++page) {
      std::string capturedPage;
      for (std::size_t row = 0; row < 70; ++row) capturedPage += rows[page * 70 + row] + "\n";
      const std::filesystem::path printed =
          folder.path() / ("page" + std::to_string(page + 1) + ".txt");
      EXPECT_EQ(WordLines(testing_support::ReadFile(printed)), WordLines(capturedPage))
          << where << ", page " << page + 1;
    }
    // A fifth page file would mean a page beyond the four checks.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "page5.txt")) << where;
  }
}
