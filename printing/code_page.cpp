/*
 * Converts Unicode code points and UTF-8 text to single-byte code page 1252 text.
 * `AppendUtf8AsCodePage` decodes one sequence at a time and passes each code point to
 * `AppendCodePage`. `AppendCodePage` maps controls to a blank, keeps code points below 0x100 as
 * their own byte, and looks the rest up in the byte table. It then expands ligatures, and anything
 * left becomes "?".
 */
#include "printing/code_page.h"

namespace printing {

namespace {

// Code page 1252's bytes 128 to 159, which stand for other characters than
// Unicode's control characters of the same numbers; 0 where it has none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct TLigature {
  char32_t FCodePoint;
  const char* FLetters;
};
constexpr TLigature kLigatures[] = {
    {0xFB00, "ff"}, {0xFB01, "fi"}, {0xFB02, "fl"}, {0xFB03, "ffi"}, {0xFB04, "ffl"}};

}  // namespace

void AppendCodePage(char32_t codePoint, std::string& text) {
  // The 0x80 to 0x9F range is included because those Unicode control characters are not what the
  // code page's bytes 128 to 159 stand for.
  if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) {
    text += ' ';
    return;
  }
  if (codePoint < 0x100) {
    text += static_cast<char>(codePoint);
    return;
  }
  // Position i in the table stands for byte 0x80 + i. Its zero entries can never match, since code
  // point 0 returned above.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == codePoint) {
      text += static_cast<char>(0x80 + i);
      return;
    }
  }
  for (const TLigature& ligature : kLigatures) {
    if (ligature.FCodePoint == codePoint) {
      text += ligature.FLetters;
      return;
    }
  }
  text += '?';
}

void AppendUtf8AsCodePage(std::string_view utf8, std::string& text) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // A lead byte gives its count of continuation bytes. Stray continuation bytes (0x80 to 0xBF),
    // the overlong leads C0 and C1, and bytes from F5 up give -1.
    const int following = lead < 0x80                   ? 0
                          : lead >= 0xC2 && lead < 0xE0 ? 1
                          : lead >= 0xE0 && lead < 0xF0 ? 2
                          : lead >= 0xF0 && lead < 0xF5 ? 3
                                                        : -1;
    // `i + following < size` ensures every continuation byte exists before it is read.
    bool wellFormed = following >= 0 && i + static_cast<std::size_t>(following) < utf8.size();
    // The mask keeps the lead's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07 for
    // four-byte leads. For example, C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t codePoint = following <= 0 ? lead : lead & (0x3F >> following);
    for (int k = 1; wellFormed && k <= following; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    constexpr char32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
    // The E0 80 80 form decodes to 0, below 0x800, and is rejected as overlong.
    if (wellFormed && following > 0) {
      wellFormed = codePoint >= kLowest[following] && codePoint <= 0x10FFFF &&
                   (codePoint < 0xD800 || codePoint > 0xDFFF);
    }
    if (!wellFormed) {
      text += '?';
      // Only the bad byte is consumed, so the following bytes are retried as leads and each stray
      // byte gives its own "?".
      ++i;
      continue;
    }
    AppendCodePage(codePoint, text);
    i += static_cast<std::size_t>(following) + 1;
  }
}

}  // namespace printing
