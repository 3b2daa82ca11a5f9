// Jobs that no code of ours wrote, for the text filter's tests: a jobgen job
// made printable and turned into PDF by Ghostscript's PDF writer, and
// programs of the host run on files.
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

// A jobgen job as real PostScript, as the Windows driver's own prologue makes
// its jobs: the font F0 (Courier) and the font definition procedure defined,
// the page's units 600 per inch with y growing downwards from the top of a
// Letter page, and a showpage after each page end. Nothing added holds a
// line the converter looks for.
std::string PrintableJob(const std::string& jobgenJob);

// `postScript` turned into PDF by ps2pdf, in `folder`; the PDF's path.
std::filesystem::path ToPdf(const std::string& postScript, const std::filesystem::path& folder,
                            const std::string& name);

// The words of every line with text that Ghostscript's plain text device
// lays out for `document`, lines in order.
std::vector<std::vector<std::string>> GhostscriptRows(const std::filesystem::path& document);

// The blank-separated words of `text`.
std::vector<std::string> Words(const std::string& text);

}  // namespace printing_testing
