/*
 * Tests of the account checks and the configuration value, run against a live test server and
 * skipped without one. The fixture adds its own rows through a root connection, gives each ID a
 * unique suffix, and points the form at a second connection made with the splitter's login, so the
 * checks see only what that login sees. SplitInto writes split files and fills both lists as a
 * split would. Each test then calls CheckAccounts or SetConfigurationValue and inspects the lists,
 * the files, the log and what the fake view recorded. TearDown deletes every row in FAdded from
 * both tables.
 */
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db.h"
#include "splitter/engine/bad_account_log.h"
#include "splitter/engine/settings.h"
#include "splitter/engine/tests/engine_fixture.h"
#include "splitter/engine/tests/splitter_login.h"
#include "splitter/engine/utilities.h"
#include "tests/support/test_database.h"

namespace splitter {

namespace {

using namespace testing_support::test_database;

// A processing window whose AP run split three accounts into C:\Jobs, checked
// against the test server through the splitter's own login. The accounts are
// this process's own: A and C are valid for AP, B is missing from VEZAcnts.
class AccountChecks : public EngineTest {
 protected:
  void SetUp() override {
    // Every later step needs the server; TearDown returns early on an unconnected root, so a
    // skipped test deletes nothing.
    if (!HaveServer()) GTEST_SKIP() << kNoServer;
    UseRoot(FRoot);
    FRoot.Connect();
    // The suffix keeps these IDs apart from other rows on the server, so the checks' outcomes
    // depend only on the rows added here.
    const std::string suffix = UniqueSuffix();
    FValidA = "A" + suffix;
    FMissingB = "B" + suffix;
    FValidC = "C" + suffix;
    FPayrollOnly = "P" + suffix;
    for (const std::string& id : {FValidA, FValidC}) AddAccount(id, "AP");
    AddAccount(FPayrollOnly, "PR");
    // Known, with a definition row whose two columns, run together, read as
    // this account's AP definition; and an account known in lower case only.
    FRunTogether = "Q" + suffix;
    FAdded.push_back(FRunTogether);
    // The definition row is stored under this longer ID, so it goes into FAdded as well; otherwise
    // TearDown would leave it behind.
    FAdded.push_back(FRunTogether + "A");
    Exec(FRoot, "INSERT INTO VEZAcnts (AccountId) VALUES ('" + FRunTogether + "')");
    // Joined without separators, ("Q7A", "P") and ("Q7", "AP") would give the same text.
    // TQueryIndex puts each value's length first, giving "3:Q7A1:P" against the "2:Q72:AP" that
    // CheckAccount looks up, so the account fails.
    Exec(FRoot, "INSERT INTO AccForms (AccountID, Action) VALUES ('" + FRunTogether + "A', 'P')");
    // TQueryIndex compares bytes, and CheckAccount receives the upper-cased ID, so "M…" cannot
    // find the "m…" row.
    FLowerCaseOnly = "m" + suffix;
    AddAccount(FLowerCaseOnly, "AP");
    UseSplitterLogin(FDb);
    FDb.Connect();

    // The form uses the splitter-login connection, not root, so the checks run with the splitter's
    // own rights.
    FForm.Database = &FDb;
    FForm.Action = "AP";
    FForm.BadIDFileName = kDefaultBadIDFileName;
    FForm.BadAcctFile = kDefaultBadAcctFile;
    FForm.TempFile = kDefaultTempFile;
  }
  void TearDown() override {
    if (!FRoot.Connected()) return;
    for (const std::string& id : FAdded) {
      Exec(FRoot, "DELETE FROM AccForms WHERE AccountID='" + id + "'");
      Exec(FRoot, "DELETE FROM VEZAcnts WHERE AccountId='" + id + "'");
    }
  }

  void AddAccount(const std::string& id, const std::string& action) {
    FAdded.push_back(id);
    Exec(FRoot, "INSERT INTO VEZAcnts (AccountId) VALUES ('" + id + "')");
    Exec(FRoot, "INSERT INTO AccForms (AccountID, Action) VALUES ('" + id + "', '" + action + "')");
  }

