// The strings of a job's pages as the interpreter's text device reports
// them (Ghostscript's txtwrite with TextFormat=0 at 600 dpi: a <page> per
// page, a <span> per run of text with its font size in points, a <char> per
// character with its box in device pixels, y growing downwards from the top
// of the page and the box's lower edge on the baseline).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace printing {

// One string as the driver would draw it: the start of its baseline in
// device units (600 per inch, y downwards from the top of the page), its
// font size in device units and its text in the system's code page.
struct TPlacedString {
  std::int32_t FX = 0;
  std::int32_t FY = 0;
  double FSize = 0;
  std::string FText;

  bool operator==(const TPlacedString&) const = default;
};

using TPageStrings = std::vector<TPlacedString>;

// The longest string one text-drawing line carries; a longer run goes on in
// a new string at its next character's place, so that no line outgrows the
// converter's input buffer.
inline constexpr std::size_t kMaxStringLength = 1000;

// Reads the text device's report as it arrives, in pieces of any size.
// Runs that an application drew in pieces (kerning, words placed one by
// one) are joined into one string when a piece goes on where the last one
// ended on the same baseline in the same size, with a blank when a word's
// gap lies between them. Lines that are not the device's are ignored, and
// so is a character longer than a whole string.
class TTextReportReader {
 public:
  void Read(std::string_view piece);
  // Takes the last line when the report does not end with a line feed.
  void Finish();

  const std::vector<TPageStrings>& Pages() const { return FPages; }
  // The bytes of text held in Pages.
  std::size_t TextBytes() const { return FTextBytes; }

 private:
  void ReadLine(std::string_view line);
  void AddCharacter(std::int32_t x0, std::int32_t y0, std::int32_t x1, const std::string& text);

  std::string FPending;
  std::vector<TPageStrings> FPages;
  std::size_t FTextBytes = 0;
  double FSpanSize = 0;
  bool FSpanStarted = false;
  bool FOpen = false;  // the page's last string may go on
  std::int32_t FEndX = 0;
};

}  // namespace printing
