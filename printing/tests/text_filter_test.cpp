// The text filter: its parts on tables of cases, and the program run on
// real jobs with the real interpreter.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/tests/converter_harness.h"
#include "printing/code_page.h"
#include "printing/converter_dialect.h"
#include "printing/filter_options.h"
#include "printing/tests/host_programs.h"
#include "printing/text_pages.h"
#include "tests/support/temp_prefix.h"
#include "tools/jobgen/job_generator.h"

namespace fs = std::filesystem;
using namespace printing;
using namespace printing_testing;
using converter_testing::ExtractRows;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// ---- Code page

TEST(CodePageTest, UnicodeBecomesTheSystemsBytes) {
  const struct {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"Pay 100", "Pay 100"},
      {"caf\xc3\xa9", "caf\xe9"},                      // Latin-1 range as it is
      {"\xe2\x82\xac 5 \xe2\x80\x99", "\x80 5 \x92"},  // euro sign, right quotation mark
      {"\xef\xac\x81nal", "final"},                    // the fi ligature
      {"\xe4\xb8\xad", "?"},                           // not in the code page
      {"a\nb\x1a"
       "c\x7f",
       "a b c "},               // line feed, Ctrl-Z, delete
      {"\xc2\x85", " "},        // a control character of Unicode
      {"\xff\xc3", "??"},       // not UTF-8
      {"\xc0\xaf", "??"},       // overlong
      {"\xed\xa0\x80", "???"},  // a surrogate
  };
  for (const auto& c : cases) {
    std::string text;
    AppendUtf8AsCodePage(c.utf8, text);
    EXPECT_EQ(text, c.bytes) << c.utf8;
  }
}

// ---- The text device's report

std::string Span(int x, int y, double points, const std::string& text, int advance = 50) {
  // Each character gets a box `advance` units wide on baseline y, and & and < are escaped. The
  // first size attribute is not a number; the expected sizes in the cases follow the second one.
  std::string span = "<span bbox=\"" + std::to_string(x) + " " + std::to_string(y) + " 0 0\" " +
                     "font=\"Any \" size=\"x\" size=\"" + std::to_string(points) + "\">\n";
  for (const char c : text) {
    const std::string value = c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
    span += "<char bbox=\"" + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(x + advance) + " " + std::to_string(y) + "\" c=\"" + value + "\"/>\n";
    x += advance;
  }
  return span + "</span>\n";
}

std::vector<TPageStrings> Read(const std::string& report) {
  // Feeds the whole report at once, then finishes it.
  TTextReportReader reader;
  reader.Read(report);
  reader.Finish();
  return reader.Pages();
}

