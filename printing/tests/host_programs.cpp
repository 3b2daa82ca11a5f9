/*
 * Runs host programs through the shell for the filter's tests. Shell reads a command's standard
 * output through a pipe and its standard error through a file in a temporary folder. ToPdf and
 * GhostscriptRows build on Shell: the first makes a PDF with ps2pdf, the second reads
 * Ghostscript's txtwrite view as rows of words.
 */
#include "printing/tests/host_programs.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_prefix.h"

namespace printing_testing {

namespace fs = std::filesystem;

TShellRun Shell(const std::string& command) {
  TShellRun run;
  const testing_support::TempDir errors;
  const fs::path errorFile = errors.path() / "stderr";
  // Standard error goes to a file, not the pipe, so Stdout holds only the program's output.
  // Standard input is /dev/null, so a command that reads it ends at once.
  FILE* pipe = ::popen((command + " 2>" + errorFile.string() + " </dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.Stdout.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  // A command that ends by a signal gets -1, as does one whose pipe could not be opened.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Stderr = testing_support::ReadFile(errorFile);
  return run;
}

fs::path ToPdf(const std::string& postScript, const fs::path& folder, const std::string& name) {
  const fs::path source = folder / (name + ".ps");
  const fs::path pdf = folder / (name + ".pdf");
  testing_support::WriteFile(source, postScript);
  const TShellRun run = Shell("ps2pdf " + source.string() + " " + pdf.string());
  // A failing host program throws, so the calling test stops with the program's own message
  // instead of comparing empty output.
  if (run.ExitCode != 0) throw std::runtime_error("ps2pdf failed: " + run.Stdout + run.Stderr);
  return pdf;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::vector<std::vector<std::string>> GhostscriptRows(const fs::path& document) {
  const TShellRun run = Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " +
                              document.string());
  if (run.ExitCode != 0) throw std::runtime_error("gs failed: " + run.Stderr);
  std::istringstream lines(run.Stdout);
  std::vector<std::vector<std::string>> rows;
  // Lines made only of blanks are dropped, so the rows hold only lines with text.
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> words = Words(line);
    if (!words.empty()) rows.push_back(std::move(words));
  }
  return rows;
}

}  // namespace printing_testing
