// The account checks of an AP run (CheckAccounts) against the real database:
// every account is in "VEZAcnts" and has an AP document definition, and the
// tables hold as many accounts as the run checks. Needs the test database
// server (tools/testdb/with-server); without it the benchmark says so and
// measures nothing. Four times the accounts should cost at most five times
// as much.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/growth_report.h"
#include "bench/quiet_view.h"
#include "platform/db.h"
#include "splitter/engine/main_form/main.h"
#include "splitter/engine/settings.h"
#include "splitter/engine/tests/splitter_login.h"
#include "tests/support/processing_window.h"
#include "tests/support/test_database.h"

namespace {

namespace db = testing_support::test_database;

// Rows of one INSERT statement.
constexpr int kRowsPerInsert = 1000;

// Adds `count` accounts named `prefix` + number, each with an AP definition.
void AddAccounts(win::TZConnection& root, const std::string& prefix, int count) {
  for (int first = 0; first < count; first += kRowsPerInsert) {
    std::string accounts;
    std::string forms;
    for (int i = first; i < count && i < first + kRowsPerInsert; ++i) {
      const std::string id = "'" + prefix + std::to_string(i) + "'";
      accounts += (accounts.empty() ? "(" : ",(") + id + ")";
      forms += (forms.empty() ? "(" : ",(") + id + ",'AP')";
    }
    db::Exec(root, "INSERT INTO VEZAcnts (AccountId) VALUES " + accounts);
    db::Exec(root, "INSERT INTO AccForms (AccountID, Action) VALUES " + forms);
  }
}

void RemoveAccounts(win::TZConnection& root, const std::string& prefix) {
  db::Exec(root, "DELETE FROM AccForms WHERE AccountID LIKE '" + prefix + "%'");
  db::Exec(root, "DELETE FROM VEZAcnts WHERE AccountId LIKE '" + prefix + "%'");
}

void BM_CheckAccounts(benchmark::State& state) {
  if (!db::HaveServer()) {
    state.SkipWithError(db::kNoServer);
    for (auto _ : state) {
    }
    return;
  }
  const int accounts = static_cast<int>(state.range(0));
  const std::string prefix = "K" + db::UniqueSuffix() + "-";
  win::TZConnection root;
  db::UseRoot(root);
  root.Connect();
  RemoveAccounts(root, prefix);
  AddAccounts(root, prefix, accounts);
  win::TZConnection connection;
  splitter::UseSplitterLogin(connection);
  connection.Connect();

  bench_support::TQuietView view;
  testing_support::TProcessingWindow window(view);
  splitter::Tform_Main& form = window.Form;
  form.Database = &connection;
  form.Action = "AP";
  form.HandleBadAcct = splitter::kBadAccountContinue;
  for (int i = 0; i < accounts; ++i) {
    window.WrittenFiles.Add("C:\\Jobs\\tl-x" + std::to_string(i) + ".DAT");
    window.WrittenAccounts.Add(prefix + std::to_string(i));
  }
  bool passed = true;
  for (auto _ : state) passed = form.CheckAccounts() && passed;
  if (!passed || window.WrittenAccounts.Count() != accounts) {
    state.SkipWithError("an account did not pass");
  }
  RemoveAccounts(root, prefix);
  state.counters["accounts"] = accounts;
}
BENCHMARK(BM_CheckAccounts)
    ->Apply(bench_support::FastestOfRepetitions)
    ->ArgName("accounts")
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TTimeReporter times;
  if (!bench_support::RunBenchmarks(argc, argv, times)) return 1;
  std::printf("\nAccount checks against the database:\n");
  if (!db::HaveServer()) {
    std::printf("  not measured: %s\n", db::kNoServer);
    return 0;
  }
  bench_support::PrintGrowth(times, "500 -> 2,000 accounts", "BM_CheckAccounts/accounts:500",
                             "BM_CheckAccounts/accounts:2000", 4, 5, bench_support::TClock::Real);
  return 0;
}