// With 12 points as 100 units and advance 50: "Pa" ends at 700 and "y t" starts at 710, a gap of
// 10, so it continues. "Pay" ends at 750 and "to" starts at 800, a gap of 50, so a blank is put
// between them. "dollars" ends at 950 and "and" starts at 1011, a gap of 61, still a blank. "to"
// at 900 is 150 after 750 and stays a string of its own.
TEST(TextReportTest, SpansBecomeStringsAtTheirBaselines) {
  // Size 12 points is 100 device units: a piece that starts up to 15 units
  // after the last one ends continues it, up to 60 units it is the next word.
  const struct {
    const char* name;
    std::string report;
    std::vector<TPageStrings> pages;
  } cases[] = {
      {"one span",
       "<page>\n" + Span(600, 1000, 12, "Pay to") + "</page>\n",
       {{{600, 1000, 100, "Pay to"}}}},
      {"pieces that touch are one string",
       "<page>\n" + Span(600, 1000, 12, "Pa") + Span(710, 1000, 12, "y t") +
           Span(850, 1000, 12, "o") + "</page>\n",
       {{{600, 1000, 100, "Pay to"}}}},
      {"a word's gap between pieces is a blank",
       "<page>\n" + Span(600, 1000, 12, "Pay") + Span(800, 1000, 12, "to") + "</page>\n",
       {{{600, 1000, 100, "Pay to"}}}},
      {"a word space that the report's whole units widen by one is still a blank",
       "<page>\n" + Span(600, 1000, 12, "dollars") + Span(1011, 1000, 12, "and") + "</page>\n",
       {{{600, 1000, 100, "dollars and"}}}},
      {"far apart, on other lines or in other sizes they stay apart",
       "<page>\n" + Span(600, 1000, 12, "Pay") + Span(900, 1000, 12, "to") +
           Span(1000, 1100, 12, "the") + Span(1150, 1100, 6, "order") + "</page>\n",
       {{{600, 1000, 100, "Pay"},
         {900, 1000, 100, "to"},
         {1000, 1100, 100, "the"},
         {1150, 1100, 50, "order"}}}},
      {"escapes and characters outside the code page",
       "<page>\n<span bbox=\"5 7 0 0\" font=\"F\" size=\"12\">\n"
       "<char bbox=\"5 7 9 7\" c=\"&amp;&lt;&gt;&quot;&apos;&#x20AC;&#233;&#x4E2D;&bogus;\"/>\n"
       "</span>\n</page>\n",
       {{{5, 7, 100, "&<>\"'\x80\xe9??"}}}},
      {"pages without text stay pages, other lines are ignored",
       "<page>\n</page>\nGPL Ghostscript\n<page>\n" + Span(-40, -3, 12, "x") +
           "<char bbox=\"1 2\" c=\"y\"/>\n<char bbox=\"1 2 3 4\"/>\n</page>\n<page>\n</page>\n",
       {{}, {{-40, -3, 100, "x"}}, {}}},
      {"a character longer than a string is not the device's",
       "<page>\n" + Span(0, 10, 12, "a") + "<char bbox=\"50 10 99 10\" c=\"" +
           std::string(kMaxStringLength + 1, 'x') + "\"/>\n" + Span(50, 10, 12, "b") +
           "<char bbox=\"0 20 9 20\" c=\"" + std::string(kMaxStringLength, 'y') + "\"/>\n",
       {{{0, 10, 100, "ab"}, {0, 20, 100, std::string(kMaxStringLength, 'y')}}}},
  };
  // The last case has no closing page tag, and Finish still ends its page. Characters with only
  // two box numbers or no c are skipped.
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.report), c.pages) << c.name;
  }
}

TEST(TextReportTest, ThePiecesItArrivesInDoNotMatter) {
  const std::string report = "<page>\n" + Span(600, 1000, 12, "Pay to") +
                             Span(900, 1200, 10, "the order of") + "</page>\n<page>\n</page>";
  TTextReportReader reader;
  for (const char c : report) reader.Read(std::string_view(&c, 1));
  reader.Finish();
  EXPECT_EQ(reader.Pages(), Read(report));
  // TextBytes counts the characters kept: 6 for "Pay to" plus 12 for "the order of".
  EXPECT_EQ(reader.TextBytes(), 18u);
  EXPECT_EQ(reader.Pages().size(), 2u);
}

TEST(TextReportTest, ALongRunGoesOnInANewStringAtItsPlace) {
  const std::string text(kMaxStringLength + 5, 'x');
  // With advance 2 and kMaxStringLength + 5 characters, the first string holds kMaxStringLength −
  // 1 characters. The second starts at x = 2 × (kMaxStringLength − 1), where its first character
  // was drawn, and holds the other 6.
  const std::vector<TPageStrings> pages = Read("<page>\n" + Span(0, 10, 12, text, 2));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0].FText.size(), kMaxStringLength - 1);
  EXPECT_EQ(pages[0][1], (TPlacedString{2 * static_cast<int>(kMaxStringLength - 1), 10, 100,
                                        std::string(6, 'x')}));
}

// ---- The dialect

TEST(DialectTest, StringsAreEscapedSoThatNoMarkerIsRead) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"Total (net)", "Total \\(net\\)"},
      {"C:\\Data", "C:\\\\Data"},
      {"50% off", "50% off"},
      {"%%EOF", "%\\%EOF"},
      {"a %%%SowPage", "a %\\%\\%SowPage"},
      {"/DeviceGray dup setcolorspace", "/DeviceGray\\ dup setcolorspace"},
      {"DeviceGray  dup", "DeviceGray  dup"},
  };
  // Parentheses and backslashes are escaped, and each "%%" gets a backslash between its percents
  // while a lone % stays. The blank after "/DeviceGray" is escaped, while "DeviceGray" without the
  // slash is left as it is.
  for (const auto& c : cases) EXPECT_EQ(PostScriptString(c.text), c.escaped) << c.text;
}

