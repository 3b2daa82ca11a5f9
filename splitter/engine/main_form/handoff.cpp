// The hand-off: the queue file of an AP run, and the start of the
// check-writing program, which the run waits for; StartProgram serves the
// chain commands as well.
#include <string>
#include <vector>

#include "common/product.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/stringlist.h"
#include "platform/text_index.h"
#include "splitter/engine/main_form/main.h"

namespace splitter {

namespace {

// Each part of the check-writing program's command line is cut to this.
constexpr std::size_t kMaxCommandPartLength = 255;
// The wait for the check-writing program hands the window its messages this
// often.
constexpr win::DWORD kWaitSliceMs = 5;

std::string CutCommandPart(const std::string& part) {
  return part.substr(0, kMaxCommandPartLength);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The queue file's entries: the options, then each account (however its
// letters are cased) once, then the files of every account.
void WriteQueueEntries(win::TIniFile& queue, const std::string& action,
                       const win::TStringList& writtenFiles,
                       const win::TStringList& writtenAccounts) {
  queue.WriteString("Options", "KeepFileOnClose", "1");
  queue.WriteString("Options", "Action", action);

  // One account however its letters are cased; its files are every entry
  // recorded under any of those spellings, in list order, so that no batch
  // is left out of the printing (and then deleted by the clean-up).
  struct TAccount {
    int First;  // its first entry; each entry's next one is in nextOfEntry
    int Last;
  };
  const int count = writtenAccounts.Count();
  std::vector<TAccount> accounts;
  std::vector<int> nextOfEntry(static_cast<std::size_t>(count), -1);
  win::TTextIndex accountIndex;
  accountIndex.Reserve(static_cast<std::size_t>(count));
  const auto accountAt = [&](std::size_t at) -> const std::string& {
    return writtenAccounts[accounts[at].First];
  };
  for (int i = 0; i < count; ++i) {
    const std::string& account = writtenAccounts[i];
    const auto [found, added] = accountIndex.TryAdd(account, accounts.size(), accountAt);
    if (added) {
      accounts.push_back({i, i});
      queue.WriteString("Accounts Used", "Account " + std::to_string(accounts.size()) + ":",
                        account);
    } else {
      TAccount& known = accounts[found];
      nextOfEntry[static_cast<std::size_t>(known.Last)] = i;
      known.Last = i;
    }
  }
  for (const TAccount& account : accounts) {
    const std::string section = "Account:" + writtenAccounts[account.First];
    int number = 0;
    for (int i = account.First; i >= 0; i = nextOfEntry[static_cast<std::size_t>(i)]) {
      queue.WriteString(section, "File " + std::to_string(++number) + ":", writtenFiles[i]);
    }
  }
}

}  // namespace

void Tform_Main::WriteQueueAndPrint() {
  if (Action == "AP") WriteQueueFile();
  RunCheckWriter();
}

void Tform_Main::WriteQueueFile() {
  QueueFileName = win::ChangeFileExt(CurrentFile, ".QUE");
  // Keys of an old queue file that stayed would reach the program as
  // accounts of this run.
  if (win::FileExists(QueueFileName) && !win::DeleteFile(QueueFileName)) {
    throw win::EInOutError("Cannot delete file \"" + QueueFileName + "\". " +
                               win::SysErrorMessage(win::GetLastError()),
                           win::GetLastError());
  }
  // Gathered in memory and written once: one write per entry would read and
  // rewrite the whole file each time, which grows with the square of the
  // accounts.
  win::TIniFile queue(QueueFileName);
  queue.BeginUpdate();
  try {
    WriteQueueEntries(queue, Action, *WrittenFiles, *WrittenAccounts);
  } catch (...) {
    // The entries before the one that failed reach the file, as they would
    // written one by one; the first failure is the one reported.
    try {
      queue.EndUpdate();
    } catch (const win::EIniFileException&) {
    }
    throw;
  }
  queue.EndUpdate();
}

void Tform_Main::RunCheckWriter() {
  SetConfigurationValue("True", std::string(common::kLatePreProcessIdentifier));
  const std::string handOffFile = Quoted(ProductFolder + std::string(common::kHandOffFileName));
  std::string parameters;
  if (Action == "AP") {
    parameters = "-Q " + Quoted(QueueFileName);
  } else if (Action == "PR") {
    parameters = "-A 2 " + handOffFile;
  } else if (Action == "OT") {
    parameters = "-A 3 " + handOffFile;
  }
  ReleaseChainProcess();
  win::DWORD errorCode = 0;
  ChainProcess = StartProgram(CutCommandPart(ProductExe), CutCommandPart(parameters),
                              CutCommandPart(ProductFolder), errorCode);
  if (ChainProcess == nullptr) {
    FatalStop("Error #" + std::to_string(errorCode) + " executing " + ProductExe);
  }
  while (win::WaitForSingleObject(ChainProcess, kWaitSliceMs) == win::WAIT_TIMEOUT &&
         !ApplicationTerminated) {
    FView.ProcessMessages();
  }
  ReleaseChainProcess();
  Step = kStepCleanUp;
  FView.Invalidate();
}

win::HANDLE Tform_Main::StartProgram(const std::string& program, const std::string& parameters,
                                     const std::string& directory, win::DWORD& errorCode) {
  win::TProcessInformation info;
  if (win::CreateProcess(program + " " + parameters, false, directory, {}, info)) {
    return info.Process;
  }
  FView.ProcessMessages();
  // The shell finds what process creation cannot (a program path with
  // blanks, a document), and gives a process to wait for as well.
  win::HANDLE process = nullptr;
  const win::DWORD result = win::ShellExecute(program, parameters, directory, &process);
  if (result >= 32) return process;
  errorCode = result;
  return nullptr;
}

void Tform_Main::ReleaseChainProcess() {
  if (ChainProcess == nullptr) return;
  win::CloseHandle(ChainProcess);
  ChainProcess = nullptr;
}

}  // namespace splitter