  // One split file per account, C:\Jobs\tl-x000.DAT and on, as the split
  // records them.
  void SplitInto(const std::vector<std::string>& accounts) {
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      // The index is a single digit, so the names match the three that ExpectRunAborted looks for.
      const std::string file = "C:\\Jobs\\tl-x00" + std::to_string(i) + ".DAT";
      // The file holds a known text, so a test can check that a set-aside .BAD file kept the same
      // bytes.
      WriteFile(file, "pages of " + accounts[i] + "\r\n");
      FWrittenFiles.Add(file);
      FWrittenAccounts.Add(accounts[i]);
    }
  }
  void SplitThree() { SplitInto({FValidA, FMissingB, FValidC}); }
  bool Exists(const std::string& windowsPath) const {
    return std::filesystem::exists(HostPath(windowsPath));
  }
  std::string MissingMessage() const {
    return "The Account ID [" + FMissingB + "] does not exist.";
  }
  // Checks the state an aborted run leaves: the step it was sent to, both lists empty, and none of
  // the three split files on disk.
  void ExpectRunAborted(const Tform_Main& form, const char* why) {
    EXPECT_EQ(form.Step, 8) << why;
    EXPECT_TRUE(FWrittenFiles.Count() == 0 && FWrittenAccounts.Count() == 0) << why;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(Exists("C:\\Jobs\\tl-x00" + std::to_string(i) + ".DAT")) << why << " " << i;
    }
  }

  win::TZConnection FRoot;
  win::TZConnection FDb;
  std::vector<std::string> FAdded;
  std::string FValidA, FMissingB, FValidC, FPayrollOnly, FRunTogether, FLowerCaseOnly;
};