TEST(DialectTest, TheConverterPlacesEveryStringAsItWasDrawn) {
  // Matrix 83: with "dollars and" on the first page a column is 47.47 device
  // units wide and a row 74.7 units high, counted from the leftmost string.
  const std::vector<TPageStrings> pages = {
      {{300, 0, 83, "A100"},
       {300, 747, 83, "One dollars and 00/100"},
       {300 + 47 * 30, 747, 83, "%%EOF (net) C:\\x"},
       {300 + 47 * 60, 747, 83, "DeviceGray dup"},
       {300, 1494, 70, "%%SowPage  M (x"}},
      {},
      {{300 + 475, 2241, 83, "%%Title: Direct"}},
  };
  // In the title, the line feed becomes a blank, "%%EOF" becomes "%EOF" and "%%%SowPage" becomes
  // "%SowPage".
  const std::string job = DialectJob("Run\n%%EOF %%%SowPage", pages);
  EXPECT_NE(job.find("\n%%Title: Run %EOF %SowPage\n"), std::string::npos) << job;
  // 83 is the size of most characters, so it goes into the font matrix.
  EXPECT_NE(job.find("\n/F0S83 F0 [83 0 0 -83 0 0 ] mFS\n"), std::string::npos) << job;
  // Three pages of 40 rows give 120, including the empty second page.
  const std::vector<std::string> rows = ExtractRows(job, 40);
  ASSERT_EQ(rows.size(), 120u);
  const auto row = [&](std::size_t page, std::size_t number) {
    return rows[page * 40 + number].substr(0, 80);
  };
  // Rows follow from y by 74.7 units each: 747 gives row 10, 1494 row 20, and 2241 on the third
  // page row 30. The 70-unit string is placed like the rest.
  EXPECT_EQ(row(0, 0), std::string("A100") + std::string(76, ' '));
  // Column n puts a string's first character at character n of the row.
  EXPECT_EQ(row(0, 10),
            "One dollars and 00/100       %%EOF (net) C:x              DeviceGray dup"
            "        ");
  EXPECT_EQ(row(0, 20), std::string("%%SowPage  M (x") + std::string(65, ' '));
  EXPECT_EQ(row(1, 5), std::string(80, ' '));
  EXPECT_EQ(row(2, 30), std::string(9, ' ') + "%%Title: Direct" + std::string(56, ' '));
}

TEST(DialectTest, TheMatrixCarriesTheSizeOfMostCharacters) {
  const std::vector<TPageStrings> pages = {{{0, 0, 100.4, "Heading"}, {0, 100, 83.2, "body"}},
                                           {{0, 0, 82.9, "more body"}}};
  // Sizes round to whole units: "body" and "more body" give 13 characters at 83 against 7 for
  // "Heading" at 100. Pages with no strings give 100.
  EXPECT_EQ(CommonFontSize(pages), 83);
  EXPECT_EQ(CommonFontSize({{}, {}}), 100);
}

TEST(DialectTest, AJobIsInTheDialectWithItsFontDefinitionAndAPageEnd) {
  const std::string font = "/F0S83 F0 [83 0 0 -83 0 0 ] mFS\n";
  const struct {
    std::string job;
    bool dialect;
  } cases[] = {
      {"%!PS-Adobe-3.0\n" + font + "F0S83 setfont\n%%SowPage\n%%EOF\n", true},
      {"%!PS\r\n%%SowPage\r\n" + font, true},
      {"%!PS-Adobe-3.0\n" + font + "F0S83 setfont\nshowpage\n", false},
      {"%!PS-Adobe-3.0\nF0S83 setfont\n%%SowPage\n", false},
      {"%PDF-1.4\n" + font + "%%SowPage\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::istringstream job(c.job);
    // Only a PostScript job holding both the font definition line and the "%%SowPage" line counts,
    // in either order and with either line ending. A showpage instead of "%%SowPage", or a PDF
    // header, does not count.
    EXPECT_EQ(IsConverterDialect(job), c.dialect) << c.job;
  }
}

// ---- Options

TEST(FilterOptionsTest, PaperAndTimeLimitComeFromTheJobsOptions) {
  const struct {
    const char* options;
    const char* paper;
    int seconds;
  } cases[] = {
      {"", "letter", 120},
      {"PageSize=A4 zerurud-time-limit=5", "a4", 5},
      {"media=na_legal_8.5x14in", "legal", 120},
      {"media=iso_a4_210x297mm zerurud-time-limit=121", "a4", 120},
      {"PageSize=Tabloid zerurud-time-limit=0", "letter", 120},
      {"zerurud-time-limit=abc number-up=2", "letter", 120},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaperSizeOf(c.options), c.paper) << c.options;
    // 121 is above the 120 maximum and 0 is below 1, so both give 120. Tabloid is not offered, so
    // Letter.
    EXPECT_EQ(ReadingTimeOf(c.options).count(), c.seconds) << c.options;
  }
}

