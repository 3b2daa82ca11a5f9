// The converter program end to end: sample jobs on its standard input, the
// capture file it writes, the follow-up program it starts and the lines it
// leaves on standard error.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/printer_config.h"
#include "capture/tests/converter_harness.h"
#include "platform/text.h"
#include "tests/support/recorder/record.h"
#include "tests/support/temp_prefix.h"
#include "tools/jobgen/job_generator.h"

namespace fs = std::filesystem;
using namespace converter_testing;
using testing_support::TempPrefix;
using testing_support::TRecorderRecord;
using testing_support::TScopedVariable;

namespace {

// The name of the effective user, which the session lists give as a session's owner; empty when
// the user has no password entry.
std::string OwnUserName() {
  const passwd* user = ::getpwuid(::geteuid());
  return user != nullptr ? user->pw_name : "";
}

// A fresh machine named PC7 whose console session belongs to the user the
// tests run as, with the follow-up record in the prefix.
struct TMachine {
  // The members are built before this body runs, so the computer name and sessions go into the
  // fresh prefix.
  TMachine() {
    SetComputerName("PC7");
    SetSessions({{"0", OwnUserName()}});
  }

  // The follow-up program's record, once every program it started has ended.
  std::optional<TRecorderRecord> FollowUp() {
    // Waiting for every orphan first means the follow-up has finished writing its record. No
    // record means no follow-up was started, or it wrote none.
    orphans.WaitForOrphans();
    TRecorderRecord record;
    if (!testing_support::ReadRecorderRecord(recordFile, record)) return std::nullopt;
    return record;
  }

  // Declared first because recordFile is built from it. As the last member destroyed, it outlives
  // the orphans' wait and the restored variable.
  TempPrefix prefix;
  fs::path recordFile = prefix.root() / "follow-up.record";
  // Tells the recorder where to write its record, for as long as the machine lives.
  TScopedVariable recorderOut{"ARGV_RECORDER_OUT", recordFile.string()};
  // Its destructor runs first when the machine leaves scope, so each case waits for every started
  // program before the prefix goes away.
  TOrphans orphans;
};

// Three pages by default, from an account list that names A100 twice.
std::string CheckRun(std::int32_t pages = 3) {
  jobgen::TJobOptions options;
  options.FAccounts = {"A100", "B200", "A100"};
  options.FPages = pages;
  return jobgen::GenerateJob(options).FText;
}

// A non-zero exit fails the test with the standard error as its message, but the result is still
// returned for further checks.
TConverterResult Convert(const std::string& job, std::vector<std::string> args = {},
                         fs::path workingDirectory = {}) {
  TConverterStart start;
  start.FInput = job;
  start.FArgs = std::move(args);
  start.FWorkingDirectory = std::move(workingDirectory);
  TConverterResult result = RunConverter(start);
  EXPECT_EQ(result.FExitCode, 0) << result.FStderr;
  return result;
}

std::string Capitalised(const std::string& name) {
  // Upper-cases only the first character, counting from 1 as win::Copy does here; for example
  // "tester" becomes "Tester".
  return win::UpperCase(win::Copy(name, 1, 1)) + std::string(win::Copy(name, 2, name.size()));
}

// The full line the converter writes for an error: Box("x") is kStderrPrefix, then x, then a line
// feed.
std::string Box(const std::string& text) { return kStderrPrefix + text + "\n"; }

// The only capture file in `folder`, checked against the expected rows.
void ExpectCaptureFile(const fs::path& folder, const std::vector<std::string>& rows,
                       const std::string& where) {
  // ASSERT_EQ returns only from this helper, so the calling test goes on with its later checks.
  const std::vector<fs::path> files = CaptureFilesIn(folder);
  ASSERT_EQ(files.size(), 1u) << where << ": in " << folder;
  // The name is TL-, the computer name, three groups of digits of the given lengths, and .ruz.
  EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                               std::regex(R"(TL-PC7-\d{5,8}-\d{4,9}-\d{1,5}\.ruz)")))
      << where << ": " << files[0];
  EXPECT_EQ(testing_support::ReadFile(files[0]), EncodedFile(rows)) << where;
}

}  // namespace