// Entry 0 (A) passes and i becomes 1. B fails and MoveToBadFile removes it, so C moves down to
// index 1 and is checked next with i unchanged. C passes and the loop ends with two entries.
TEST_F(AccountChecks, ContinueSetsTheMissingAccountAside) {
  FForm.HandleBadAcct = kBadAccountContinue;
  SplitThree();
  EXPECT_TRUE(FForm.CheckAccounts());

  EXPECT_EQ(Entries(FWrittenAccounts), (std::vector<std::string>{FValidA, FValidC}));
  EXPECT_EQ(Entries(FWrittenFiles),
            (std::vector<std::string>{"C:\\Jobs\\tl-x000.DAT", "C:\\Jobs\\tl-x002.DAT"}));
  EXPECT_FALSE(Exists("C:\\Jobs\\tl-x001.DAT"));
  EXPECT_EQ(ReadFile("C:\\Jobs\\SPLIT000.BAD"), "pages of " + FMissingB + "\r\n");
  const std::string log = ReadFile("C:\\SPLITW.LOG");
  ASSERT_TRUE(StartsWithBadAccountLogHeader(log));
  // The ID is padded to 11 characters and followed by the .BAD path, and the whole entry is
  // matched between line ends.
  EXPECT_NE(log.find("\r\n" + PadToWidth(FMissingB, 11) + "C:\\Jobs\\SPLIT000.BAD\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(FView.Informations,
            std::vector<std::string>{"The information for account " + FMissingB +
                                     " is now located in the file C:\\Jobs\\SPLIT000.BAD, and may"
                                     " be printed by selecting SPLITW.LOG."});
  EXPECT_TRUE(FView.Confirmations.empty());
  EXPECT_NE(FForm.Step, 8);
}

// Abort mode deletes every split file, the valid ones too, and reports the first rejection's
// message with the abort text appended.
TEST_F(AccountChecks, AbortDeletesEverySplitFile) {
  FForm.HandleBadAcct = kBadAccountAbort;
  SplitThree();
  EXPECT_FALSE(FForm.CheckAccounts());
  EXPECT_EQ(FView.Informations,
            std::vector<std::string>{MissingMessage() + " Split processing aborted."});
  ExpectRunAborted(FForm, "abort mode");
  // Abort mode never calls MoveToBadFile, so no log is started.
  EXPECT_FALSE(Exists("C:\\SPLITW.LOG"));
}

TEST_F(AccountChecks, AskModeFollowsTheAnswers) {
  struct Case {
    const char* why;
    std::deque<bool> answers;
    bool printable;
  };
  // The view hands out the answers in order. A Cancel at the first question stops before the
  // second, so the recorded questions are the first answers.size() of the two.
  const Case cases[] = {
      {"Yes, then Yes: set aside, and C is checked", {true, true}, true},
      {"Cancel", {false}, false},
      {"Yes, then No", {true, false}, false},
  };
  for (const Case& c : cases) {
    // A fresh view and form per case keep recorded messages and answers from carrying over; the
    // fixture's lists are shared, so they are cleared instead.
    TFakeMainView view;
    Tform_Main form(view);
    form.Database = &FDb;
    form.Action = "AP";
    form.HandleBadAcct = kBadAccountAsk;
    form.BadIDFileName = kDefaultBadIDFileName;
    form.BadAcctFile = kDefaultBadAcctFile;
    form.WrittenFiles = &FWrittenFiles;
    form.WrittenAccounts = &FWrittenAccounts;
    FWrittenFiles.Clear();
    FWrittenAccounts.Clear();
    SplitThree();
    view.ConfirmAnswers = c.answers;

    EXPECT_EQ(form.CheckAccounts(), c.printable) << c.why;
    const std::vector<std::string> questions = {MissingMessage() + "  Continue processing?",
                                                "Are you sure you want to continue?"};
    const std::vector<TConfirmButtons> buttons = {TConfirmButtons::YesCancel,
                                                  TConfirmButtons::YesNo};
    EXPECT_EQ(view.Confirmations,
              std::vector<std::string>(questions.begin(), questions.begin() + c.answers.size()))
        << c.why;
    EXPECT_EQ(view.ConfirmButtonsSeen,
              std::vector<TConfirmButtons>(buttons.begin(), buttons.begin() + c.answers.size()))
        << c.why;
    if (c.printable) {
      EXPECT_EQ(Entries(FWrittenAccounts), (std::vector<std::string>{FValidA, FValidC})) << c.why;
      EXPECT_TRUE(Exists("C:\\Jobs\\SPLIT000.BAD")) << c.why;
    } else {
      EXPECT_EQ(view.Informations, std::vector<std::string>{"Split processing aborted."}) << c.why;
      ExpectRunAborted(form, c.why);
    }
    // No path of the ask mode reaches WarnOrQuit.
    EXPECT_TRUE(view.Warnings.empty()) << c.why;
  }
}

// What each kind of rejection says; the one account is checked in abort
// mode, so the message shows with " Split processing aborted." after it.
TEST_F(AccountChecks, RejectionMessages) {
  struct Case {
    std::string recorded;
    std::string message;  // empty: the account passes
  };
  // The form's Action is "ap": ActionCode upper-cases it to "AP", so definitions are looked up
  // under "AP" and messages name "Accounts Payable".
  const Case cases[] = {
      {FValidA, ""},
      // Recorded in lower case through AccountCodes: looked up in upper case.
      {"a" + FValidA.substr(1), ""},
      {" \t", "Items were found without an associated account ID."},
      {FMissingB, "The Account ID [" + FMissingB + "] does not exist."},
      {FPayrollOnly, "The account " + FPayrollOnly +
                         " does not have an assigned document definition for Accounts Payable."},
      {FRunTogether, "The account " + FRunTogether +
                         " does not have an assigned document definition for Accounts Payable."},
      // The database's letter case counts: the upper-case ID is not there.
      {FLowerCaseOnly, "The Account ID [M" + FLowerCaseOnly.substr(1) + "] does not exist."},
  };
  for (const Case& c : cases) {
    TFakeMainView view;
    Tform_Main form(view);
    form.Database = &FDb;
    form.Action = "ap";
    form.HandleBadAcct = kBadAccountAbort;
    form.WrittenFiles = &FWrittenFiles;
    form.WrittenAccounts = &FWrittenAccounts;
    FWrittenFiles.Clear();
    FWrittenAccounts.Clear();
    SplitInto({c.recorded});

    // With one account in abort mode, a rejection yields false and one information message; a pass
    // leaves the list non-empty, so CheckAccounts returns true with no message.
    const bool printable = form.CheckAccounts();
    EXPECT_EQ(printable, c.message.empty()) << "[" << c.recorded << "]";
    if (c.message.empty()) {
      EXPECT_TRUE(view.Informations.empty()) << "[" << c.recorded << "]";
    } else {
      EXPECT_EQ(view.Informations,
                std::vector<std::string>{c.message + " Split processing aborted."})
          << "[" << c.recorded << "]";
    }
  }
}

// CloseAccountTables drops both indexes, so the second CheckAccounts reopens the tables and builds
// new indexes that include the account added in between.
TEST_F(AccountChecks, EachRunSeesTheTablesAsTheyAreThen) {
  FForm.HandleBadAcct = kBadAccountAbort;
  SplitInto({FMissingB});
  EXPECT_FALSE(FForm.CheckAccounts());
  AddAccount(FMissingB, "AP");
  FView.Informations.clear();
  FWrittenFiles.Clear();
  FWrittenAccounts.Clear();
  SplitInto({FMissingB});
  EXPECT_TRUE(FForm.CheckAccounts()) << testing::PrintToString(FView.Informations);
}

// Each rejection in continue mode shows one information message, and the empty list then adds "No
// accounts…", giving three. The .BAD files have already left both lists, so AbortSplit does not
// delete them.
TEST_F(AccountChecks, EveryAccountRejected) {
  FForm.HandleBadAcct = kBadAccountContinue;
  SplitInto({FMissingB, FPayrollOnly});
  EXPECT_FALSE(FForm.CheckAccounts());
  ASSERT_EQ(FView.Informations.size(), 3u);
  EXPECT_EQ(FView.Informations.back(), "No accounts are available for printing.");
  EXPECT_EQ(FForm.Step, 8);
  // Both were set aside before the run gave up, and stay set aside.
  EXPECT_TRUE(Exists("C:\\Jobs\\SPLIT000.BAD"));
  EXPECT_TRUE(Exists("C:\\Jobs\\SPLIT001.BAD"));
}

// With empty lists the check loop never runs; the count is 0 and the run was not aborted, so the
// message shows and AbortSplit makes the result false.
TEST_F(AccountChecks, NothingToCheck) {
  FForm.HandleBadAcct = kBadAccountContinue;
  EXPECT_FALSE(FForm.CheckAccounts());
  EXPECT_EQ(FView.Informations,
            std::vector<std::string>{"No accounts are available for printing."});
}

// The server goes away under the open connection: the form's own session is
// ended by the server, as when it stops.
TEST_F(AccountChecks, ServerGoneAsksWhetherToPrintUnchecked) {
  for (const bool printUnchecked : {true, false}) {
    win::TZConnection db;
    UseSplitterLogin(db);
    db.Connect();
    // A separate connection is killed so that FDb stays usable. Opening the tables then raises,
    // OpenAccountTables returns false, and the user is asked.
    Exec(FRoot, "KILL CONNECTION " + ReadOne(db, "SELECT CONNECTION_ID() AS Id", "Id"));
    TFakeMainView view;
    Tform_Main form(view);
    form.Database = &db;
    form.Action = "AP";
    form.HandleBadAcct = kBadAccountAbort;
    form.WrittenFiles = &FWrittenFiles;
    form.WrittenAccounts = &FWrittenAccounts;
    FWrittenFiles.Clear();
    FWrittenAccounts.Clear();
    SplitThree();
    view.ConfirmAnswers = {printUnchecked};

    // Yes leaves the lists unchecked and non-empty, so the result is true; No calls AbortSplit,
    // which empties them.
    EXPECT_EQ(form.CheckAccounts(), printUnchecked);
    EXPECT_EQ(view.Confirmations,
              std::vector<std::string>{"The account files could not be opened for "
                                       "cross-checking.  Continue anyway?"});
    EXPECT_EQ(view.ConfirmButtonsSeen, std::vector<TConfirmButtons>{TConfirmButtons::YesNo});
    if (printUnchecked) {
      // Unchecked: the missing account is printed too.
      EXPECT_EQ(Entries(FWrittenAccounts), (std::vector<std::string>{FValidA, FMissingB, FValidC}));
      EXPECT_TRUE(view.Informations.empty());
    } else {
      ExpectRunAborted(form, "No to printing unchecked");
    }
    // CloseAccountTables runs on both paths, so the table is closed afterwards.
    EXPECT_FALSE(form.tblAccounts.Active());
  }
}

// A connection that never opened fails the same table opening, so the same question is asked; Yes
// keeps all three accounts.
TEST_F(AccountChecks, NoConnectionAsksToo) {
  win::TZConnection neverConnected;
  FForm.Database = &neverConnected;
  FForm.HandleBadAcct = kBadAccountAbort;
  SplitThree();
  FView.ConfirmAnswers = {true};
  EXPECT_TRUE(FForm.CheckAccounts());
  EXPECT_EQ(FWrittenAccounts.Count(), 3);
  EXPECT_EQ(FView.Confirmations.size(), 1u);
}

TEST(ActionCodes, CodeAndNameOfEveryAction) {
  struct Case {
    const char* action;
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {"AP", "AP", "Accounts Payable"},  {"ap", "AP", "Accounts Payable"},
      {"pr", "PR", "Payroll"},           {"Ot", "OT", "Other forms"},
      {"1", "AP", "Accounts Payable"},   {"2", "PR", "Payroll"},
      {"3", "OT", "Other forms"},        {"0", "AP", "Accounts Payable"},
      {"??", "AP", "Accounts Payable"},  {"", "AP", "Accounts Payable"},
      {"PRX", "AP", "Accounts Payable"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tform_Main::ActionCode(c.action), c.code) << "[" << c.action << "]";
    EXPECT_EQ(Tform_Main::DocumentKindName(c.action), c.name) << "[" << c.action << "]";
  }
}

// The configuration value, on a row of this process's own.
class ConfigurationValue : public AccountChecks {
 protected:
  void SetUp() override {
    AccountChecks::SetUp();
    // A skipped base SetUp leaves no server to insert into.
    if (IsSkipped()) return;
    FSetting = "ChecksTest" + UniqueSuffix();
    // The row starts as 'False', so the first "True" differs and sends exactly one UPDATE.
    Exec(FRoot,
         "INSERT INTO configuration (identifier, data) VALUES ('" + FSetting + "', 'False')");
  }
  void TearDown() override {
    if (FRoot.Connected())
      Exec(FRoot, "DELETE FROM configuration WHERE identifier='" + FSetting + "'");
    AccountChecks::TearDown();
  }
  std::string Data(const std::string& identifier) {
    return ReadOne(FRoot, "SELECT data FROM configuration WHERE identifier='" + identifier + "'",
                   "data");
  }

  std::string FSetting;
};

TEST_F(ConfigurationValue, UpdatesOnlyWhenTheValueDiffers) {
  // UpdatesSent is read before and after each call, so only this test's updates are counted.
  const int before = UpdatesSent(FDb);
  FForm.SetConfigurationValue("True", FSetting);
  EXPECT_EQ(Data(FSetting), "True");
  EXPECT_EQ(UpdatesSent(FDb), before + 1);

  // Already "True": no UPDATE reaches the server.
  FForm.SetConfigurationValue("True", FSetting);
  EXPECT_EQ(UpdatesSent(FDb), before + 1);

  // Letter case counts.
  FForm.SetConfigurationValue("TRUE", FSetting);
  EXPECT_EQ(Data(FSetting), "TRUE");
  EXPECT_EQ(UpdatesSent(FDb), before + 2);
}

TEST_F(ConfigurationValue, QuotesInTheTextsStayTexts) {
  // Both quote and backslash characters go through EscapeString, so the stored text equals the
  // value byte for byte.
  const std::string value = "it's \\' data'; UPDATE configuration SET data='x";
  FForm.SetConfigurationValue(value, FSetting);
  EXPECT_EQ(Data(FSetting), value);

  // An identifier that would match every row if pasted in matches none.
  const std::string before = Data(FSetting);
  // The escaped identifier matches no row, so the UPDATE's WHERE changes nothing and FSetting
  // keeps its data.
  FForm.SetConfigurationValue("Changed", "x' OR '1'='1");
  EXPECT_EQ(Data(FSetting), before);
}

TEST_F(ConfigurationValue, DatabaseErrorsPassOn) {
  win::TZConnection neverConnected;
  FForm.Database = &neverConnected;
  // The first case fails in the query's Open on the unconnected connection; the second fails at
  // the function's own null check.
  EXPECT_THROW(FForm.SetConfigurationValue("True", FSetting), win::EDatabaseError);
  FForm.Database = nullptr;
  EXPECT_THROW(FForm.SetConfigurationValue("True", FSetting), win::EDatabaseError);
}

}  // namespace

}  // namespace splitter
