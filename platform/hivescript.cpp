#include "platform/hivescript.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/prefix.h"
#include "platform/text.h"

namespace win {

namespace {

constexpr std::string_view kRegedit4Header = "REGEDIT4";
// What Windows 3.1 scripts begin with; any other header starting so is
// taken for a script too, and nothing of it is imported.
constexpr std::string_view kRegedit31Header = "REGEDIT";
constexpr std::string_view kRootName = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kOtherRoots[] = {"HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                            "HKEY_CURRENT_CONFIG"};
// reg's short names, which scripts cannot use.
constexpr std::string_view kAbbreviations[] = {"HKLM", "HKCU", "HKCR", "HKU", "HKCC"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view DropTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Blanks and an optional comment: what may follow a value's data.
bool IsLineEnd(std::string_view s) {
  s = SkipBlanks(s);
  return s.empty() || s.front() == ';';
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Whether a quoted text, quotation marks included, holds the escape \0,
// which Windows refuses.
bool HoldsNullEscape(std::string_view quoted) {
  for (std::size_t i = 0; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') continue;
    if (quoted[i + 1] == '0') return true;
    ++i;
  }
  return false;
}

// A whole hexadecimal text of 1 to `maxDigits` digits.
std::optional<std::uint32_t> HexNumber(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// UTF-16 LE after its mark, each code unit kept as one byte; those beyond
// the single-byte range have no such form.
std::string NarrowUtf16(std::string_view wide) {
  std::string narrow;
  narrow.reserve(wide.size() / 2);
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    narrow += wide[i + 1] == '\0' ? wide[i] : '?';
  }
  return narrow;
}

// A line that is skipped; the reason goes into the warning.
struct TSkip {
  std::string Reason;
};

class TScriptReader {
 public:
  TScriptReader(std::string_view text, const std::string& source, THiveScript& script)
      : FRest(text), FSource(source), FScript(script) {}

  // False for a header Windows accepts without importing anything after it.
  bool ReadHeader() {
    std::string_view line;
    if (!NextLine(line)) throw Exception(std::string(kNotARegistryScript));
    line = DropTrailingBlanks(SkipBlanks(line));
    if (line == kRegistryHeader) {
      FUnicode = true;
      return true;
    }
    if (line == kRegedit4Header) return true;
    if (!line.starts_with(kRegedit31Header)) throw Exception(std::string(kNotARegistryScript));
    const std::string reason =
        line == kRegedit31Header
            ? "a Windows 3.1 script, whose keys are all under HKEY_CLASSES_ROOT, which this "
              "prefix does not keep"
            : "\"" + std::string(line) + "\" is no header Windows imports from";
    Warn(1, reason + "; nothing is imported");
    return false;
  }

  void ReadItems() {
    std::string_view line;
    while (NextLine(line)) {
      const std::size_t first = FLineNumber;
      const std::string_view content = SkipBlanks(line);
      if (content.empty() || content.front() == ';') continue;
      try {
        if (content.front() == '[') {
          FKeyUsable = false;
          FWhyNoKey = "its key was not imported";
          ReadKey(content);
        } else if (content.front() == '"' || content.front() == '@') {
          ReadValue(content);
        } else {
          throw TSkip{"not a key, a value or a comment"};
        }
      } catch (const TSkip& skip) {
        Warn(first, skip.Reason);
      }
      for (const std::string& warning : FTakenLines) FScript.Warnings.push_back(warning);
      FTakenLines.clear();
    }
  }

 private:
  std::string LineWarning(std::size_t lineNumber, const std::string& reason) const {
    return FSource + ", line " + std::to_string(lineNumber) + ": " + reason;
  }

  void Warn(std::size_t lineNumber, const std::string& reason) {
    FScript.Warnings.push_back(LineWarning(lineNumber, reason));
  }

  bool NextLine(std::string_view& line) {
    if (FRest.empty()) return false;
    const std::size_t end = FRest.find('\n');
    line = FRest.substr(0, end);
    FRest.remove_prefix(end == std::string_view::npos ? FRest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++FLineNumber;
    return true;
  }

  void ReadKey(std::string_view content) {
    const std::size_t close = content.rfind(']');
    if (close == std::string_view::npos) throw TSkip{"the key has no closing ']'"};
    std::string_view name = content.substr(1, close - 1);
    const bool deletion = name.starts_with("-");
    if (deletion) name.remove_prefix(1);
    const std::string_view root = name.substr(0, name.find('\\'));
    std::string_view path = name.substr(root.size());
    if (!SameText(root, kRootName)) {
      for (const std::string_view other : kOtherRoots) {
        if (SameText(root, other)) throw TSkip{"only HKEY_LOCAL_MACHINE is kept in this prefix"};
      }
      for (const std::string_view abbreviation : kAbbreviations) {
        if (SameText(root, abbreviation)) {
          throw TSkip{"scripts name roots in full, not as \"" + std::string(root) + "\""};
        }
      }
      throw TSkip{"\"" + std::string(root) + "\" is not a registry root"};
    }
    while (path.starts_with("\\")) path.remove_prefix(1);
    while (path.ends_with("\\")) path.remove_suffix(1);
    if (!IsStorableKeyPath(path)) throw TSkip{"empty key name in the path"};
    if (deletion && path.empty()) throw TSkip{"HKEY_LOCAL_MACHINE itself cannot be deleted"};
    THiveScriptItem item;
    item.Kind = deletion ? THiveScriptItem::TKind::DeleteKey : THiveScriptItem::TKind::Key;
    item.Path = std::string(path);
    FKeyPath = item.Path;
    FKeyUsable = !deletion;
    if (deletion) FWhyNoKey = "it follows a key deletion";
    FScript.Items.push_back(std::move(item));
  }

  void ReadValue(std::string_view content) {
    THiveScriptItem item;
    item.Kind = THiveScriptItem::TKind::Value;
    std::size_t pos = 1;
    if (content.front() == '"') {
      pos = 0;
      if (!ReadQuoted(content, pos, item.Value.Name)) {
        throw TSkip{"the value name has no closing quotation mark"};
      }
      if (HoldsNullEscape(content.substr(0, pos))) throw TSkip{"the value name holds \\0"};
    }
    std::string_view rest = SkipBlanks(content.substr(pos));
    if (!rest.starts_with("=")) throw TSkip{"expected '=' after the value name"};
    // The data are read even under a key that is not imported, so that the
    // lines a hex list goes on over are not read as lines of their own.
    std::optional<TSkip> badData;
    try {
      ReadData(SkipBlanks(rest.substr(1)), item);
    } catch (const TSkip& skip) {
      badData = skip;
    }
    if (!FKeyUsable) throw TSkip{FWhyNoKey};
    if (badData) throw *badData;
    item.Path = FKeyPath;
    FScript.Items.push_back(std::move(item));
  }

  void ReadData(std::string_view data, THiveScriptItem& item) {
    if (data.starts_with("-")) {
      if (!IsLineEnd(data.substr(1))) throw TSkip{"unexpected text after '-'"};
      item.Kind = THiveScriptItem::TKind::DeleteValue;
    } else if (data.starts_with("\"")) {
      std::size_t end = 0;
      std::string text;
      if (!ReadQuoted(data, end, text)) throw TSkip{"the text has no closing quotation mark"};
      if (HoldsNullEscape(data.substr(0, end))) throw TSkip{"the text holds \\0"};
      if (!IsLineEnd(data.substr(end))) {
        throw TSkip{"unexpected text after the closing quotation mark"};
      }
      item.Value.Type = REG_SZ;
      item.Value.Data = text + '\0';
    } else if (StartsWithText(data, "dword:")) {
      std::string_view digits = SkipBlanks(data.substr(6));
      const std::size_t comment = digits.find(';');
      digits = DropTrailingBlanks(digits.substr(0, comment));
      const auto number = HexNumber(digits, 8);
      if (!number) throw TSkip{"dword data must be 1 to 8 hex digits"};
      item.Value.Type = REG_DWORD;
      for (int i = 0; i < 4; ++i) item.Value.Data += static_cast<char>(*number >> (8 * i) & 0xFF);
    } else if (StartsWithText(data, "hex")) {
      ReadHex(data.substr(3), item.Value);
    } else {
      throw TSkip{"unknown data; expected \"text\", dword:, hex:, hex(n): or -"};
    }
  }

  static bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
  }

  // The data after "hex": an optional "(type)", ':' and a list of bytes that
  // goes on over the following lines while a line ends in ",\". Blank lines
  // and comment lines inside it are passed over; a line that does not go on
  // with a hex digit ends the value unimported and is taken with it, as
  // Windows takes it. The bytes of a text type get a terminating zero.
  void ReadHex(std::string_view list, THiveValue& value) {
    value.Type = REG_BINARY;
    if (list.starts_with("(")) {
      const std::size_t close = list.find(')');
      const auto type =
          close == std::string_view::npos ? std::nullopt : HexNumber(list.substr(1, close - 1), 8);
      if (!type) throw TSkip{"hex(n) needs a hex type number"};
      value.Type = *type;
      list.remove_prefix(close + 1);
    }
    if (!list.starts_with(":")) throw TSkip{"expected ':' after hex"};
    const std::size_t valueLine = FLineNumber;
    std::string bytes;
    std::string_view line = list.substr(1);
    while (ReadHexLine(line, bytes) && NextListLine(line)) {
      if (!IsHexDigit(line.front())) {
        FTakenLines.push_back(LineWarning(FLineNumber, "taken as the end of the hex list of line " +
                                                           std::to_string(valueLine) +
                                                           ", as Windows takes it"));
        throw TSkip{"the hex list goes on with a line that holds no hex data"};
      }
    }
    const bool text =
        value.Type == REG_SZ || value.Type == REG_EXPAND_SZ || value.Type == REG_MULTI_SZ;
    if (FUnicode && text) {
      if (bytes.size() % 2 != 0) throw TSkip{"UTF-16 text data must have an even number of bytes"};
      bytes = NarrowUtf16(bytes);
    }
    if (text && !bytes.empty() && bytes.back() != '\0') bytes += '\0';
    value.Data = std::move(bytes);
  }

  // The bytes of one line of a hex list, comma after comma; true when the
  // list goes on, which a backslash in place of a byte says.
  static bool ReadHexLine(std::string_view line, std::string& bytes) {
    for (;;) {
      line = SkipBlanks(line);
      if (line.empty() || line.front() == ';') return false;
      if (line.front() == '\\') {
        if (!IsLineEnd(line.substr(1))) throw TSkip{"unexpected text after '\\'"};
        return true;
      }
      std::size_t digits = 0;
      while (digits < line.size() && IsHexDigit(line[digits])) ++digits;
      const std::string_view after = line.substr(digits);
      const bool attached = !after.empty() && !IsBlank(after.front()) &&
                            std::string_view(",;\\").find(after.front()) == std::string_view::npos;
      const auto byte =
          digits > 0 && !attached ? HexNumber(line.substr(0, digits), digits) : std::nullopt;
      if (!byte || *byte > 0xFF) {
        const std::string_view item = line.substr(0, line.find_first_of(",;", digits));
        throw TSkip{"bad hex byte \"" + std::string(DropTrailingBlanks(item)) + "\""};
      }
      bytes += static_cast<char>(*byte);
      if (IsLineEnd(after)) return false;
      // Windows takes neither blanks nor a backslash between a byte and its comma.
      if (!after.starts_with(",")) {
        throw TSkip{"\"" + std::string(line.substr(0, digits)) +
                    "\" must be followed directly by a comma"};
      }
      line = after.substr(1);
    }
  }

  // The next line of a hex list that holds more than blanks or a comment,
  // without its leading blanks; false at the end of the file, which ends the
  // list.
  bool NextListLine(std::string_view& line) {
    while (NextLine(line)) {
      line = SkipBlanks(line);
      if (!line.empty() && line.front() != ';') return true;
    }
    return false;
  }

  std::string_view FRest;
  const std::string& FSource;
  THiveScript& FScript;
  std::size_t FLineNumber = 0;
  bool FUnicode = false;
  std::string FKeyPath;  // of the last key line read
  bool FKeyUsable = false;
  std::string FWhyNoKey = "a value before any key";
  // Warnings for lines a broken hex list took, given after the list's own.
  std::vector<std::string> FTakenLines;
};

}  // namespace

THiveScript ParseHiveScript(std::string_view bytes, const std::string& source) {
  std::string text;
  if (bytes.starts_with("\xFF\xFE")) {
    text = NarrowUtf16(bytes.substr(2));
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    text = std::string(bytes);
  }
  THiveScript script;
  TScriptReader reader(text, source, script);
  if (reader.ReadHeader()) reader.ReadItems();
  return script;
}

void ApplyHiveScript(const THiveScript& script, THive& hive) {
  for (const THiveScriptItem& item : script.Items) {
    switch (item.Kind) {
      case THiveScriptItem::TKind::Key:
        hive.CreateKey(item.Path);
        break;
      case THiveScriptItem::TKind::DeleteKey:
        hive.DeleteKey(item.Path);
        break;
      case THiveScriptItem::TKind::Value:
        hive.SetValue(item.Path, item.Value);
        break;
      case THiveScriptItem::TKind::DeleteValue:
        hive.DeleteValue(item.Path, item.Value.Name);
        break;
    }
  }
}

std::string Utf16Script(std::string_view text) {
  std::string wide = "\xFF\xFE";
  wide.reserve(2 + text.size() * 2);
  for (const char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

}  // namespace win