TEST(Converter, WritesTheEncodedRowsIntoFilePath) {
  const struct {
    std::optional<std::string> filePath;  // nothing: no value; the key is missing
    const char* expectedFolder;           // below drive C:, the run starting in C:\Work
  } cases[] = {
      {"C:\\Capture", "Capture"},
      {"C:\\Capture\\", "Capture"},
      {"c:\\CAPTURE", "CAPTURE"},
      // An empty value becomes "\", the root of the current drive.
      {"", ""},
      // Without the key the file goes to the current folder.
      {std::nullopt, "Work"},
  };
  // Three pages of 70 rows each, the page height used when ExpandTo is not set.
  const std::string job = CheckRun();
  const std::vector<std::string> rows = ExtractRows(job, 70);
  ASSERT_EQ(rows.size(), 3u * 70);
  // Each case gets a fresh machine, so no FilePath or file from an earlier case remains.
  for (const auto& c : cases) {
    const std::string where = c.filePath ? "FilePath \"" + *c.filePath + "\"" : "no key";
    TMachine machine;
    // The run starts in C:\Work, which must exist; otherwise the child's chdir fails and it exits
    // with 125.
    fs::create_directory(machine.prefix.driveC() / "Work");
    if (c.filePath) WritePrinterString("FilePath", *c.filePath);
    const TConverterResult result = Convert(job, {}, machine.prefix.driveC() / "Work");
    EXPECT_EQ(result.FStderr, "") << where;
    // An empty expected folder means drive C itself.
    ExpectCaptureFile(machine.prefix.driveC() / c.expectedFolder, rows, where);
  }
}

TEST(Converter, PagesHaveSeventyRowsWithoutExpandTo) {
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  const std::string job =
      "%!PS-Adobe-3.0\n"
      "%%Title: Test\n"
      "/F0S100 F0 [100 0 0 -100 0 0 ] mFS\n"
      "F0S100 sf\n"
      "300 1003 M (HELLO) s\n"
      "851 2005 M (WORLD) s\n"
      "%%SowPage\n"
      "%%EOF\n";
  // The expected page: 70 blank rows of 110 characters, with HELLO at row 10 column 0 and WORLD at
  // row 20 column 9, where the coordinates above land.
  std::vector<std::string> rows(70, std::string(110, ' '));
  rows[10].replace(0, 5, "HELLO");
  rows[20].replace(9, 5, "WORLD");
  // With no ExpandTo, the page keeps all 70 rows even though its last string is on row 20.
  EXPECT_EQ(Convert(job).FStderr, "");
  ExpectCaptureFile(machine.prefix.driveC() / "Capture", rows, "one page");
}

TEST(Converter, LineEndsAndTheEndOfInput) {
  const std::string job = CheckRun(2);
  const std::vector<std::string> both = ExtractRows(job, 70);
  const std::vector<std::string> first(both.begin(), both.begin() + 70);
  // The first page end, so the search below starts inside the second page.
  const std::size_t firstPageEnd = job.find("%%SowPage");
  // A text-drawing line in the middle of the second page.
  const std::size_t inSecondPage = job.find(" M (", firstPageEnd) + 2;
  std::string crlf;
  // Each line feed becomes a carriage return and line feed; the run must give the same rows as
  // with line feeds alone.
  for (const char c : job) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

  // The byte 26 lands between the M and its string. Only the first page's rows are then expected,
  // because the page it cuts short is not written. The whole page appended after the job's end
  // likewise adds nothing.
  const struct {
    const char* what;
    std::string input;
    // A reference: both and first outlive the table.
    const std::vector<std::string>& rows;
  } cases[] = {
      {"line feeds", job, both},
      {"carriage returns and line feeds", crlf, both},
      {"no line feed after the last line", job.substr(0, job.size() - 1), both},
      {"a whole page after the end of the job", job + CheckRun(1), both},
      {"a byte 26 in the second page",
       job.substr(0, inSecondPage) + "\x1A" + job.substr(inSecondPage), first},
  };
  for (const auto& c : cases) {
    TMachine machine;
    WritePrinterString("FilePath", "C:\\Capture");
    EXPECT_EQ(Convert(c.input).FStderr, "") << c.what;
    ExpectCaptureFile(machine.prefix.driveC() / "Capture", c.rows, c.what);
  }
}

