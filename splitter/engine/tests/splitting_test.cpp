#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capturefile/capture_codec.h"
#include "splitter/engine/tests/capture_files.h"
#include "splitter/engine/tests/engine_fixture.h"
#include "tests/support/expect_raises.h"
#include "tests/support/fault_env.h"
#include "tests/support/processing_window.h"

namespace splitter {

using testing_support::ExpectRaises;

namespace {

class Splitting : public EngineTest {
 protected:
  // The defaults are 42-line pages, with the account ID in the first 8 characters of each page's
  // first line, stripped and uppercased. Tests change single fields from here.
  void SetUp() override {
    InstallProduct();
    FForm.NumLines = 42;
    FForm.AccountLine = 1;
    FForm.AccountCol = 1;
    FForm.AccountWidth = 8;
    FForm.EncDec = true;
    FForm.StripAcctID = true;
    FForm.Action = "AP";
    FForm.ProductFolder = "C:\\VEZ\\";
    FForm.AccountCodes = std::make_unique<win::TStringList>();
    FForm.CurrentFile = "C:\\Jobs\\tl-x.ruz";
  }

  void Split(const std::vector<std::string>& lines) {
    // The bytes must match EncDec. An encoded capture read with EncDec off, or plain text read
    // with it on, would not split as the tests expect.
    WriteFile(FForm.CurrentFile, FForm.EncDec ? CaptureBytes(lines) : PlainBytes(lines));
    FSelectedFiles.Add(FForm.CurrentFile);
    FForm.SplitCaptures();
  }

  // The plain text of a written file.
  std::string Plain(const std::string& path) const {
    const std::string bytes = ReadFile(path);
    // Written files are decoded only under EncDec, so comparisons are always made on plain text.
    return FForm.EncDec ? capturefile::DecodeHandOffFile(bytes) : bytes;
  }

  static std::vector<std::string> Pages(const std::vector<std::string>& lines,
                                        std::vector<int> pages, int numLines = 42) {
    std::vector<std::string> picked;
    for (int page : pages) {
      picked.insert(picked.end(), lines.begin() + (page - 1) * numLines,
                    lines.begin() + page * numLines);
    }
    return picked;
  }
};

// tl-a.ruz reads whole, yet nothing is written for it either. The failed read of the second
// capture stops the split before any .DAT file exists, so only the captures remain in the folder.
TEST_F(Splitting, ACaptureThatCannotBeReadToItsEndWritesNoSplitFile) {
  // The first file reads whole; the second breaks off after its first
  // kilobyte, as a failing disk or a network share that went away would.
  WriteFile("C:\\Jobs\\tl-a.ruz", CaptureBytes(PageLines({"A100"}, 42)));
  FSelectedFiles.Add("C:\\Jobs\\tl-a.ruz");
  WriteFile(FForm.CurrentFile, CaptureBytes(PageLines({"B200", "C300"}, 42)));
  FSelectedFiles.Add(FForm.CurrentFile);
  testing_support::TFaultEnv env;
  env.FailReadsAfter(1024);
  env.AppliesTo = [](const std::filesystem::path& file) { return file.filename() == "tl-x.ruz"; };
  if (auto error = testing_support::ExpectRaises<win::EInOutError>([&] { FForm.SplitCaptures(); },
                                                                   "Stream read error")) {
    EXPECT_EQ(error->ErrorCode, win::ERROR_READ_FAULT);
  }
  EXPECT_EQ(FWrittenFiles.Count(), 0);
  for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\Jobs"))) {
    EXPECT_EQ(entry.path().extension(), ".ruz") << entry.path();
  }
}

TEST_F(Splitting, OneFilePerAccountInPageOrder) {
  const auto lines = PageLines({"A100", "B200", "A100"}, 42);
  Split(lines);
  // A100's pages 1 and 3 merge into file 000, and B200 gets 001. Numbers follow each account's
  // first page.
  EXPECT_EQ(Entries(FWrittenFiles),
            (std::vector<std::string>{"C:\\Jobs\\tl-x000.DAT", "C:\\Jobs\\tl-x001.DAT"}));
  EXPECT_EQ(Entries(FWrittenAccounts), (std::vector<std::string>{"A100", "B200"}));
  EXPECT_EQ(Plain(FWrittenFiles[0]), PlainBytes(Pages(lines, {1, 3})));
  EXPECT_EQ(Plain(FWrittenFiles[1]), PlainBytes(Pages(lines, {2})));
  EXPECT_EQ(FForm.OutputTemplate, "tl-x???.DAT");
  EXPECT_EQ(FForm.LastOutputName, "tl-x001.DAT");
  EXPECT_EQ(FView.Labels,
            (std::vector<std::string>{"Decrypting...", "Multiple Account Processing...",
                                      "Multiple Account Processing..."}));
  EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\VEZ\\DMKPRDD.PRN")));
}

TEST_F(Splitting, AccountLineInAnyLetterCase) {
  // The account ID sits on each page's third line here, matching AccountLine 3. The lowercase
  // "a100" is uppercased and joins A100's file.
  auto lines = PageLines({"a100", "B200", "A100"}, 42, 3);
  FForm.AccountLine = 3;
  Split(lines);
  EXPECT_EQ(Entries(FWrittenAccounts), (std::vector<std::string>{"A100", "B200"}));
  EXPECT_EQ(Plain(FWrittenFiles[0]), PlainBytes(Pages(lines, {1, 3})));
}

// The name is cut at its first dot, so "a.b.ruz" gives "a". A name without a dot contributes
// nothing before the number.
TEST_F(Splitting, OutputTemplateFromTheCurrentFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Jobs\\tl-pc1-2024-1-5-0.ruz", "tl-pc1-2024-1-5-0000.DAT"},
      {"C:\\Jobs\\a.b.ruz", "a000.DAT"},
      {"C:\\Jobs\\noext", "000.DAT"},
  };
  for (const auto& [current, first] : cases) {
    FWrittenFiles.Clear();
    FForm.CurrentFile = current;
    Split(PageLines({"A100"}, 42));
    ASSERT_EQ(FWrittenFiles.Count(), 1) << current;
    EXPECT_EQ(FWrittenFiles[0], std::string("C:\\Jobs\\") + first);
  }
}

