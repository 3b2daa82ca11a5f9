/*
 * Generates a sample check-run job in PostScript. GenerateJob seeds one TRandom, takes or draws
 * the account IDs, writes the header and fixed prologue, then writes each page through WritePage,
 * recording the page's account in FPageAccounts. WritePage places text by column and row, and
 * TLayout turns these into device units. Every random value comes from the same stream in a fixed
 * order, so a seed with its options always gives the same text, and reordering any draw changes
 * every value after it. ParseJobOptions checks the command line into TJobOptions, and
 * JobOptionsHelp describes those options.
 */
#include "tools/jobgen/job_generator.h"

#include <cmath>
#include <cstdio>

#include "platform/text.h"

namespace jobgen {

namespace {

// splitmix64: the same numbers on every platform, unlike the standard
// library's distributions.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : FState(seed) {}
  std::uint64_t Next() {
    // Each call advances the state by a fixed step and mixes it, so the result depends only on the
    // seed and on how many values were drawn before.
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from `low` to `high`, both included.
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    // Requires low <= high. The span is high - low + 1, so Between(1, 12) gives 1 to 12.
    return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    // Chooses an element by the draw modulo the array length, using one draw per pick.
    return items[Next() % N];
  }

 private:
  std::uint64_t FState;
};

constexpr std::int32_t kLeftMargin = 250;  // device x of column 0
constexpr std::int32_t kFirstStubRow = 28;
// Row 28 holds the stub heading, so 30 rows is the least that still fits one stub line at row 29.
constexpr std::int32_t kMinRowCount = kFirstStubRow + 2;

const char* const kPayees[] = {
    "Acme Supply Company",      "Northwind Traders",      "Blue Ridge Utilities",
    "Harbor Freight Lines",     "Summit Office Partners", "Greenfield Landscaping",
    "Metro Water District",     "Oak Street Bakery",      "Pioneer Insurance Group",
    "Riverside Medical Center",
};
const char* const kMemos[] = {
    "Memo: Invoice 4471",   "Memo: Monthly service", "Memo: Net 30 \\(paid in full\\)",
    "Memo: Deposit refund", "Memo: Q2 maintenance",  "Memo: Freight charges",
};
const char* const kOnes[] = {"",        "One",     "Two",       "Three",    "Four",
                             "Five",    "Six",     "Seven",     "Eight",    "Nine",
                             "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                             "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                             "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Prologue and per-page furniture of the driver. The job prints as it is: the
// procedure set defines every operator the pages use, the setup defines F0 as
// Courier and the page size, and each page sets 600 units per inch with y
// growing downwards from the top of a Letter page. The converter takes none
// of these lines for a marker: none holds "F0S", "%%SowPage", "%%EOF",
// "DeviceGray dup", "%%Title:" or a text-drawing command.
const char* const kPrologue[] = {
    "%%Creator: Zerurud Print Driver",
    "%%BoundingBox: 12 12 600 780",
    "%%DocumentNeededResources: (atend)",
    "%%DocumentSuppliedResources: procset Zerurud_Basics 1.0 0",
    "%%LanguageLevel: 2",
    "%%EndComments",
    "%%BeginProlog",
    "%%BeginResource: procset Zerurud_Basics 1.0 0",
    "userdict /Zerurud_Basics 32 dict put Zerurud_Basics begin",
    "/M {moveto} bind def /L {lineto} bind def /n {newpath} bind def",
    "/s {show} bind def /K {stroke} bind def /w {setlinewidth} bind def",
    "/J {setlinecap} bind def /j {setlinejoin} bind def",
    "/scol {setcmykcolor} bind def /mFS {makefont def} bind def",
    "end",
    "%%EndResource",
    "%%EndProlog",
    "%%BeginSetup",
    "Zerurud_Basics begin",
    "[{",
    "%%BeginFeature: *PageSize Letter",
    "<</PageSize [612 792]>> setpagedevice",
    "%%EndFeature",
    "} stopped cleartomark",
    "[{",
    "%%BeginFeature: *Resolution 600dpi",
    "<</HWResolution [600 600]>> setpagedevice",
    "%%EndFeature",
    "} stopped cleartomark",
    "%%IncludeResource: font Courier",
    "/F0 /Courier findfont def",
};

// For 123456 cents: 1234 dollars give "One Thousand ", and 234 adds "Two Hundred Thirty-Four ",
// ending as "... dollars and 56/100". The cents always take two digits.
std::string AmountInWords(std::int64_t cents) {
  std::int64_t dollars = cents / 100;
  std::string words;
  const auto below1000 = [&words](std::int64_t n) {
    if (n >= 100) {
      words += std::string(kOnes[n / 100]) + " Hundred ";
      n %= 100;
    }
    if (n >= 20) {
      words += kTens[n / 10];
      words += n % 10 ? std::string("-") + kOnes[n % 10] + " " : std::string(" ");
    } else if (n > 0) {
      words += std::string(kOnes[n]) + " ";
    }
  };
  if (dollars >= 1000) {
    below1000(dollars / 1000);
    words += "Thousand ";
    dollars %= 1000;
  }
  below1000(dollars);
  // Under one dollar nothing has been added, so "Zero " stands in as the word.
  if (words.empty()) words = "Zero ";
  char cent[16];
  std::snprintf(cent, sizeof cent, "%02d/100", static_cast<int>(cents % 100));
  return words + "dollars and " + cent;
}

// 123456 cents give "**1,234.56" and 5 cents give "**0.05". Only one thousands separator is
// written.
std::string AmountInFigures(std::int64_t cents) {
  const std::int64_t dollars = cents / 100;
  char text[48];
  if (dollars >= 1000) {
    std::snprintf(text, sizeof text, "**%lld,%03lld.%02lld", static_cast<long long>(dollars / 1000),
                  static_cast<long long>(dollars % 1000), static_cast<long long>(cents % 100));
  } else {
    std::snprintf(text, sizeof text, "**%lld.%02lld", static_cast<long long>(dollars),
                  static_cast<long long>(cents % 100));
  }
  return text;
}

// Device units per column and per row, as the converter calibrates them for
// this job: a font of 90 or more takes fixed scales, a smaller one the scales
// of the "dollars and" line, which every page has near its top.
class TLayout {
 public:
  // The scales are units per device unit, and X and Y divide by them. At the default font size 83,
  // the row scale is 100/83 x 0.1 / 9, so Y(10) = 10 x 83 x 90 / 100 = 747.
  explicit TLayout(std::int32_t fontSize) {
    const double w = 100.0 / fontSize;
    if (fontSize >= 90) {
      FColumnScale = w * 0.1 * 0.18137254901960784;
      FRowScale = 0.009974747474747477;
    } else {
      FColumnScale = w * 0.1 * 0.17483660130718953;
      FRowScale = (100.0 / -fontSize) * (-0.1) * 0.1111111111111111;
    }
  }
  std::int64_t X(std::int32_t column) const {
    return kLeftMargin + std::llround(column / FColumnScale);
  }
  std::int64_t Y(std::int32_t row) const { return std::llround(row / FRowScale); }

 private:
  double FColumnScale;
  double FRowScale;
};

class TJobWriter {
 public:
  TJobWriter(const TJobOptions& options, std::string& out)
      : FOut(out), FLineEnd(options.FCrlf ? "\r\n" : "\n"), FLayout(options.FFontSize) {}

  void Line(std::string_view text) {
    FOut += text;
    FOut += FLineEnd;
  }
  // Writes "x y M (text) s" with the text unescaped, which is why the memos already escape their
  // parentheses and IsUsableAccount refuses "(", ")" and "\".
  void Text(std::int32_t column, std::int32_t row, std::string_view text) {
    char coordinates[48];
    std::snprintf(coordinates, sizeof coordinates, "%lld %lld M (",
                  static_cast<long long>(FLayout.X(column)),
                  static_cast<long long>(FLayout.Y(row)));
    FOut += coordinates;
    FOut += text;
    FOut += ") s";
    FOut += FLineEnd;
  }
  // Draws a horizontal stroke from the cell's point, as long as `columns` columns in device units:
  // the margin is taken back off X(columns).
  void Rule(std::int32_t column, std::int32_t row, std::int32_t columns) {
    char rule[80];
    std::snprintf(rule, sizeof rule, "n %lld %lld M %lld 0 rlineto K",
                  static_cast<long long>(FLayout.X(column)), static_cast<long long>(FLayout.Y(row)),
                  static_cast<long long>(FLayout.X(columns) - kLeftMargin));
    Line(rule);
  }

 private:
  std::string& FOut;
  std::string FLineEnd;
  TLayout FLayout;
};

// The check's background: a frame and a band of fine diagonal strokes.
void WriteSecurityPattern(TJobWriter& writer) {
  writer.Line("gsave 0.85 setgray 0.5 w");
  writer.Line("n 250 60 M 4985 0 rlineto 0 1900 rlineto -4985 0 rlineto closepath K");
  // The 24 strokes start at x = 300, 500, ..., 4900 inside the frame, each slanting 400 units
  // right over 1860 down.
  for (int stroke = 0; stroke < 24; ++stroke) {
    char line[64];
    std::snprintf(line, sizeof line, "n %d 80 M 400 1860 rlineto K", 300 + stroke * 200);
    writer.Line(line);
  }
  writer.Line("grestore");
}

// The bitmap has rows of 30 bytes; the random bytes fill the first `bytes`,
// the last row is filled up with white, so that the image reads exactly the
// data it is given.
void WriteSignature(TJobWriter& writer, TRandom& random, std::int32_t bytes) {
  if (bytes <= 0) return;
  const std::int32_t width = 240;
  // Rows are rounded up: 1500 bytes fill exactly 50 rows of 30 bytes, while 31 bytes need 2 rows,
  // or 60 bytes, 29 of them padding.
  const std::int32_t height = (bytes * 8 + width - 1) / width;
  const std::int32_t dataBytes = height * (width / 8);
  char line[160];
  std::snprintf(line, sizeof line,
                "gsave 3560 1300 translate 600 150 scale /picstr %d string def %d %d 1 [%d 0 0 "
                "-%d 0 %d]",
                width / 8, width, height, width, height, height);
  writer.Line(line);
  writer.Line("{currentfile picstr readhexstring pop} image");
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (std::int32_t i = 0; i < dataBytes; ++i) {
    // Each real byte uses one random draw, of which only the low eight bits are written. 0xFF pads
    // with all-ones, which a one-bit image shows as white.
    const std::uint64_t value = i < bytes ? random.Next() : 0xFF;
    hex += kHex[value & 15];
    hex += kHex[(value >> 4) & 15];
    // A line holds 64 hex digits, that is 32 bytes, and the last line may be shorter.
    if (hex.size() == 64 || i + 1 == dataBytes) {
      writer.Line(hex);
      hex.clear();
    }
  }
  writer.Line("grestore");
}

void WritePage(TJobWriter& writer, TRandom& random, const TJobOptions& options,
               std::int32_t pageNumber, const std::string& account) {
  char text[96];
  // "%%%%" prints as "%%", giving the comment "%%Page: n n".
  std::snprintf(text, sizeof text, "%%%%Page: %d %d", pageNumber, pageNumber);
  writer.Line(text);
  writer.Line("%%PageBoundingBox: 12 12 600 780");
  writer.Line("%%BeginPageSetup");
  // 0.12 is 72/600, so one unit is 1/600 inch, and the negative y scale after moving to the top
  // makes y grow downwards.
  writer.Line("/Gs1 save def userdict begin 0 792 translate 0.12 -0.12 scale gsave");
  writer.Line("%%EndPageSetup");
  writer.Line("/DeviceGray dup setcolorspace /colspABC exch def");
  writer.Line("0 0 0 1 scol 1 w 0 J 0 j");
  WriteSecurityPattern(writer);

  // The account ID comes first and at the margin, so that it opens its line.
  writer.Text(0, options.FAccountLine - 1, account);
  std::snprintf(text, sizeof text, "Check %lld", static_cast<long long>(100000 + pageNumber));
  writer.Text(90, 2, text);
  std::snprintf(text, sizeof text, "Date %02lld/%02lld/2024",
                static_cast<long long>(random.Between(1, 12)),
                static_cast<long long>(random.Between(1, 28)));
  writer.Text(80, 6, text);
  // At most 99999999 cents, $999,999.99, so both amount writers only ever need the thousands
  // group.
  const std::int64_t cents = random.Between(100, 99999999);
  writer.Text(10, 10, "Pay to the order of");
  writer.Text(32, 10, random.Pick(kPayees));
  writer.Text(90, 10, AmountInFigures(cents));
  writer.Rule(30, 11, 55);
  writer.Text(10, 13, AmountInWords(cents));
  writer.Rule(10, 14, 95);
  writer.Text(10, 18, random.Pick(kMemos));
  writer.Rule(70, 19, 35);
  WriteSignature(writer, random, options.FSignatureBytes);
  writer.Text(72, 20, "Authorized Signature");
  std::snprintf(text, sizeof text, "C%06dC A%09lldA %010lldC", 100000 + pageNumber,
                static_cast<long long>(random.Between(100000000, 999999999)),
                static_cast<long long>(random.Between(1000000000, 9999999999)));
  writer.Text(20, 24, text);
  writer.Rule(0, 26, 105);

  // Draws 3 to 8 lines but keeps the last one at row FRowCount - 1 or above. With 30 rows, 30 - 28
  // - 1 allows only one line.
  const std::int32_t stubLines = static_cast<std::int32_t>(
      std::min<std::int64_t>(random.Between(3, 8), options.FRowCount - kFirstStubRow - 1));
  writer.Text(10, kFirstStubRow, "Invoice      Date         Amount");
  for (std::int32_t line = 1; line <= stubLines; ++line) {
    const std::int64_t part = random.Between(100, 999999);
    std::snprintf(text, sizeof text, "INV-%05lld    %02lld/%02lld/2024   %lld.%02lld",
                  static_cast<long long>(random.Between(1, 99999)),
                  static_cast<long long>(random.Between(1, 12)),
                  static_cast<long long>(random.Between(1, 28)), static_cast<long long>(part / 100),
                  static_cast<long long>(part % 100));
    writer.Text(10, kFirstStubRow + line, text);
  }
  writer.Line("grestore");
  writer.Line("%%SowPage");
  writer.Line("showpage");
  writer.Line("end Gs1 restore");
}

// One capital letter and five digits, for example "A00042": six characters, with no character
// IsUsableAccount refuses.
std::string GeneratedAccount(TRandom& random) {
  char id[16];
  std::snprintf(id, sizeof id, "%c%05lld", static_cast<char>('A' + random.Between(0, 25)),
                static_cast<long long>(random.Between(0, 99999)));
  return id;
}

}  // namespace

TGeneratedJob GenerateJob(const TJobOptions& options) {
  TRandom random(options.FSeed);
  std::vector<std::string> accounts = options.FAccounts;
  if (accounts.empty()) {
    // These draws come before any page's draws, so passing the same IDs explicitly changes every
    // later value.
    for (int i = 0; i < 3; ++i) accounts.push_back(GeneratedAccount(random));
  }
  // A positive FPages wins. Otherwise each account gets FPagesPerAccount pages once.
  const std::int32_t pages =
      options.FPages > 0 ? options.FPages
                         : static_cast<std::int32_t>(accounts.size()) * options.FPagesPerAccount;

  TGeneratedJob job;
  TJobWriter writer(options, job.FText);
  writer.Line("%!PS-Adobe-3.0");
  writer.Line("%%Title: " + options.FTitle);
  for (const char* line : kPrologue) writer.Line(line);
  writer.Line("/F0S" + std::to_string(options.FFontSize) + " F0 [" +
              std::to_string(options.FFontSize) + " 0 0 -" + std::to_string(options.FFontSize) +
              " 0 0 ] mFS");
  writer.Line("F0S" + std::to_string(options.FFontSize) + " setfont");
  writer.Line("%%EndSetup");
  for (std::int32_t page = 0; page < pages; ++page) {
    // With accounts {A, B}, 2 pages per account and 5 pages, pages 1 to 5 go to A, A, B, B, A.
    const std::string& account = accounts[(page / options.FPagesPerAccount) % accounts.size()];
    WritePage(writer, random, options, page + 1, account);
    job.FPageAccounts.push_back(account);
  }
  writer.Line("%%Trailer");
  writer.Line("end");
  writer.Line("%%DocumentNeededResources: font Courier");
  writer.Line("%%Pages: " + std::to_string(pages));
  writer.Line("%%EOF");
  return job;
}

namespace {

// Every comma splits, so "a,,b" gives {"a", "", "b"} and "" gives {""}. The empty parts are then
// refused by IsUsableAccount.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // When no comma is left, comma - start exceeds the remaining length, and substr takes the rest
    // of the string.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

bool IsUsableAccount(const std::string& id) {
  if (id.empty() || id.size() > kMaxAccountLength) return false;
  for (char c : id) {
    // Rejects the space, control bytes and the PostScript string delimiters, which Text would copy
    // unescaped.
    if (static_cast<unsigned char>(c) <= ' ' || c == '(' || c == ')' || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::optional<TJobOptions> ParseJobOptions(const std::vector<std::string>& args,
                                           std::string& error) {
  TJobOptions options;
  struct TNumberOption {
    const char* name;
    std::int32_t* target;
    std::int64_t low;
    std::int64_t high;
  };
  // Each entry gives a flag, the field it sets and its inclusive range, so --rows below
  // kMinRowCount is refused here.
  const TNumberOption numbers[] = {
      {"--account-line", &options.FAccountLine, 1, 100000},
      {"--rows", &options.FRowCount, kMinRowCount, 100000},
      {"--font-size", &options.FFontSize, 10, 1000},
      {"--pages-per-account", &options.FPagesPerAccount, 1, 1000000},
      {"--pages", &options.FPages, 1, 10000000},
      {"--signature-bytes", &options.FSignatureBytes, 0, 1000000},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      options.FShowHelp = true;
      continue;
    }
    if (arg == "--crlf") {
      options.FCrlf = true;
      continue;
    }
    // Every argument other than --help and --crlf takes a value, so one standing last without a
    // value is an error.
    if (i + 1 >= args.size()) {
      error = arg.starts_with("--") ? arg + " needs a value" : "unknown argument " + arg;
      return std::nullopt;
    }
    // The pre-increment consumes the value, and the loop's own increment then moves to the next
    // flag.
    const std::string& value = args[++i];
    bool known = true;
    if (arg == "--seed") {
      // The seed is read as an unsigned 32-bit number and then widened to the 64-bit state.
      const std::optional<std::uint32_t> seed = win::TryStrToUInt(value);
      if (!seed) {
        error = "--seed needs a number of 0 or more, not " + value;
        return std::nullopt;
      }
      options.FSeed = static_cast<std::uint64_t>(*seed);
    } else if (arg == "--accounts") {
      options.FAccounts = SplitAtCommas(value);
      for (const std::string& id : options.FAccounts) {
        if (!IsUsableAccount(id)) {
          error = "account ID \"" + id +
                  "\" must be 1 to 8 characters without blanks, "
                  "parentheses or backslashes";
          return std::nullopt;
        }
      }
    } else if (arg == "--title") {
      options.FTitle = value;
    } else if (arg == "--output") {
      options.FOutput = value;
    } else {
      known = false;
      for (const TNumberOption& number : numbers) {
        if (arg != number.name) continue;
        known = true;
        const std::optional<int> read = win::TryStrToInt(value);
        // A value that does not parse, or lies outside [low, high], is reported together with that
        // range.
        if (!read || *read < number.low || *read > number.high) {
          error = arg + " needs a number from " + std::to_string(number.low) + " to " +
                  std::to_string(number.high) + ", not " + value;
          return std::nullopt;
        }
        *number.target = *read;
      }
    }
    if (!known) {
      error = "unknown argument " + arg;
      return std::nullopt;
    }
  }
  // This is checked after all arguments are read, so the order of --account-line and --rows makes
  // no difference.
  if (options.FAccountLine > options.FRowCount) {
    error = "--account-line must not exceed --rows (" + std::to_string(options.FRowCount) + ")";
    return std::nullopt;
  }
  return options;
}

// The defaults listed here are those of TJobOptions. The --rows minimum of 30 is kMinRowCount.
std::string JobOptionsHelp() {
  return "usage: jobgen [options]\n"
         "Writes a sample check-run print job (PostScript) to standard output.\n"
         "  --accounts ID,ID,...     account IDs of the run, 1 to 8 characters each\n"
         "                           (default: three drawn from the seed)\n"
         "  --account-line N         1-based line of each page that holds the account ID\n"
         "                           in columns 1-8 (default 1)\n"
         "  --pages-per-account N    pages of each account in a row (default 1)\n"
         "  --pages N                total pages; the accounts repeat in turn\n"
         "                           (default: every account once)\n"
         "  --rows N                 rows per page the layout must fit (default 70, min 30)\n"
         "  --font-size N            size of the first font, 10 to 1000 (default 83)\n"
         "  --signature-bytes N      random bytes of the signature bitmap on every page,\n"
         "                           white up to a whole row of 30 (default 1500; 0: none)\n"
         "  --title TEXT             job title (default \"Check Run\")\n"
         "  --seed N                 seed of payees, amounts, dates (default 1)\n"
         "  --crlf                   end lines with carriage return and line feed\n"
         "  --output FILE            write to FILE instead of standard output\n";
}

}  // namespace jobgen