// ---- The program

TShellRun Filter(const fs::path& job, const std::string& options = "",
                 const std::string& title = "Check Run") {
  // The built filter with CUPS's argument order: job id, user, title, copies, options, file. The
  // title and options are single-quoted for the shell.
  return Shell(std::string(ZERURUD_FILTER_PATH) + " 7 user '" + title + "' 1 '" + options + "' " +
               job.string());
}

std::string CheckRun(const std::vector<std::string>& accounts) {
  jobgen::TJobOptions options;
  options.FAccounts = accounts;
  return jobgen::GenerateJob(options).FText;
}

TEST(TextFilterTest, AJobInTheDialectPassesByteForByte) {
  const TempDir folder;
  for (const bool crlf : {false, true}) {
    jobgen::TJobOptions options;
    options.FAccounts = {"A100", "B200"};
    options.FCrlf = crlf;
    const std::string job = jobgen::GenerateJob(options).FText;
    WriteFile(folder.path() / "job.ps", job);
    const TShellRun run = Filter(folder.path() / "job.ps");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stderr, "");
    EXPECT_EQ(run.Stdout, job);
    // Without a file argument the job comes on standard input.
    const TShellRun piped = Shell("sh -c \"" + std::string(ZERURUD_FILTER_PATH) +
                                  " 7 user t 1 '' <" + (folder.path() / "job.ps").string() + "\"");
    EXPECT_EQ(piped.ExitCode, 0);
    EXPECT_EQ(piped.Stdout, job);
  }
}

TEST(TextFilterTest, AJobPrintedAsPdfGivesTheRowsOfTheOriginal) {
  const TempDir folder;
  const std::string job = CheckRun({"A100", "B200", "C300"});
  const fs::path pdf = ToPdf(job, folder.path(), "run");
  const TShellRun run = Filter(pdf);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr, "");
  EXPECT_EQ(ExtractRows(run.Stdout, 70), ExtractRows(job, 70));
  // The title argument comes out as the job's %%Title line.
  EXPECT_NE(run.Stdout.find("%%Title: Check Run\n"), std::string::npos);
}