TEST(Converter, NoCompletedPageMeansNoFileNoFollowUpAndNoMessage) {
  const std::string job = CheckRun(1);
  std::string withoutPageEnds = job;
  // Each "%%SowPage" becomes "%%NoPage", so no page ends. The search restarts from the beginning
  // and stops once none is left.
  for (std::size_t at; (at = withoutPageEnds.find("%%SowPage")) != std::string::npos;) {
    withoutPageEnds.replace(at, 9, "%%NoPage");
  }
  const struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"empty input", ""},
      {"pages that never end", withoutPageEnds},
      {"the end of the job first", "%%EOF\n" + job},
      {"a byte 26 first", "\x1A" + job},
  };
  for (const auto& c : cases) {
    TMachine machine;
    WritePrinterString("FilePath", "C:\\Capture");
    // A Chain is set so that the last check also shows no follow-up is started.
    WritePrinterString("Chain", RecorderChain());
    EXPECT_EQ(Convert(c.input).FStderr, "") << c.what;
    EXPECT_EQ(CaptureFilesIn(machine.prefix.driveC() / "Capture").size(), 0u) << c.what;
    EXPECT_FALSE(machine.FollowUp()) << c.what;
  }
}

TEST(Converter, FollowUpGetsTheQuotedChainAndFileAndIsNotWaitedFor) {
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  WritePrinterString("Chain", RecorderChain());
  // The follow-up stays blocked on this gate, so only a converter that does not wait for it can
  // end.
  TGate gate(machine.prefix.root() / "gate");
  const TScopedVariable waitFifo("ARGV_RECORDER_WAIT_FIFO", gate.Path().string());

  // Convert returns only after the converter has ended; with the gate still closed, that shows the
  // converter did not wait.
  EXPECT_EQ(Convert(CheckRun()).FStderr, "");
  // The converter has ended while its follow-up program still waits.
  EXPECT_FALSE(fs::exists(machine.recordFile));
  // Lets the follow-up go on and write its record.
  gate.Release();

  const std::optional<TRecorderRecord> followUp = machine.FollowUp();
  ASSERT_TRUE(followUp);
  const std::vector<fs::path> files = CaptureFilesIn(machine.prefix.driveC() / "Capture");
  ASSERT_EQ(files.size(), 1u);
  // The follow-up gets the Chain as its program and the new file's full Windows path as its one
  // argument.
  EXPECT_EQ(followUp->Argv, (std::vector<std::string>{
                                RecorderChain(), "C:\\Capture\\" + files[0].filename().string()}));
  // It starts in the root of drive C, compared after resolving the host path.
  EXPECT_EQ(fs::path((*followUp)["cwd"]), fs::canonical(machine.prefix.driveC()));
  EXPECT_EQ((*followUp)["uid"], std::to_string(::geteuid()));
}

TEST(Converter, ChainTextIsUsedUnchanged) {
  // The first chain ends the quotation after the program name and opens a new one. With quotation
  // marks around the whole chain, the pieces become the program, --first and "second word".
  const struct {
    const char* what;
    std::string chain;
    std::vector<std::string> argsBeforeFile;  // after the program
  } cases[] = {
      {"arguments inside the quotation marks",
       RecorderChain() + "\" --first \"second word",
       {"--first", "second word"}},
      // Its own quotation marks stay, doubled up, and only group.
      {"a chain already in quotation marks", "\"" + RecorderChain() + "\"", {}},
  };
  for (const auto& c : cases) {
    TMachine machine;
    WritePrinterString("Chain", c.chain);
    EXPECT_EQ(Convert(CheckRun(1)).FStderr, "") << c.what;
    const std::optional<TRecorderRecord> followUp = machine.FollowUp();
    ASSERT_TRUE(followUp) << c.what;
    // No FilePath is set here, so the file lands in the root of drive C.
    const std::vector<fs::path> files = CaptureFilesIn(machine.prefix.driveC());
    ASSERT_EQ(files.size(), 1u) << c.what;
    std::vector<std::string> expected{RecorderChain()};
    expected.insert(expected.end(), c.argsBeforeFile.begin(), c.argsBeforeFile.end());
    // The key holds no FilePath: the file is in the root of the current drive.
    expected.push_back("\\" + files[0].filename().string());
    EXPECT_EQ(followUp->Argv, expected) << c.what;
  }
}

