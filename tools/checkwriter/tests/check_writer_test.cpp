/*
 * Drives RunStandIn end to end on a temporary drive C that FPrefix maps onto host paths. Each test
 * writes job files under C:\Jobs, runs against the product folder C:\VEZ, and reads back its
 * "printed" and "received" folders. Plain builds CRLF text as the splitter writes it, while
 * EncodeHandOffFile produces enciphered input, so both branches of HandedOverLines are covered.
 */
#include "tools/checkwriter/check_writer.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capturefile/capture_codec.h"
#include "tests/support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

// Ends every line with CRLF, including the last, which is exactly what IsPlainText requires.
std::string Plain(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A product folder C:\VEZ that prints pages of two lines, and the job's
// files under C:\Jobs.
class CheckWriterTest : public ::testing::Test {
 protected:
  // Two lines per page make page breaks show up with only a few input lines.
  CheckWriterTest() { Write("C:\\VEZ\\VEZ7.INI", "[Printing]\r\nPageLines=2\r\n"); }

  fs::path Host(const std::string& windowsPath) const { return FPrefix.OnDriveC(windowsPath); }
  void Write(const std::string& windowsPath, const std::string& data) const {
    WriteFile(Host(windowsPath), data);
  }
  std::string Printed(const std::string& name) const {
    return ReadFile(Host("C:\\VEZ\\printed\\" + name));
  }
  std::string Received(const std::string& name) const {
    return ReadFile(Host("C:\\VEZ\\received\\" + name));
  }
  std::vector<std::string> ReceivedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host("C:\\VEZ\\received"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  int Run(const std::vector<std::string>& arguments) {
    // The stream is emptied before each run, so FErrors holds only the message of the latest call.
    FErrors.str("");
    return checkwriter::RunStandIn(arguments, Host("C:\\VEZ"), FErrors);
  }

  testing_support::TempPrefix FPrefix;
  std::ostringstream FErrors;
};

// Each A100 file pages on its own: x000 has 3 lines and gives 2 pages, x002 gives 1, for a total
// of 3. B200's single file gives 1 page.
TEST_F(CheckWriterTest, QueueJobPrintsEveryAccountFromPlainAndEncipheredFiles) {
  const std::string files[] = {Plain({"A100 p1", "l2", "A100 p2"}),
                               capturefile::EncodeHandOffFile({"B200 p1", "l2"}),
                               capturefile::EncodeHandOffFile({"A100 p3", "l2"})};
  const std::string queue =
      "[Options]\r\nKeepFileOnClose=1\r\nAction=AP\r\n"
      "[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=B200\r\n"
      "[Account:A100]\r\nFile 1:=C:\\Jobs\\x000.DAT\r\nFile 2:=C:\\Jobs\\x002.DAT\r\n"
      "[Account:B200]\r\nFile 1:=C:\\Jobs\\x001.DAT\r\n";
  Write("C:\\Jobs\\x000.DAT", files[0]);
  Write("C:\\Jobs\\x001.DAT", files[1]);
  Write("C:\\Jobs\\x002.DAT", files[2]);
  Write("C:\\Jobs\\tl-x.QUE", queue);

  ASSERT_EQ(Run({"-Q", "C:\\Jobs\\tl-x.QUE"}), 0) << FErrors.str();
  EXPECT_EQ(FErrors.str(), "");
  // A file's last page may be short; the next file starts a new page.
  EXPECT_EQ(Printed("A100.txt"), "A100 p1\nl2\n\fA100 p2\n\fA100 p3\nl2\n");
  EXPECT_EQ(Printed("B200.txt"), "B200 p1\nl2\n");
  EXPECT_EQ(Printed("summary.txt"), "A100: 3 pages\nB200: 1 page\n");
  // What it was handed, as it was handed.
  EXPECT_EQ(ReceivedNames(),
            (std::vector<std::string>{"tl-x.QUE", "x000.DAT", "x001.DAT", "x002.DAT"}));
  EXPECT_EQ(Received("tl-x.QUE"), queue);
  EXPECT_EQ(Received("x000.DAT"), files[0]);
  EXPECT_EQ(Received("x001.DAT"), files[1]);
  EXPECT_EQ(Received("x002.DAT"), files[2]);
}

TEST_F(CheckWriterTest, ReceivedCopiesKeepOneFilePerPathAndNameClashesApart) {
  // File 3 of A100 names this same path in another case, so it is read once but printed twice. The
  // C:\Old file of the same name gets "~2".
  Write("C:\\Jobs\\SPLIT000.BAD", Plain({"A100 p1"}));
  Write("C:\\Old\\split000.bad", Plain({"A100 p2"}));
  Write("C:\\Old\\..b", Plain({"B200 p1"}));
  Write("C:\\Old\\a b%.$$$", Plain({"B200 p2"}));
  Write("C:\\Jobs\\q.QUE",
        "[Options]\r\nAction=AP\r\n[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=B200\r\n"
        "[Account:A100]\r\nFile 1:=C:\\Jobs\\SPLIT000.BAD\r\nFile 2:=C:\\Old\\split000.bad\r\n"
        "File 3:=c:\\jobs\\split000.bad\r\n"
        "[Account:B200]\r\nFile 1:=C:\\Old\\..b\r\nFile 2:=C:\\Old\\a b%.$$$\r\n");

  ASSERT_EQ(Run({"-Q", "C:\\Jobs\\q.QUE"}), 0) << FErrors.str();
  EXPECT_EQ(Printed("A100.txt"), "A100 p1\n\fA100 p2\n\fA100 p1\n") << "printed as listed";
  // Sorted byte-wise: "." (0x2E) comes before capitals, and capitals before lowercase letters.
  EXPECT_EQ(ReceivedNames(), (std::vector<std::string>{"..b", "SPLIT000.BAD", "a%20b%25.$$$",
                                                       "q.QUE", "split000.bad~2"}));
  EXPECT_EQ(Received("SPLIT000.BAD"), Plain({"A100 p1"}));
  EXPECT_EQ(Received("split000.bad~2"), Plain({"A100 p2"}));
  EXPECT_EQ(Received("..b"), Plain({"B200 p1"}));
  EXPECT_EQ(Received("a%20b%25.$$$"), Plain({"B200 p2"}));
}

TEST_F(CheckWriterTest, HandOffJobsPrintAsOneBatchOfTheirKind) {
  struct Case {
    const char* kind;
    const char* name;
  };
  // Both kinds run in turn against the same product folder, so the second job replaces the first
  // one's output.
  for (const Case& c : {Case{"2", "PR"}, Case{"3", "OT"}}) {
    const std::string handOff = capturefile::EncodeHandOffFile({"one", "two", "three"});
    Write("C:\\VEZ\\DMKPRDD.PRN", handOff);
    ASSERT_EQ(Run({"-A", c.kind, "C:\\VEZ\\DMKPRDD.PRN"}), 0) << c.kind << ": " << FErrors.str();
    // Three lines at two per page give "one", "two", a form feed, then "three", and a summary of 2
    // pages.
    EXPECT_EQ(Printed(std::string(c.name) + ".txt"), "one\ntwo\n\fthree\n") << c.kind;
    EXPECT_EQ(Printed("summary.txt"), std::string(c.name) + ": 2 pages\n") << c.kind;
    EXPECT_EQ(ReceivedNames(), std::vector<std::string>{"DMKPRDD.PRN"}) << c.kind;
    EXPECT_EQ(Received("DMKPRDD.PRN"), handOff) << c.kind;
  }
  // "printed" is replaced as a whole, so the PR job's file does not survive the OT job.
  EXPECT_FALSE(fs::exists(Host("C:\\VEZ\\printed\\PR.txt"))) << "each job replaces the last";
}

TEST_F(CheckWriterTest, AccountIdsCannotNameFilesOutsideThePrintedFolder) {
  Write("C:\\Jobs\\x000.DAT", Plain({"p"}));
  Write("C:\\Jobs\\q.QUE",
        "[Options]\r\nAction=AP\r\n[Accounts Used]\r\nAccount 1:=../A 1%\r\n"
        "[Account:../A 1%]\r\nFile 1:=C:\\Jobs\\x000.DAT\r\n");
  ASSERT_EQ(Run({"-Q", "C:\\Jobs\\q.QUE"}), 0) << FErrors.str();
  // ".", "/", the space and "%" are encoded, so the file stays inside "printed", while the summary
  // keeps the raw ID.
  EXPECT_EQ(Printed("%2E%2E%2FA%201%25.txt"), "p\n");
  EXPECT_EQ(Printed("summary.txt"), "../A 1%: 1 page\n");
}

TEST_F(CheckWriterTest, MalformedInputIsOneLineOnStderrAndLeavesTheLastJobAlone) {
  Write("C:\\Jobs\\good.DAT", Plain({"p"}));
  // These control bytes fail IsPlainText, and the expected message shows that deciphering them
  // does not yield text either.
  Write("C:\\Jobs\\garbage.DAT", std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  const std::string options = "[Options]\r\nAction=AP\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string queue;  // written to C:\Jobs\q.QUE when not empty
    std::string message;
  };
  const std::string usage =
      "usage: VEZ7.EXE -Q \"queue file\" | -A 2 \"hand-off file\" | -A 3 \"hand-off file\"";
  // Covers the usage errors: no arguments, too few, an unknown kind and one argument too many.
  const Case cases[] = {
      {{}, "", usage},
      {{"-Q"}, "", usage},
      {{"-A", "4", "C:\\VEZ\\DMKPRDD.PRN"}, "", usage},
      {{"-A", "2"}, "", usage},
      {{"-Q", "C:\\Jobs\\q.QUE", "extra"}, "", usage},
      {{"-Q", "C:\\Jobs\\none.QUE"}, "", "cannot open queue file C:\\Jobs\\none.QUE"},
      {{"-Q", "C:\\Jobs\\q.QUE"},
       "[Options]\r\nAction=PR\r\n",
       "queue file C:\\Jobs\\q.QUE is not for an AP job"},
      {{"-Q", "C:\\Jobs\\q.QUE"}, options, "queue file C:\\Jobs\\q.QUE lists no accounts"},
      {{"-Q", "C:\\Jobs\\q.QUE"},
       options + "[Accounts Used]\r\nAccount 1:=A100\r\n",
       "queue file C:\\Jobs\\q.QUE lists no files for account A100"},
      {{"-Q", "C:\\Jobs\\q.QUE"},
       options + "[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=A100\r\n"
                 "[Account:A100]\r\nFile 1:=C:\\Jobs\\good.DAT\r\n",
       "queue file C:\\Jobs\\q.QUE lists account A100 twice"},
      {{"-Q", "C:\\Jobs\\q.QUE"},
       options + "[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=B200\r\n"
                 "[Account:A100]\r\nFile 1:=C:\\Jobs\\good.DAT\r\n"
                 "[Account:B200]\r\nFile 1:=C:\\Jobs\\gone.DAT\r\n",
       "cannot read C:\\Jobs\\gone.DAT: "},
      {{"-A", "2", "C:\\Jobs\\garbage.DAT"}, "", "C:\\Jobs\\garbage.DAT holds no text to print"},
  };
  // A good job first sets the state that every failing case must leave untouched.
  Write("C:\\VEZ\\DMKPRDD.PRN", Plain({"last job"}));
  ASSERT_EQ(Run({"-A", "2", "C:\\VEZ\\DMKPRDD.PRN"}), 0);
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    // Cases without queue text fail before q.QUE would be read, so whatever queue an earlier case
    // left there does no harm.
    if (!c.queue.empty()) Write("C:\\Jobs\\q.QUE", c.queue);
    EXPECT_EQ(Run(c.arguments), 1) << shown;
    const std::string errors = FErrors.str();
    // An rfind at position 0 is a starts-with test.
    EXPECT_EQ(errors.rfind("VEZ7.EXE: " + c.message, 0), 0u) << shown << "\n" << errors;
    // The only newline is the last character, so the message is exactly one line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << shown << ": one line";
    EXPECT_EQ(Printed("PR.txt"), "last job\n") << shown;
    EXPECT_EQ(Printed("summary.txt"), "PR: 1 page\n") << shown;
    EXPECT_EQ(ReceivedNames(), std::vector<std::string>{"DMKPRDD.PRN"}) << shown;
    EXPECT_EQ(Received("DMKPRDD.PRN"), Plain({"last job"})) << shown;
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(Host("C:\\VEZ"))) {
      entries.push_back(entry.path().filename().string());
    }
    // Four entries: VEZ7.INI, DMKPRDD.PRN, "printed" and "received". Any leftover staging folder
    // would raise the count.
    EXPECT_EQ(entries.size(), 4u) << shown << ": nothing staged stays behind";
  }
}

}  // namespace
