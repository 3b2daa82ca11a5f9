// The converter's input dialect: the lines of a job that VAVavidi reads, as
// the Windows printer driver writes them (the job title, the first font's
// definition with its matrix, a font selection, one "x y M (text) s" line
// per string in device units of 600 per inch with y growing downwards,
// "%%SowPage" at the end of every page and "%%EOF" at the end of the job).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "printing/text_pages.h"

namespace printing {

// Whether `job` is PostScript already in the dialect: it begins with "%!"
// and has the first font's definition line ("F0S" first at its second
// character) and a page-end line.
bool IsConverterDialect(std::istream& job);

// The font size, rounded to device units, that most characters of `pages`
// are drawn in; 100, the converter's own default, when they hold none.
std::int32_t CommonFontSize(const std::vector<TPageStrings>& pages);

// `text` as the inside of a PostScript string that the converter takes
// apart as its author meant it: "(", ")" and "\" escaped with a backslash,
// and a backslash put into what would otherwise read as one of the
// converter's markers ("%%" of "%%SowPage", "%%EOF", "%%Title:", and
// "DeviceGray dup"); PostScript drops such a backslash, the converter
// removes it from the text it places.
std::string PostScriptString(std::string_view text);

// The job in the dialect: `title` as its title (its control characters as
// blanks, runs of "%" as one, so that it cannot end a page or the job), one
// font definition whose matrix carries CommonFontSize, and every page with
// its strings in order.
std::string DialectJob(std::string_view title, const std::vector<TPageStrings>& pages);

}  // namespace printing