// The program does not exist, yet the run writes no error and the file is still there.
TEST(Converter, MissingFollowUpProgramGoesUnreported) {
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  WritePrinterString("Chain", "C:\\Apps\\Missing.exe");
  EXPECT_EQ(Convert(CheckRun(1)).FStderr, "");
  EXPECT_EQ(CaptureFilesIn(machine.prefix.driveC() / "Capture").size(), 1u);
}

TEST(Converter, UnwritableFilePathStillStartsTheFollowUpWithTheMissingFile) {
  const struct {
    const char* filePath;
    const char* why;
  } cases[] = {
      {"C:\\No\\Such", "only the last level is created"},
      {"Q:\\Capture", "the drive does not exist"},
      {"C:\\Plain.txt", "a file stands there"},
  };
  for (const auto& c : cases) {
    TMachine machine;
    // Plain.txt is made in every case, so the third FilePath names a file, not a folder.
    testing_support::WriteFile(machine.prefix.driveC() / "Plain.txt", "x");
    WritePrinterString("FilePath", c.filePath);
    WritePrinterString("Chain", RecorderChain());
    // The failed save is reported as one boxed line, while the exit code stays 0, as Convert
    // checks.
    EXPECT_EQ(Convert(CheckRun(1)).FStderr, Box("1 - SaveToFile failed")) << c.why;
    const std::optional<TRecorderRecord> followUp = machine.FollowUp();
    ASSERT_TRUE(followUp) << c.why;
    // The follow-up still runs, with the path the file would have had.
    ASSERT_EQ(followUp->Argv.size(), 2u) << c.why;
    const std::string folder = std::string(c.filePath) + "\\";
    EXPECT_TRUE(followUp->Argv[1].starts_with(folder + "TL-PC7-")) << followUp->Argv[1];
    // No .ruz file exists anywhere in the prefix, so no part of one was left behind.
    for (const auto& entry : fs::recursive_directory_iterator(machine.prefix.root())) {
      EXPECT_NE(entry.path().extension(), ".ruz") << c.why << ": " << entry.path();
    }
  }
}

