/*
 * Reads the interpreter's paper name and the reading time limit out of the CUPS job options string
 * (the filter's fifth argument). Both go through OptionValue, which parses the whole string anew
 * on each call. It copies the value it finds and frees the parsed list before returning, so
 * nothing parsed outlives one lookup.
 */
#include "printing/filter_options.h"

#include <cups/cups.h>

#include <optional>

#include "platform/text.h"

namespace printing {

namespace {

// The value of option `name`, or nothing.
std::optional<std::string> OptionValue(const std::string& options, const char* name) {
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options.c_str(), 0, &parsed);
  const char* value = cupsGetOption(name, count, parsed);
  // The value is copied into the optional before cupsFreeOptions, because `value` points into the
  // list that call frees.
  std::optional<std::string> found;
  if (value != nullptr) found = value;
  cupsFreeOptions(count, parsed);
  return found;
}

}  // namespace

std::string PaperSizeOf(const std::string& options) {
  static constexpr struct {
    const char* FName;
    const char* FPaper;
  } kSizes[] = {
      {"Letter", "letter"}, {"na_letter_8.5x11in", "letter"},
      {"Legal", "legal"},   {"na_legal_8.5x14in", "legal"},
      {"A4", "a4"},         {"iso_a4_210x297mm", "a4"},
  };
  // PageSize is tried before media, and a value that matches no offered name falls through to the
  // next option; "PageSize=Tabloid media=A4" gives "a4".
  for (const char* option : {"PageSize", "media"}) {
    const std::optional<std::string> value = OptionValue(options, option);
    if (!value) continue;
    for (const auto& size : kSizes) {
      if (win::SameText(*value, size.FName)) return size.FPaper;
    }
  }
  return "letter";
}

std::chrono::seconds ReadingTimeOf(const std::string& options) {
  const std::optional<std::string> value = OptionValue(options, "zerurud-time-limit");
  // A value that is not a whole number counts as absent, so "abc", like 0 or 121, gives
  // kMaxReadingTime.
  const std::optional<int> seconds = value ? win::TryStrToInt(*value) : std::nullopt;
  if (seconds && *seconds >= 1 && *seconds <= kMaxReadingTime.count()) {
    return std::chrono::seconds(*seconds);
  }
  return kMaxReadingTime;
}

}  // namespace printing
