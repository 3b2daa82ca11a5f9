// The text filter's report reader and dialect writer: whatever the text
// device reports for a job (strings a user's job drew, so anything), read in
// pieces of any size, gives the same pages as read at once, strings of the
// code page's printable bytes within the length limit, and a dialect job in
// which every string line reads back as its text and no line but the
// writer's own ends a page or the job: the converter completes exactly the
// job's pages and meets the end of the job on its last line only; and the
// filter, given its own job again, passes it unchanged.
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "capture/check_record.h"
#include "capture/text_extraction.h"
#include "capturefile/capture_text.h"
#include "fuzz/support/fuzz_support.h"
#include "printing/code_page.h"
#include "printing/converter_dialect.h"
#include "printing/text_pages.h"

namespace {

using printing::TPageStrings;
using printing::TPlacedString;

// The grid the converter places the job on: every page gives this many rows.
constexpr std::int32_t kGridRows = 4;

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (!text.empty()) lines.push_back(text);
  return lines;
}

bool Printable(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7F; });
}

// The bytes a PostScript interpreter makes of a string's inside; nothing
// when a parenthesis stands unescaped (it would end the string or nest) or
// a backslash ends it.
std::optional<std::string> PostScriptText(std::string_view inside) {
  std::string text;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] == '(' || inside[i] == ')') return std::nullopt;
    if (inside[i] == '\\') {
      if (++i == inside.size()) return std::nullopt;
    }
    text += inside[i];
  }
  return text;
}

void CheckPages(const std::vector<TPageStrings>& pages, std::size_t textBytes) {
  std::size_t bytes = 0;
  for (const TPageStrings& page : pages) {
    for (const TPlacedString& string : page) {
      fuzz::Check(!string.FText.empty(), "an empty string was kept");
      fuzz::Check(string.FText.size() <= printing::kMaxStringLength,
                  "a string of " + std::to_string(string.FText.size()) + " bytes");
      fuzz::Check(Printable(string.FText), "a control character in " + string.FText);
      fuzz::Check(string.FSize >= 0 && string.FSize < 1e6, "a font size out of range");
      bytes += string.FText.size();
    }
  }
  fuzz::Check(bytes == textBytes, "the text bytes counted " + std::to_string(textBytes) +
                                      ", the pages hold " + std::to_string(bytes));
}

// A string line is exactly "x y M (inside) s" of one of the page's strings,
// in order, and no marker of the converter stands in it.
void CheckStringLine(std::string_view line, const TPlacedString& string) {
  const std::string prefix = std::to_string(string.FX) + " " + std::to_string(string.FY) + " M (";
  fuzz::Check(line.starts_with(prefix) && line.ends_with(") s"),
              "not a string line: " + std::string(line));
  const std::string_view inside = line.substr(prefix.size(), line.size() - prefix.size() - 3);
  const std::optional<std::string> text = PostScriptText(inside);
  fuzz::Check(text && *text == string.FText,
              "the string line " + std::string(line) + " does not read as " + string.FText);
  for (const std::string_view marker : {"%%", "DeviceGray dup"}) {
    fuzz::Check(line.find(marker) == std::string_view::npos,
                "a marker in the string line " + std::string(line));
  }
}

void CheckDialect(std::string_view job, std::string_view title,
                  const std::vector<TPageStrings>& pages) {
  // The converter's input ends at a byte 26 and drops carriage returns.
  fuzz::Check(job.find_first_of(std::string_view("\r\x1a\0", 3)) == std::string_view::npos,
              "a byte that the converter's input does not pass");
  const std::vector<std::string_view> lines = LinesOf(job);
  const std::string_view titleLine = lines.at(1);
  fuzz::Check(titleLine.starts_with("%%Title: ") && Printable(titleLine) &&
                  titleLine.find("%%", 2) == std::string_view::npos,
              "the title line " + std::string(titleLine) + " for " + std::string(title));

  // After the header (which ends with the font definition, the only line
  // with "F0S" at its second character), each page's lines and the trailer.
  std::size_t at = std::find(lines.begin(), lines.end(), "%%EndSetup") - lines.begin();
  fuzz::Check(at == 6 && lines[5].find("F0S") == 1, "the header is not the dialect's");
  ++at;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const std::string number = std::to_string(page + 1);
    fuzz::Check(lines.at(at) == "%%Page: " + number + " " + number &&
                    lines.at(at + 1).starts_with("F0S") && lines.at(at + 1).ends_with(" setfont"),
                "page " + number + " does not begin with its font selection");
    at += 2;
    for (const TPlacedString& string : pages[page]) CheckStringLine(lines.at(at++), string);
    fuzz::Check(lines.at(at++) == "%%SowPage", "page " + number + " does not end");
  }
  fuzz::Check(lines.size() == at + 2 && lines[at] == "%%Trailer" && lines[at + 1] == "%%EOF",
              "the job does not end with its trailer");

  // Sent through the filter again, a job with pages passes as it is.
  std::istringstream again{std::string(job)};
  fuzz::Check(printing::IsConverterDialect(again) == !pages.empty(),
              "the filter would not take its own job as the dialect");

  capture::TCheckRecord grid(kGridRows);
  capturefile::TCaptureText rows;
  capture::TTextExtraction extraction(grid, rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    fuzz::Check(!extraction.EndOfJob(), "the job ended before line " + std::to_string(i + 1));
    extraction.ProcessLine(lines[i]);
  }
  fuzz::Check(extraction.EndOfJob(), "the job did not end");
  fuzz::Check(
      rows.LineCount() == pages.size() * kGridRows,
      std::to_string(pages.size()) + " page(s) gave " + std::to_string(rows.LineCount()) + " rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TInput input(data, size);
  // The size of the pieces the report arrives in; 0 for all at once.
  const std::size_t piece = input.Byte();
  // The job's title as the filter gets it, then the report.
  std::string title;
  printing::AppendUtf8AsCodePage(input.Part('\n'), title);
  const std::string_view report = input.Rest();

  printing::TTextReportReader whole;
  whole.Read(report);
  whole.Finish();
  printing::TTextReportReader pieces;
  for (std::string_view rest = report; !rest.empty();) {
    const std::size_t take = piece == 0 ? rest.size() : std::min(piece, rest.size());
    pieces.Read(rest.substr(0, take));
    rest.remove_prefix(take);
  }
  pieces.Finish();
  fuzz::Check(pieces.Pages() == whole.Pages() && pieces.TextBytes() == whole.TextBytes(),
              "the pieces the report arrived in changed its pages");

  const std::vector<TPageStrings>& pages = whole.Pages();
  CheckPages(pages, whole.TextBytes());
  CheckDialect(printing::DialectJob(title, pages), title, pages);
  return 0;
}
