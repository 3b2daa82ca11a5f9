// The system's single-byte texts (Windows code page 1252) from the Unicode
// characters a PDF or PostScript interpreter reports.
#pragma once

#include <string>
#include <string_view>

namespace printing {

// Appends the code page's byte for `codePoint`: a control character becomes
// a blank (a line feed or a byte 26 would end the converter's line or its
// input), the common typographic ligatures become their letters, and a
// character the code page lacks becomes "?".
void AppendCodePage(char32_t codePoint, std::string& text);

// Appends the code page's bytes for the UTF-8 text `utf8`; a byte that
// does not belong to a well-formed sequence becomes "?".
void AppendUtf8AsCodePage(std::string_view utf8, std::string& text);

}  // namespace printing
