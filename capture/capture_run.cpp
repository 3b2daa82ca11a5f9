/*
 * Turns a print job read from standard input into an enciphered capture file, written under the
 * logged-on user's identity, and then starts an optional follow-up program on that file. Run takes
 * the steps in order: fresh page text, check record and extraction; every input line read; strings
 * dropped outside the rows reported; the pages enciphered; the user token fetched, from the user's
 * session on a terminal server and session 0 otherwise; the file written while impersonating; the
 * follow-up started. A failure shows a message box and ends the run.
 */
#include "capture/capture_run.h"

#include <unistd.h>

#include <exception>
#include <system_error>
#include <utility>

#include "capture/converter_messages.h"
#include "capture/job_input.h"
#include "capture/session_launcher.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/impersonation.h"
#include "platform/token.h"

namespace capture {

namespace {

// RevertToSelf with a raised error counted as a failure.
bool RevertToOwnIdentity() {
  try {
    return win::RevertToSelf();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

TProcess::TProcess(std::string chain, std::int32_t rowCount)
    : FChain(std::move(chain)), FRowCount(rowCount) {}

void TProcess::Run(const std::string& outputPath, const std::string& userName) {
  FPageLines = capturefile::TCaptureText();
  // The extraction keeps references to the check record and the page text, so both must exist
  // before it is built; resetting FPageLines drops any earlier run's pages.
  FCheckRecord = std::make_unique<TCheckRecord>(FRowCount);
  FExtraction = std::make_unique<TTextExtraction>(*FCheckRecord, FPageLines);
  // The pages are enciphered on a second thread while later ones are read;
  // without one, all of them at the end on this thread.
  try {
    FPageLines.EncipherAlongside(FCrypt);
  } catch (const std::system_error&) {
  }

  ReadJob();
  ReportDroppedStrings();
  // An empty job ends here, so no token is fetched, no file is written and no follow-up starts.
  if (FPageLines.Empty()) return;
  FPageLines.Encipher(FCrypt);

  const bool terminalServer = IsServer() && HasTerminalServices();
  const std::uint32_t sessionId = terminalServer ? FindUserSession(userName) : 0;

  win::HANDLE token = nullptr;
  try {
    if (!win::WTSQueryUserToken(sessionId, &token)) {
      token = nullptr;
      const win::DWORD code = win::GetLastError();
      // The code is added only when it is nonzero; for example, error 5 gives "Failed to find user
      // token: Error Code [5]".
      ShowMessageBox(code != 0
                         ? "Failed to find user token: Error Code [" + std::to_string(code) + "]"
                         : "Failed to find user token");
      return;
    }
  } catch (const std::exception&) {
    ShowMessageBox("Failed to print]");
    return;
  }
  // The token is closed whether or not the write and the follow-up happen.
  if (WriteAsUser(outputPath, token)) StartFollowUp(outputPath, token, terminalServer);
  win::CloseHandle(token);
}

void TProcess::ReadJob() {
  TJobInput input(STDIN_FILENO);
  std::string_view line;
  // After the end of the job the rest is still read, so that the starter
  // never blocks writing into a pipe nobody empties.
  while (input.ReadLine(line)) {
    if (!FExtraction->EndOfJob()) FExtraction->ProcessLine(line);
  }
}

void TProcess::ReportDroppedStrings() const {
  for (const TDroppedStrings& dropped : FExtraction->DroppedStrings()) {
    ReportError("page " + std::to_string(dropped.FPage) + " lost " +
                std::to_string(dropped.FCount) + " string(s) placed outside its " +
                std::to_string(FRowCount) + " rows (ExpandTo)");
  }
}

bool TProcess::WriteAsUser(const std::string& outputPath, win::HANDLE token) {
  try {
    if (!win::ImpersonateLoggedOnUser(token)) {
      ShowMessageBox("2 - SaveToFile failed");
      return false;
    }
    // A failed write reverts the identity and still returns true, so the follow-up starts with the
    // path of the missing file. A successful write leaves the thread impersonating the user.
    if (!WriteCaptureFile(outputPath)) {
      ShowMessageBox("1 - SaveToFile failed");
      if (!RevertToOwnIdentity()) ShowMessageBox("RevertToSelf Failed");
    }
    return true;
  } catch (const std::exception&) {
    ShowMessageBox("Failed to print]");
    RevertToOwnIdentity();
    return false;
  }
}

bool TProcess::WriteCaptureFile(const std::string& outputPath) const {
  try {
    return win::WriteWholeFile(outputPath, FPageLines.Content());
  } catch (const std::exception&) {
    return false;
  }
}

void TProcess::StartFollowUp(const std::string& outputPath, win::HANDLE token,
                             bool terminalServer) {
  if (FChain.empty()) return;
  // The program and the capture path are each quoted; for example, chain C:\F.exe and path
  // C:\a.ruz give "C:\F.exe" "C:\a.ruz".
  FChain = "\"" + FChain + "\" \"" + outputPath + "\"";
  try {
    CreateChildProcess(FChain, token);
  } catch (const std::exception&) {
    ShowMessageBox("CreateChildProcess Failed");
  }
  // The identity is reverted here only on a terminal server.
  if (terminalServer && !RevertToOwnIdentity()) ShowMessageBox("RevertToSelf Failed");
}

}  // namespace capture
