// The hand-off: the queue file of an AP run and the check-writing program's
// command lines, seen by a recording stand-in installed as the program.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/inifile.h"
#include "splitter/engine/main_form/main.h"
#include "splitter/engine/tests/handoff_fixture.h"
#include "tests/support/expect_raises.h"
#include "tests/support/fault_env.h"

namespace splitter {

using testing_support::ExpectRaises;

namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// The product in C:\VEZ\ with the recorder as its program; the run's first
// capture file is C:\Jobs\tl-x.ruz.
class HandOff : public HandOffDbTest {
 protected:
  void SetUp() override {
    HandOffDbTest::SetUp();
    if (IsSkipped()) return;
    UseProductFolder("C:\\VEZ\\");
    fs::create_directories(HostPath("C:\\Jobs"));
    FForm.CurrentFile = "C:\\Jobs\\tl-x.ruz";
    FForm.Action = "AP";
  }

  // The folder must end in a backslash because the program name is appended directly: "C:\VEZ\"
  // gives "C:\VEZ\VEZ7.EXE". The recorder is copied in as that program, so every start leaves a
  // record for TakeRecord.
  void UseProductFolder(const std::string& folder) {
    FForm.ProductFolder = folder;
    FForm.ProductExe = folder + "VEZ7.EXE";
    InstallProgram(FForm.ProductExe, ARGV_RECORDER_PATH);
  }
  // fs::canonical resolves the temporary prefix fully, so the folder compares equal to the working
  // directory the recorder saw.
  std::string HostFolder(const std::string& windowsFolder) const {
    return fs::canonical(HostPath(windowsFolder)).string();
  }
};

// The stale queue file with [Account:OLD] must leave no trace: the file is rewritten whole, not
// merged. Accounts are listed in order of first appearance, and each account's files keep their
// written order, so A100 collects 000 and 002 while B200 gets 001. After the program ends, the
// configuration row reads "True", the run has moved to step 8 and no process handle is left.
TEST_F(HandOff, QueueFileListsTheAccountsThenTheProgramIsStartedWithIt) {
  WriteFile("C:\\Jobs\\tl-x.QUE", "[Account:OLD]\r\nFile 1:=C:\\Jobs\\old.DAT\r\n");
  Written({{"C:\\Jobs\\tl-x000.DAT", "A100"},
           {"C:\\Jobs\\tl-x001.DAT", "B200"},
           {"C:\\Jobs\\tl-x002.DAT", "A100"}});
  FForm.WriteQueueAndPrint();

  EXPECT_EQ(FForm.QueueFileName, "C:\\Jobs\\tl-x.QUE");
  EXPECT_EQ(ReadFile("C:\\Jobs\\tl-x.QUE"),
            "[Options]\r\nKeepFileOnClose=1\r\nAction=AP\r\n"
            "[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=B200\r\n"
            "[Account:A100]\r\nFile 1:=C:\\Jobs\\tl-x000.DAT\r\nFile 2:=C:\\Jobs\\tl-x002.DAT\r\n"
            "[Account:B200]\r\nFile 1:=C:\\Jobs\\tl-x001.DAT\r\n");
  const testing_support::TRecorderRecord record = TakeRecord();
  EXPECT_EQ(record.Argv, (Argv{"C:\\VEZ\\VEZ7.EXE", "-Q", "C:\\Jobs\\tl-x.QUE"}));
  EXPECT_EQ(record["cwd"], HostFolder("C:\\VEZ"));
  EXPECT_EQ(LatePreProcess(), "True");
  EXPECT_EQ(FForm.Step, 8);
  EXPECT_GE(FView.Invalidations, 1);
  EXPECT_EQ(FForm.ChainProcess, nullptr);
}

// The section takes the spelling seen first. A100's file 002 joins "a100" as its File 2, and no
// separate A100 section appears.
TEST_F(HandOff, AccountsThatDifferInLetterCaseShareOneSectionWithAllTheirFiles) {
  // "a100" came through AccountCodes; its batch and A100's are one account.
  Written({{"C:\\Jobs\\tl-x000.DAT", "a100"},
           {"C:\\Jobs\\tl-x001.DAT", "B200"},
           {"C:\\Jobs\\tl-x002.DAT", "A100"}});
  FForm.WriteQueueAndPrint();
  EXPECT_EQ(ReadFile("C:\\Jobs\\tl-x.QUE"),
            "[Options]\r\nKeepFileOnClose=1\r\nAction=AP\r\n"
            "[Accounts Used]\r\nAccount 1:=a100\r\nAccount 2:=B200\r\n"
            "[Account:a100]\r\nFile 1:=C:\\Jobs\\tl-x000.DAT\r\nFile 2:=C:\\Jobs\\tl-x002.DAT\r\n"
            "[Account:B200]\r\nFile 1:=C:\\Jobs\\tl-x001.DAT\r\n");
}

// The queue file alone, which needs neither the database nor the program.
class QueueFile : public HandOffTest {
 protected:
  // This does not chain to the database fixture's SetUp, so these tests run even without a
  // database server.
  void SetUp() override {
    fs::create_directories(HostPath("C:\\Jobs"));
    FForm.CurrentFile = "C:\\Jobs\\tl-x.ruz";
    FForm.Action = "AP";
  }
  // Only the queue file breaks.
  static bool IsQueueFile(const fs::path& file) { return file.filename() == "tl-x.QUE"; }
};

TEST_F(QueueFile, IsWrittenOnceWithTheBytesOfOneWritePerEntry) {
  Written({{"C:\\Jobs\\tl-x000.DAT", "A100"},
           {"C:\\Jobs\\tl-x001.DAT", "B200"},
           {"C:\\Jobs\\tl-x002.DAT", "a100"},
           {"C:\\Jobs\\tl-x003.DAT", "C300"}});
  const std::string expected =
      "[Options]\r\nKeepFileOnClose=1\r\nAction=AP\r\n"
      "[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=B200\r\nAccount 3:=C300\r\n"
      "[Account:A100]\r\nFile 1:=C:\\Jobs\\tl-x000.DAT\r\nFile 2:=C:\\Jobs\\tl-x002.DAT\r\n"
      "[Account:B200]\r\nFile 1:=C:\\Jobs\\tl-x001.DAT\r\n"
      "[Account:C300]\r\nFile 1:=C:\\Jobs\\tl-x003.DAT\r\n";
  // Room for the file once: a second whole-file write would find the disk
  // full.
  testing_support::TFaultEnv env;
  env.AppliesTo = IsQueueFile;
  // The limit is exactly the size of the finished file, so the test passes only if the content
  // reaches the disk in a single pass.
  env.LimitSpace(expected.size());
  FForm.WriteQueueFile();
  EXPECT_EQ(ReadFile("C:\\Jobs\\tl-x.QUE"), expected);
}

// Both faults, access refused and disk full, must produce the same message and leave no partial
// queue file behind. A fresh TFaultEnv on each turn keeps the first fault from carrying into the
// second.
TEST_F(QueueFile, AFileThatCannotBeWrittenRaisesTheIniFilesError) {
  Written({{"C:\\Jobs\\tl-x000.DAT", "A100"}, {"C:\\Jobs\\tl-x001.DAT", "B200"}});
  for (const bool diskFull : {false, true}) {
    testing_support::TFaultEnv env;
    env.AppliesTo = IsQueueFile;
    if (diskFull) {
      env.LimitSpace(10);
    } else {
      env.RefuseAccess();
    }
    ExpectRaises<win::EIniFileException>([&] { FForm.WriteQueueFile(); },
                                         "Unable to write to C:\\Jobs\\tl-x.QUE");
    EXPECT_FALSE(Exists("C:\\Jobs\\tl-x.QUE")) << "disk full: " << diskFull;
  }
}

// Accounts Used is written before the account sections, so "B]2" is already listed there when its
// own section fails. A100's section, written earlier, survives.
TEST_F(QueueFile, AnEntryThatCannotBeWrittenLeavesTheOnesBeforeIt) {
  // An account kept unstripped with "]" in it cannot name a section.
  Written({{"C:\\Jobs\\tl-x000.DAT", "A100"}, {"C:\\Jobs\\tl-x001.DAT", "B]2"}});
  ExpectRaises<win::EIniFileException>([&] { FForm.WriteQueueFile(); },
                                       "Unable to write to C:\\Jobs\\tl-x.QUE");
  EXPECT_EQ(ReadFile("C:\\Jobs\\tl-x.QUE"),
            "[Options]\r\nKeepFileOnClose=1\r\nAction=AP\r\n"
            "[Accounts Used]\r\nAccount 1:=A100\r\nAccount 2:=B]2\r\n"
            "[Account:A100]\r\nFile 1:=C:\\Jobs\\tl-x000.DAT\r\n");
}

// PR maps to "-A 2" and OT to "-A 3". Both hand over DMKPRDD.PRN in the product folder and write
// no queue file. Each turn starts at step 7 and must end at step 8.
TEST_F(HandOff, PayrollAndOtherFormsHandOverTheHandOffFile) {
  struct Case {
    const char* action;
    Argv expected;
  };
  const Case cases[] = {
      {"PR", {"C:\\VEZ\\VEZ7.EXE", "-A", "2", "C:\\VEZ\\DMKPRDD.PRN"}},
      {"OT", {"C:\\VEZ\\VEZ7.EXE", "-A", "3", "C:\\VEZ\\DMKPRDD.PRN"}},
  };
  for (const Case& c : cases) {
    FForm.Action = c.action;
    FForm.Step = 7;
    FForm.WriteQueueAndPrint();
    const testing_support::TRecorderRecord record = TakeRecord();
    EXPECT_EQ(record.Argv, c.expected) << c.action;
    EXPECT_EQ(record["cwd"], HostFolder("C:\\VEZ")) << c.action;
    EXPECT_EQ(FForm.Step, 8) << c.action;
    EXPECT_FALSE(Exists("C:\\Jobs\\tl-x.QUE")) << c.action << ": no queue file";
  }
}

// The folder is 8 + 120 + 1 + 120 + 1 = 250 characters. Adding "tl-x.QUE" gives the 258, and "-Q",
// a blank and two quotation marks around it give the 263.
TEST_F(HandOff, EachPartOfTheCommandLineIsCutTo255Characters) {
  // The queue file's path has 258 characters, the parameters 263.
  const std::string folder =
      "C:\\Jobs\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\";
  fs::create_directories(HostPath(folder));
  FForm.CurrentFile = folder + "tl-x.ruz";
  Written({{folder + "tl-x000.DAT", "A100"}});
  FForm.WriteQueueAndPrint();
  const std::string queueFile = folder + "tl-x.QUE";
  EXPECT_TRUE(Exists(queueFile)) << "the queue file keeps its whole name";
  // -Q, a blank and the opening quotation mark leave 251 characters of it.
  EXPECT_EQ(TakeRecord().Argv, (Argv{"C:\\VEZ\\VEZ7.EXE", "-Q", queueFile.substr(0, 251)}));
}

// The first recorded argument is not checked, since it comes from however the shell starts the
// program. Only the parameters and the working directory are compared.
TEST_F(HandOff, AProgramPathWithBlanksIsStartedThroughTheShell) {
  UseProductFolder("C:\\Program Files\\VEZ\\");
  FForm.Action = "PR";
  FForm.WriteQueueAndPrint();
  const testing_support::TRecorderRecord record = TakeRecord();
  ASSERT_EQ(record.Argv.size(), 4u) << "the program did not run";
  EXPECT_EQ(Argv(record.Argv.begin() + 1, record.Argv.end()),
            (Argv{"-A", "2", "C:\\Program Files\\VEZ\\DMKPRDD.PRN"}));
  EXPECT_EQ(record["cwd"], HostFolder("C:\\Program Files\\VEZ"));
  EXPECT_EQ(FForm.Step, 8) << "the shell's process is waited for like any other";
}

// The product is removed after SetUp installed it, so the start fails. The run must still be sent
// to step 8.
TEST_F(HandOff, AProgramThatCannotBeStartedStopsTheRun) {
  fs::remove(HostPath(FForm.ProductExe));
  FForm.Action = "PR";
  FForm.Step = 7;
  ExpectRaises<win::Exception>([&] { FForm.RunCheckWriter(); },
                               "Error #2 executing C:\\VEZ\\VEZ7.EXE");
  EXPECT_EQ(FForm.Step, 8) << "FatalStop sends the run to clean-up";
}

// With the splitter's connection closed, the configuration row cannot be set. An empty record
// proves that row is set before any program starts, and step 7 shows the run was not moved on.
TEST_F(HandOff, ProgramIsNotStartedWhenTheConfigurationRowCannotBeSet) {
  FDb.Disconnect();
  FForm.Action = "PR";
  FForm.Step = 7;
  EXPECT_THROW(FForm.RunCheckWriter(), win::Exception);
  EXPECT_TRUE(TakeRecord().Argv.empty());
  EXPECT_EQ(FForm.Step, 7) << "the run stops where it is";
}

TEST_F(HandOff, TheWaitKeepsMessagesFlowingUntilTheProgramEnds) {
  // The program ends once the test has written a line into a pipe it reads.
  const fs::path pipe = FOut.path() / "release";
  // The script blocks reading this pipe, so the program stays alive until release writes to it.
  // Opening the pipe for writing waits until the script has it open for reading.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testing_support::TScopedVariable pipeVariable("HANDOFF_RELEASE", pipe.string());
  InstallScript(FForm.ProductExe, "read line < \"$HANDOFF_RELEASE\"\n");
  const auto release = [&] { std::ofstream(pipe) << "go" << std::endl; };
  FForm.Action = "PR";
  FForm.Step = 7;
  int turns = 0;
  // Each turn of the message loop during the wait lands here. The first turn frees the program, so
  // the wait can end only after messages were processed.
  FView.OnProcessMessages = [&] {
    EXPECT_EQ(FForm.Step, 7) << "the wait is still on";
    if (++turns == 1) release();
  };
  FForm.RunCheckWriter();
  EXPECT_GE(turns, 1);
  EXPECT_EQ(FForm.Step, 8);

  // An application that is ending stops waiting; the program runs on.
  FForm.Step = 7;
  // Ending the application on the first turn stops the wait while the second script still blocks
  // on the pipe. Step 8 and a null handle show the wait was left, not completed.
  FView.OnProcessMessages = [&] { FForm.ApplicationTerminated = true; };
  FForm.RunCheckWriter();
  // The base SetUp returns without the database when GTEST_SKIP fires there, so this check keeps a
  // skipped test from installing the product or setting up the run.
  EXPECT_EQ(FForm.Step, 8);
  EXPECT_EQ(FForm.ChainProcess, nullptr);
  // This frees the second script, which is still reading, so it does not outlive the test.
  release();
}

}  // namespace

}  // namespace splitter