// A check drawn one word at a time in a fixed-pitch font, each word a blank
// after the last, as some programs lay out text: the words of a line come
// out as the one string the same line drawn at once would be, so that the
// converter finds "dollars and" and places the page alike.
TEST(TextFilterTest, ACheckDrawnWordByWordGivesTheRowsOfTheSameCheckDrawnByLines) {
  const TempDir folder;
  const char* const lines[] = {"Pay to the order of Acme Supply", "One Thousand dollars and 56/100",
                               "Memo: Invoice 4471"};
  const auto check = [&](const std::string& font, bool wordByWord) {
    // Each page draws the account at the top, then three lines at 700, 680 and 660 points. In
    // word-by-word form, each word is followed by a move of one blank's width.
    std::string job = "%!PS\n<</PageSize [612 792]>> setpagedevice\n/Courier findfont " + font +
                      " scalefont setfont\n72 760 moveto (A100) show\n";
    int y = 700;
    for (const char* line : lines) {
      job += "72.3 " + std::to_string(y) + " moveto\n";
      y -= 20;
      if (!wordByWord) {
        job += std::string("(") + line + ") show\n";
        continue;
      }
      for (const std::string& word : Words(line)) {
        job += "(" + word + ") show ( ) stringwidth rmoveto\n";
      }
    }
    return job + "showpage\n";
  };
  // Sizes at which the report shows some word gaps one device unit wider
  // than a blank of the font.
  for (const char* size : {"9.96", "10.5", "8.0731"}) {
    WriteFile(folder.path() / "lines.ps", check(size, false));
    WriteFile(folder.path() / "words.ps", check(size, true));
    const TShellRun byLines = Filter(folder.path() / "lines.ps");
    const TShellRun byWords = Filter(folder.path() / "words.ps");
    // Only the word-by-word run's exit code is checked; its rows must equal the line-drawn run's
    // rows.
    ASSERT_EQ(byWords.ExitCode, 0) << byWords.Stderr;
    const std::vector<std::string> rows = ExtractRows(byWords.Stdout, 70);
    EXPECT_EQ(rows, ExtractRows(byLines.Stdout, 70)) << size;
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& row) {
                              return row.find("One Thousand dollars and 56/100") !=
                                     std::string::npos;
                            }),
              1)
        << size << "\n"
        << byWords.Stdout;
  }
}

TEST(TextFilterTest, JobsThatCannotBeCapturedEndWithAnErrorAndNoOutput) {
  const TempDir folder;
  const std::string pdf = ReadFile(ToPdf(CheckRun({"A100"}), folder.path(), "run"));
  WriteFile(folder.path() / "damaged.pdf", pdf.substr(0, pdf.size() / 2));
  // "1 0 div" raises an error, the first loop never draws, and the second draws pages forever.
  WriteFile(folder.path() / "not-a-document.ps", "%!PS\n1 0 div\n");
  WriteFile(folder.path() / "loops.ps", "%!PS\n{ 1 pop } loop\n");
  WriteFile(folder.path() / "prints-for-ever.ps",
            "%!PS\n/Courier findfont 10 scalefont setfont\n"
            "{ 72 720 moveto (again) show showpage } loop\n");
  // Writes no-text.pdf into the folder, where the cases below find it by name.
  ToPdf("%!PS\nnewpath 72 72 moveto 300 300 lineto stroke showpage\n", folder.path(), "no-text");
  const struct {
    const char* file;
    const char* options;
    const char* error;
  } cases[] = {
      {"damaged.pdf", "", "the job is not a PDF or PostScript document that can be read"},
      {"not-a-document.ps", "", "the job is not a PDF or PostScript document that can be read"},
      {"no-text.pdf", "", "the job holds no text to capture"},
      {"loops.ps", "zerurud-time-limit=2",
       "the text of the job was not read within 2 seconds, and its reading was stopped"},
      {"prints-for-ever.ps", "zerurud-time-limit=2",
       "the text of the job was not read within 2 seconds, and its reading was stopped"},
  };
  for (const auto& c : cases) {
    const TShellRun run = Filter(folder.path() / c.file, c.options);
    EXPECT_EQ(run.ExitCode, 0) << c.file;
    EXPECT_EQ(run.Stdout, "") << c.file;
    const std::string line = std::string("ERROR: zerurud-filter: ") + c.error + "\n";
    EXPECT_TRUE(run.Stderr.ends_with(line)) << c.file << ": " << run.Stderr;
    // The error line must be the only one starting with "ERROR:", and it must be the last.
    EXPECT_EQ(run.Stderr.find("ERROR:"), run.Stderr.size() - line.size()) << c.file;
  }
}

TEST(TextFilterTest, WrongCallsAreRefused) {
  const TShellRun run = Shell(std::string(ZERURUD_FILTER_PATH) + " 1 user");
  // Three arguments are refused with the usage line and CUPS_BACKEND_FAILED, which is 1.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Stderr, "Usage: zerurud-filter job-id user title copies options [file]\n");
  const TShellRun missing = Shell(std::string(ZERURUD_FILTER_PATH) + " 1 u t 1 '' /nonexistent");
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Stderr, "ERROR: zerurud-filter: cannot open the job /nonexistent\n");
}

}  // namespace