TEST(Converter, SessionOfTheCommandLineOnlyOnATerminalServer) {
  const std::string me = OwnUserName();
  // Together with ServerNT, this suite entry makes the machine a terminal server in these cases.
  const std::vector<std::string> ts{"Terminal Server"};
  // The user's name in another case is listed first, and nobody is on the
  // console.
  const TSessions consoleEmpty{{"0", ""}, {"1", Capitalised(me)}, {"2", me}};
  // The one line expected whenever a case writes no file.
  const std::string noToken = Box("Failed to find user token: Error Code [1008]");
  // Only on a terminal server does the user name on the command line pick the session, and only by
  // exact match: another letter case or a trailing blank fails. Without a command line, session 0
  // owned by the user succeeds alone, but an added session 4 with nobody on it makes the run fail.
  // Other product types ignore the command line: an empty or missing session 0 fails, and a
  // console owned by the user succeeds whatever name is given.
  const struct {
    const char* what;
    const char* type;
    std::vector<std::string> suite;
    TSessions sessions;
    std::vector<std::string> args;
    // True when the run writes the file and starts the follow-up.
    bool written;
  } cases[] = {
      // clang-format off
      {"terminal server, the user's session", "ServerNT", ts, consoleEmpty, {me}, true},
      {"terminal server, name in other case", "ServerNT", ts, consoleEmpty, {win::UpperCase(me)}, false},
      {"terminal server, trailing blank", "ServerNT", ts, consoleEmpty, {me + " "}, false},
      {"terminal server, no command line: a session nobody is on",
       "ServerNT", ts, {{"0", me}, {"4", ""}}, {}, false},
      {"terminal server, no command line, console taken", "ServerNT", ts, {{"0", me}}, {}, true},
      {"server without terminal services", "ServerNT", {}, consoleEmpty, {me}, false},
      {"domain controller", "LanmanNT", ts, consoleEmpty, {me}, false},
      {"workstation", "WinNT", ts, consoleEmpty, {me}, false},
      {"workstation, command line not read", "WinNT", {}, {{"0", me}}, {"nobody-here"}, true},
      {"no session 0 at all", "WinNT", {}, {{"1", me}}, {me}, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    TMachine machine;
    SetProduct(c.type, c.suite);
    // Replaces the console entry the machine was made with.
    SetSessions(c.sessions);
    WritePrinterString("Chain", RecorderChain());
    const TConverterResult result = Convert(CheckRun(1), c.args);
    EXPECT_EQ(result.FStderr, c.written ? "" : noToken) << c.what;
    // No FilePath is set, so a written file is in the root of drive C.
    EXPECT_EQ(CaptureFilesIn(machine.prefix.driveC()).size(), c.written ? 1u : 0u) << c.what;
    EXPECT_EQ(machine.FollowUp().has_value(), c.written) << c.what;
  }
}

TEST(Converter, SettingsOfTheWrongTypeTakeTheirDefaults) {
  // Each case stores a setting with the wrong type or an out-of-range ExpandTo. The run warns once
  // on standard error, still exits 0, and falls back: FilePath to the root of drive C, ExpandTo to
  // 70 rows.
  const struct {
    const char* what;
    void (*configure)();
    const char* warning;
    const char* folder;  // below drive C:
  } cases[] = {
      {"FilePath a number", [] { WritePrinterInteger("FilePath", 5); },
       "WARNING: the printer setting FilePath is not a text; its default is used\n", ""},
      {"ExpandTo a text",
       [] {
         WritePrinterString("FilePath", "C:\\Capture");
         WritePrinterString("ExpandTo", "42");
       },
       "WARNING: the printer setting ExpandTo is not an integer; its default is used\n", "Capture"},
      {"ExpandTo 0",
       [] {
         WritePrinterString("FilePath", "C:\\Capture");
         WritePrinterInteger("ExpandTo", 0);
       },
       "WARNING: the printer setting ExpandTo is 0, but a page needs at least one row; 70 rows "
       "are used\n",
       "Capture"},
      {"ExpandTo negative",
       [] {
         WritePrinterString("FilePath", "C:\\Capture");
         WritePrinterInteger("ExpandTo", -3);
       },
       "WARNING: the printer setting ExpandTo is -3, but a page needs at least one row; 70 "
       "rows are used\n",
       "Capture"},
  };
  const std::string job = CheckRun();
  for (const auto& c : cases) {
    TMachine machine;
    c.configure();
    EXPECT_EQ(Convert(job).FStderr, c.warning) << c.what;
    ExpectCaptureFile(machine.prefix.driveC() / c.folder, ExtractRows(job, 70), c.what);
  }

  // Chain as an integer is tried on its own machine: the run warns, writes the file in the root of
  // drive C and starts no follow-up.
  TMachine machine;
  WritePrinterInteger("Chain", 1);
  EXPECT_EQ(Convert(job).FStderr,
            "WARNING: the printer setting Chain is not a text; its default is used\n");
  EXPECT_EQ(CaptureFilesIn(machine.prefix.driveC()).size(), 1u);
  EXPECT_FALSE(machine.FollowUp());
}

TEST(Converter, StringsBelowTooFewRowsAreDroppedAndReported) {
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  WritePrinterInteger("ExpandTo", 30);
  // Laid out for 70 rows: the account line and the stub fall below row 30.
  jobgen::TJobOptions options;
  options.FAccounts = {"A100", "B200"};
  // The account line goes on row 60, past the 30 rows a page has here.
  options.FAccountLine = 60;
  const std::string job = jobgen::GenerateJob(options).FText;

  const TConverterResult result = Convert(job);
  std::vector<capture::TDroppedStrings> dropped;
  // Extracting with 30 rows gives both the rows to compare and the strings that fell outside them.
  const std::vector<std::string> rows = ExtractRows(job, 30, &dropped);
  ASSERT_EQ(rows.size(), 2u * 30);
  ExpectCaptureFile(machine.prefix.driveC() / "Capture", rows, "30 rows");
  // Both pages drop something, so each gets its own line, built here in the converter's wording.
  ASSERT_EQ(dropped.size(), 2u);
  std::string report;
  for (const capture::TDroppedStrings& page : dropped) {
    EXPECT_GT(page.FCount, 0);
    report += "ERROR: page " + std::to_string(page.FPage) + " lost " + std::to_string(page.FCount) +
              " string(s) placed outside its 30 rows (ExpandTo)\n";
  }
  // The converter's standard error must be exactly these lines, in page order.
  EXPECT_EQ(result.FStderr, report);
}

TEST(Converter, ALongJobIsTheFileOfItsRowsEncipheredInOneRun) {
  // The converter enciphers pages on a second thread while it reads later
  // ones; the file must be what one key chain over all rows gives.
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  const std::string job = LongJobWithOddPages();
  std::vector<capture::TDroppedStrings> dropped;
  const std::vector<std::string> rows = ExtractRows(job, 70, &dropped);
  // Only whole pages, and more than 450 of them: the 400 generated pages plus the inserted empty
  // ones.
  ASSERT_EQ(rows.size() % 70, 0u);
  ASSERT_GT(rows.size(), 450u * 70);
  const std::string blank(110, ' ');
  // A page counts as empty when all 70 of its rows are blank; the 57 inserted pages should pass
  // the bound of 50.
  std::size_t emptyPages = 0;
  for (std::size_t first = 0; first < rows.size(); first += 70) {
    emptyPages += std::all_of(rows.begin() + first, rows.begin() + first + 70,
                              [&](const std::string& row) { return row == blank; });
  }
  EXPECT_GT(emptyPages, 50u);
  // Rows longer than 110 characters come from the 200-character strings.
  EXPECT_GT(std::count_if(rows.begin(), rows.end(),
                          [](const std::string& row) { return row.size() > 110; }),
            100);

  const TConverterResult result = Convert(job);
  ExpectCaptureFile(machine.prefix.driveC() / "Capture", rows, "long job");
  // Every page with a string below row 70 drops something; 37 of the generated pages get one.
  ASSERT_GT(dropped.size(), 30u);
  // DroppedReport builds the expected lines in the same wording the previous test writes out by
  // hand.
  EXPECT_EQ(result.FStderr, DroppedReport(dropped, 70));
}

TEST(Converter, ExpandToAboveWhatAPageHoldsIsCutToTheLimit) {
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  // Far above kMaxRowCount, which the warning gives as 1000.
  WritePrinterInteger("ExpandTo", 50000000);
  const std::string job = CheckRun(1);
  EXPECT_EQ(Convert(job).FStderr,
            "WARNING: the printer setting ExpandTo is 50000000, but a page holds at most 1000 "
            "rows; 1000 rows are used\n");
  // The expected page is cut to kMaxRowCount rows, so one page gives 1000 rows.
  const std::vector<std::string> rows = ExtractRows(job, capture::kMaxRowCount);
  ASSERT_EQ(rows.size(), 1000u);
  ExpectCaptureFile(machine.prefix.driveC() / "Capture", rows, "ExpandTo 50000000");
}

TEST(Converter, AComputerNameWithSeparatorsStaysInFilePath) {
  TMachine machine;
  // Backslashes and dot-dots in the name would climb out of FilePath if they were used as given.
  SetComputerName("\\..\\..\\E\\X");
  WritePrinterString("FilePath", "C:\\Capture\\Jobs\\");
  fs::create_directories(machine.prefix.driveC() / "Capture" / "Jobs");
  const std::string job = CheckRun(1);
  EXPECT_EQ(Convert(job).FStderr, "");
  std::vector<fs::path> written;
  // The whole prefix is searched, so a file that escaped Capture\Jobs would also be found.
  for (const auto& entry : fs::recursive_directory_iterator(machine.prefix.root())) {
    if (entry.path().extension() == ".ruz") written.push_back(entry.path());
  }
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].parent_path(), machine.prefix.driveC() / "Capture" / "Jobs");
  // Every backslash of the name has become an underscore: \..\..\E\X gives _.._.._E_X.
  EXPECT_TRUE(written[0].filename().string().starts_with("TL-_.._.._E_X-")) << written[0];
  EXPECT_EQ(testing_support::ReadFile(written[0]), EncodedFile(ExtractRows(job, 70)));
}

