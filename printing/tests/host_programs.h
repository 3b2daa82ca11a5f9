// Programs of the host run on files, for the text filter's tests: jobs that
// no code of ours wrote, such as a jobgen job turned into PDF by Ghostscript's
// PDF writer, and Ghostscript's own view of a document's text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace printing_testing {

struct TShellRun {
  int ExitCode = -1;  // -1 when it did not end by exit
  std::string Stdout;
  std::string Stderr;
};

// Runs a shell command line, its standard input from /dev/null.
TShellRun Shell(const std::string& command);

// `postScript` turned into PDF by ps2pdf, in `folder`; the PDF's path.
std::filesystem::path ToPdf(const std::string& postScript, const std::filesystem::path& folder,
                            const std::string& name);

// The words of every line with text that Ghostscript's plain text device
// lays out for `document`, lines in order.
std::vector<std::vector<std::string>> GhostscriptRows(const std::filesystem::path& document);

// The blank-separated words of `text`.
std::vector<std::string> Words(const std::string& text);

}  // namespace printing_testing
