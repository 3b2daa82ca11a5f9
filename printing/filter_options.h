// The job options (the CUPS filter's fifth argument) that the text filter
// heeds.
#pragma once

#include <chrono>
#include <string>

namespace printing {

// The longest a job's text may take to read; a job may ask for less.
inline constexpr std::chrono::seconds kMaxReadingTime{120};

// The interpreter's paper name for the job's "PageSize" or "media" option:
// the sizes ZERURUD.PPD offers, by their PPD or PWG names, and else its
// default, Letter. It is the page of PostScript that sets no size itself.
std::string PaperSizeOf(const std::string& options);

// The option "zerurud-time-limit" (whole seconds) when it lies from 1 to
// kMaxReadingTime, and else kMaxReadingTime.
std::chrono::seconds ReadingTimeOf(const std::string& options);

}  // namespace printing