TEST_F(Splitting, AccountIDs) {
  struct TCase {
    std::string accountLine;
    int col, width;
    bool strip;
    std::vector<std::string> codes;
    const char* id;
  };
  // Stripping drops blanks and the hyphen from "  12-34 ". Column 3 with width 7 takes
  // "\t1234\x01", which trims to "1234". A code line maps "ID=name", and an empty name falls back
  // to the ID itself. Column 9 lies past "A100", so the ID is empty.
  const TCase cases[] = {
      {"  12-34 ", 1, 8, true, {}, "1234"},
      {"  12-34 ", 1, 8, false, {}, "12-34"},
      {"XX\t1234\x01 rest", 3, 7, false, {}, "1234"},  // control characters trimmed
      {"a100", 1, 8, true, {}, "A100"},
      {"A100", 3, 8, true, {}, "00"},
      {"1234", 1, 8, true, {"1234=ACME"}, "ACME"},
      {"1234", 1, 8, true, {"1234="}, "1234"},
      {"1234", 1, 8, true, {"1234=", "1234=LATER"}, "1234"},  // the first line counts
      {"abcd", 1, 8, false, {"ABCD=lower"}, "lower"},
      // Keys that differ only in letter case: the first one counts, even
      // with an empty value.
      {"abcd", 1, 8, false, {"aBcD=first", "ABCD=second", "abcd=third"}, "first"},
      {"abcd", 1, 8, false, {"Abcd=", "ABCD=second"}, "ABCD"},
      {"1234", 1, 8, true, {"1234", "12345=LONGER", "1234=A=B"}, "A=B"},  // no "=": no key
      {"A100", 9, 8, true, {"=EMPTY"}, "EMPTY"},  // an empty ID finds an empty name
  };
  for (const TCase& c : cases) {
    FWrittenAccounts.Clear();
    FForm.AccountCol = c.col;
    FForm.AccountWidth = c.width;
    FForm.StripAcctID = c.strip;
    FForm.AccountCodes->Clear();
    for (const std::string& code : c.codes) FForm.AccountCodes->Add(code);
    // Two lines are less than one 42-line page, yet they form one page and so one account.
    Split({c.accountLine, "body"});
    ASSERT_EQ(FWrittenAccounts.Count(), 1) << c.accountLine;
    EXPECT_EQ(FWrittenAccounts[0], c.id) << testing::PrintToString(c.accountLine);
  }
}

TEST_F(Splitting, PayrollAndOtherFormsGoToTheHandOffFile) {
  for (const char* action : {"PR", "OT"}) {
    FForm.Action = action;
    FView.Labels.clear();
    const auto lines = PageLines({"A100", "B200", "A100"}, 42);
    Split(lines);
    EXPECT_EQ(FWrittenFiles.Count(), 0);
    // Under PR and OT, all three pages go to the hand-off file unchanged, and no account files are
    // made.
    EXPECT_EQ(Plain("C:\\VEZ\\DMKPRDD.PRN"), PlainBytes(lines)) << action;
    EXPECT_EQ(FView.Labels.back(), std::string(action) + " file found, Processing...");
  }
}