TEST(Converter, TheFollowUpHoldsNoneOfTheConvertersDescriptors) {
  // The converter runs with the job on a file as standard input and its
  // standard error on another; the follow-up has /dev/null for all three
  // and nothing else open.
  TMachine machine;
  WritePrinterString("Chain", RecorderChain());
  EXPECT_EQ(Convert(CheckRun(1)).FStderr, "");
  const std::optional<TRecorderRecord> followUp = machine.FollowUp();
  ASSERT_TRUE(followUp);
  // An empty "fds" entry means the recorder saw no other open descriptor.
  EXPECT_EQ((*followUp)["fds"], "");
  for (const char* fd : {"fd0", "fd1", "fd2"}) EXPECT_EQ((*followUp)[fd], "/dev/null") << fd;
}

TEST(Converter, AKilledConversionLeavesNoFileOrTheWholeFileAndNothingElse) {
  TMachine machine;
  WritePrinterString("FilePath", "C:\\Capture");
  // The largest page height, so every page is large and the file big.
  WritePrinterInteger("ExpandTo", capture::kMaxRowCount);
  const fs::path folder = machine.prefix.driveC() / "Capture";
  fs::create_directory(folder);
  // Some 13 MB, so that the write takes a while.
  const std::string job = CheckRun(120);
  // The complete file a finished run writes; any file left in the folder must equal it.
  const std::string whole = EncodedFile(ExtractRows(job, capture::kMaxRowCount));

  // A fixed seed repeats the same delays on every run of the test.
  std::mt19937 random(20240305);
  int complete = 0;
  constexpr int kKills = 25;
  for (int attempt = 0; attempt < kKills; ++attempt) {
    // The kill comes at a random moment after the converter has begun to
    // write its file (it holds a file in the folder open).
    const auto delay =
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random));
    TConverterStart start;
    start.FInput = job;
    // Busy-waits until the converter holds a file in the folder, then for up to the delay longer,
    // and then kills it. Both waits stop early if the converter ends first. Killing an ended child
    // is harmless, since it is not yet reaped and its pid is still its own.
    start.FWhileRunning = [&](pid_t pid) {
      while (!HoldsFileIn(pid, folder) && !HasEnded(pid)) {
      }
      const auto killAt = std::chrono::steady_clock::now() + delay;
      while (std::chrono::steady_clock::now() < killAt && !HasEnded(pid)) {
      }
      ::kill(pid, SIGKILL);
    };
    // The exit code is not checked, since a killed run gives -1.
    RunConverter(start);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    // A killed run may leave nothing or the finished file, but never a second entry.
    ASSERT_LE(entries.size(), 1u) << "killed " << delay.count() << " us into the write";
    if (entries.empty()) continue;
    EXPECT_TRUE(entries[0].filename().string().starts_with("TL-PC7-")) << entries[0];
    // Comparing with == inside EXPECT_TRUE prints only the path and the delay on failure, not the
    // 13 MB contents.
    EXPECT_TRUE(testing_support::ReadFile(entries[0]) == whole)
        << entries[0] << " killed " << delay.count() << " us into the write";
    ++complete;
    // Removing the file leaves the folder empty for the next attempt.
    fs::remove(entries[0]);
  }
  // How many attempts end with a complete file depends on timing, so the count is only printed.
  std::cout << kKills << " kills during the write left " << complete
            << " complete files, no part of one and nothing else\n";
}
