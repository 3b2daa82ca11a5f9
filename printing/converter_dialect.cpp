/*
 * Recognizes jobs already in the converter's dialect and writes new ones from pages of placed
 * strings. `DialectJob` takes its font size from `CommonFontSize`, cleans the title with
 * `SafeTitle` and escapes each string's text with `PostScriptString`. It emits a header, then each
 * page's strings between a font selection and a page-end line, then a trailer.
 */
#include "printing/converter_dialect.h"

#include <cmath>
#include <map>

namespace printing {

bool IsConverterDialect(std::istream& job) {
  std::string line;
  // Reading stops at once when the first line is missing or lacks "%!".
  if (!std::getline(job, line) || !line.starts_with("%!")) return false;
  bool fontDefinition = false;
  bool pageEnd = false;
  do {
    // Index 1 is the position after the leading "/" of a definition such as "/F0S100". Both flags
    // stay set once seen, and the loop stops reading as soon as both hold.
    fontDefinition = fontDefinition || line.find("F0S") == 1;
    pageEnd = pageEnd || line.find("%%SowPage") != std::string::npos;
  } while (!(fontDefinition && pageEnd) && std::getline(job, line));
  return fontDefinition && pageEnd;
}

std::int32_t CommonFontSize(const std::vector<TPageStrings>& pages) {
  std::map<std::int64_t, std::size_t> characters;
  for (const TPageStrings& page : pages) {
    for (const TPlacedString& string : page) {
      // Sizes are rounded to the nearest unit, and zero or negative sizes are ignored. Each string
      // weighs its character count: 10 characters at 99.6 and 4 at 120 give 100.
      const std::int64_t size = std::llround(string.FSize);
      if (size > 0) characters[size] += string.FText.size();
    }
  }
  std::int64_t common = 100;
  std::size_t most = 0;
  for (const auto& [size, count] : characters) {
    // The map iterates in ascending size and the comparison is strict, so a tie goes to the
    // smaller size.
    if (count > most) {
      common = size;
      most = count;
    }
  }
  return static_cast<std::int32_t>(common);
}

std::string PostScriptString(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == ')' || c == '\\' || (c == '%' && i > 0 && text[i - 1] == '%') ||
        (c == ' ' && text.substr(0, i).ends_with("DeviceGray") &&
         text.substr(i).starts_with(" dup"))) {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

namespace {

std::string SafeTitle(std::string_view title) {
  std::string safe;
  for (const char c : title) {
    // The check looks at the cleaned output, so "a%%%b" becomes "a%b".
    if (c == '%' && safe.ends_with('%')) continue;
    safe += static_cast<unsigned char>(c) < ' ' || c == 0x7F ? ' ' : c;
  }
  return safe;
}

}  // namespace

std::string DialectJob(std::string_view title, const std::vector<TPageStrings>& pages) {
  // A size of 100 gives "F0S100" and the matrix "[100 0 0 -100 0 0 ]", whose negative entry makes
  // y grow downwards.
  const std::string font = "F0S" + std::to_string(CommonFontSize(pages));
  const std::string size = std::to_string(CommonFontSize(pages));
  std::string job = "%!PS-Adobe-3.0\n%%Title: " + SafeTitle(title) +
                    "\n%%Creator: zerurud-filter\n%%Pages: " + std::to_string(pages.size()) +
                    "\n%%EndComments\n/" + font + " F0 [" + size + " 0 0 -" + size +
                    " 0 0 ] mFS\n%%EndSetup\n";
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const std::string number = std::to_string(page + 1);
    // The font selection starts the page's content for the converter.
    job += "%%Page: " + number + " " + number + "\n" + font + " setfont\n";
    for (const TPlacedString& string : pages[page]) {
      job += std::to_string(string.FX) + " " + std::to_string(string.FY) + " M (" +
             PostScriptString(string.FText) + ") s\n";
    }
    // Each page ends with its own page-end line. With no pages, the job is the header with
    // "%%Pages: 0" followed by the trailer.
    job += "%%SowPage\n";
  }
  job += "%%Trailer\n%%EOF\n";
  return job;
}

}  // namespace printing
