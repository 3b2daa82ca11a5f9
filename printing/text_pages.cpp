#include "printing/text_pages.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/text.h"
#include "printing/code_page.h"

namespace printing {

namespace {

constexpr double kDeviceUnitsPerPoint = 600.0 / 72.0;
// Gaps between pieces on one baseline, in fractions of the font size: up to
// the first the pieces touch (kerning, a word drawn in parts), up to the
// second they are one word space apart (a fixed-pitch blank is 0.6 wide).
constexpr double kTouching = 0.15;
constexpr double kWordSpace = 0.6;
// The report gives each box's edges in whole device units, so a gap it
// shows may be up to one unit wider than the gap drawn.
constexpr double kRounding = 1;

struct TBox {
  std::int32_t FX0;
  std::int32_t FY0;
  std::int32_t FX1;
};

// The value of attribute `name` in a tag line, from its opening quotation
// mark to the next one; the last occurrence when `last` is set, since a
// font name before it may hold anything.
std::optional<std::string_view> Attribute(std::string_view line, std::string_view name,
                                          bool last = false) {
  const std::string key = std::string(" ") + std::string(name) + "=\"";
  const std::size_t at = last ? line.rfind(key) : line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t end = line.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(start, end - start);
}

std::optional<TBox> ReadBox(std::string_view line) {
  const std::optional<std::string_view> value = Attribute(line, "bbox");
  if (!value) return std::nullopt;
  std::optional<int> numbers[4];
  std::string_view rest = *value;
  for (auto& number : numbers) {
    rest = win::TrimBlanks(rest);
    const std::size_t blank = rest.find(' ');
    number = win::TryStrToInt(rest.substr(0, blank));
    if (!number) return std::nullopt;
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
  }
  return TBox{*numbers[0], *numbers[1], *numbers[2]};
}

double ReadSize(std::string_view line) {
  const std::optional<std::string_view> value = Attribute(line, "size", true);
  double points = 0;
  if (!value ||
      std::from_chars(value->data(), value->data() + value->size(), points).ec != std::errc()) {
    return 0;
  }
  const double size = points * kDeviceUnitsPerPoint;
  return std::isfinite(size) && size > 0 && size < 1e6 ? size : 0;
}

// The character of a "c" attribute, its XML escapes resolved, in the code
// page.
std::string ReadCharacter(std::string_view value) {
  static constexpr struct {
    std::string_view FName;
    char FCharacter;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string text;
  while (!value.empty()) {
    const std::size_t amp = value.find('&');
    AppendUtf8AsCodePage(value.substr(0, amp), text);
    if (amp == std::string_view::npos) break;
    const std::size_t semicolon = value.find(';', amp);
    if (semicolon == std::string_view::npos) {
      text += '?';
      break;
    }
    const std::string_view entity = value.substr(amp + 1, semicolon - amp - 1);
    value.remove_prefix(semicolon + 1);
    std::optional<int> codePoint;
    if (entity.starts_with("#x") || entity.starts_with("#X")) {
      codePoint = win::TryStrToInt("0x" + std::string(entity.substr(2)));
    } else if (entity.starts_with("#")) {
      codePoint = win::TryStrToInt(entity.substr(1));
    } else {
      for (const auto& named : kNamed) {
        if (entity == named.FName) codePoint = static_cast<unsigned char>(named.FCharacter);
      }
    }
    if (codePoint && *codePoint >= 0 && *codePoint <= 0x10FFFF) {
      AppendCodePage(static_cast<char32_t>(*codePoint), text);
    } else {
      text += '?';
    }
  }
  return text;
}

}  // namespace

void TTextReportReader::Read(std::string_view piece) {
  FPending += piece;
  std::size_t start = 0;
  for (std::size_t end; (end = FPending.find('\n', start)) != std::string::npos; start = end + 1) {
    ReadLine(std::string_view(FPending).substr(start, end - start));
  }
  FPending.erase(0, start);
}

void TTextReportReader::Finish() {
  ReadLine(FPending);
  FPending.clear();
}

void TTextReportReader::ReadLine(std::string_view line) {
  line = win::TrimBlanks(line);
  if (line.starts_with("<page")) {
    FPages.emplace_back();
    FOpen = false;
  } else if (line.starts_with("<span ")) {
    FSpanSize = ReadSize(line);
    FSpanStarted = false;
  } else if (line.starts_with("<char ")) {
    const std::optional<TBox> box = ReadBox(line);
    const std::optional<std::string_view> value = Attribute(line, "c", true);
    if (!box || !value) return;
    // The device reports one character at a time: what would not fit a
    // string of its own is not its report, and would outgrow the line.
    const std::string text = ReadCharacter(*value);
    if (text.size() <= kMaxStringLength) AddCharacter(box->FX0, box->FY0, box->FX1, text);
  }
}

void TTextReportReader::AddCharacter(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                     const std::string& text) {
  if (text.empty()) return;
  if (FPages.empty()) FPages.emplace_back();
  TPageStrings& page = FPages.back();
  FTextBytes += text.size();
  const bool firstOfSpan = !FSpanStarted;
  FSpanStarted = true;
  if (FOpen && page.back().FText.size() + text.size() + 1 <= kMaxStringLength) {
    TPlacedString& last = page.back();
    // In 64 bits: the report's numbers may lie anywhere in 32.
    const double gap = static_cast<double>(x0) - FEndX;
    const bool sameLine = std::abs(std::int64_t{y0} - last.FY) <= 1 &&
                          std::abs(FSpanSize - last.FSize) <= 0.05 * last.FSize;
    bool joins = !firstOfSpan || (sameLine && gap >= -last.FSize && gap <= kTouching * last.FSize);
    if (!joins && sameLine && gap > 0 && gap <= kWordSpace * last.FSize + kRounding) {
      joins = true;
      if (last.FText.back() != ' ' && text.front() != ' ') {
        last.FText += ' ';
        ++FTextBytes;
      }
    }
    if (joins) {
      last.FText += text;
      FEndX = x1;
      return;
    }
  }
  page.push_back(TPlacedString{x0, y0, FSpanSize, text});
  FEndX = x1;
  FOpen = true;
}

}  // namespace printing