TEST_F(Splitting, UnresolvedOrUnknownActionWritesAnEmptyHandOffFile) {
  for (const char* action : {"??", "ap"}) {
    WriteFile("C:\\VEZ\\DMKPRDD.PRN", "old");
    FForm.Action = action;
    Split(PageLines({"A100", "B200"}, 20));
    EXPECT_EQ(FWrittenFiles.Count(), 0) << action;
    EXPECT_EQ(ReadFile("C:\\VEZ\\DMKPRDD.PRN"), "") << action;
  }
}

TEST_F(Splitting, PlainFilesWhenEncDecIsOff) {
  FForm.EncDec = false;
  Split({"A100", "x"});
  // Each line ends in CR LF, the last one included.
  EXPECT_EQ(ReadFile(FWrittenFiles[0]), "A100\r\nx\r\n");
}

TEST_F(Splitting, UnreadablePagesEndTheSplit) {
  struct TCase {
    std::vector<std::string> accounts;
    int numLines, accountLine;
    std::vector<std::string> written;  // accounts split before the stop
  };
  const TCase cases[] = {
      {{"   ", "A100"}, 42, 1, {}},               // blank account line first
      {{"A100", "\t", "B200"}, 42, 1, {"A100"}},  // files before the stop stay
      {{"A100", "A100"}, 0, 1, {}},               // no lines per page
      {{"A100", "A100"}, 42, 43, {}},             // account line below the page
      {{"A100", "A100"}, 42, 0, {}},
  };
  for (const TCase& c : cases) {
    // Each case gets its own view and window, so Labels, Pauses and the written lists start empty.
    // AccountLine 0 and 43 lie outside 1 to 42, and NumLines 0 leaves no page.
    TFakeMainView view;
    testing_support::TProcessingWindow window(view);
    Tform_Main& form = window.Form;
    form.EncDec = true;
    form.Action = "AP";
    form.ProductFolder = "C:\\VEZ\\";
    form.CurrentFile = "C:\\Jobs\\bad.ruz";
    form.NumLines = c.numLines;
    form.AccountLine = c.accountLine;
    form.AccountCol = 1;
    form.AccountWidth = 8;
    WriteFile("C:\\VEZ\\DMKPRDD.PRN", "old");
    WriteFile(form.CurrentFile, CaptureBytes(PageLines(c.accounts, 42)));
    window.SelectedFiles.Add(form.CurrentFile);
    form.SplitCaptures();
    const std::string why = testing::PrintToString(c.accounts) + " " + std::to_string(c.numLines) +
                            "/" + std::to_string(c.accountLine);
    EXPECT_EQ(form.Action, "??") << why;
    EXPECT_EQ(view.Labels.back(), "Invalid Page Format Found!\rAborting Printing.") << why;
    EXPECT_EQ(view.Pauses, std::vector<unsigned>{3000}) << why;
    EXPECT_EQ(Entries(window.WrittenAccounts), c.written) << why;
    EXPECT_EQ(window.WrittenFiles.Count(), static_cast<int>(c.written.size())) << why;
    EXPECT_EQ(ReadFile("C:\\VEZ\\DMKPRDD.PRN"), "") << why;
  }
}

TEST_F(Splitting, ShortLastPageIsTakenAsFarAsItGoes) {
  FForm.EncDec = false;
  auto lines = PageLines({"A100", "B200"}, 42);
  // This keeps page one whole and 10 lines of page two, and those 10 lines must form the second
  // file.
  lines.resize(42 + 10);
  Split(lines);
  ASSERT_EQ(FWrittenFiles.Count(), 2);
  EXPECT_EQ(ReadFile(FWrittenFiles[1]), PlainBytes({lines.begin() + 42, lines.end()}));
}

TEST_F(Splitting, FileThatCannotBeCreated) {
  FForm.ProductFolder = "C:\\Missing\\";
  FForm.Action = "PR";
  // Only the start of the message is fixed. The rest can hold whatever text the system gives for
  // the failure.
  ExpectRaises<win::EFCreateError>(
      [&] { Split({"A100"}); },
      ::testing::StartsWith("Cannot create file \"C:\\Missing\\DMKPRDD.PRN\". "));
}

}  // namespace

}  // namespace splitter
