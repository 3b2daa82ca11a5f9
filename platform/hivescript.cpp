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
constexpr std::string_view kRootNames[] = {"HKEY_LOCAL_MACHINE", "HKLM"};
constexpr std::string_view kOtherRoots[] = {
    "HKEY_CURRENT_USER", "HKCU", "HKEY_CLASSES_ROOT",   "HKCR",
    "HKEY_USERS",        "HKU",  "HKEY_CURRENT_CONFIG", "HKCC"};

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

  void ReadHeader() {
    std::string_view line;
    if (!NextLine(line)) throw Exception(std::string(kNotARegistryScript));
    line = DropTrailingBlanks(SkipBlanks(line));
    if (line == kRegistryHeader) {
      FUnicode = true;
    } else if (line != kRegedit4Header) {
      throw Exception(std::string(kNotARegistryScript));
    }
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
        FScript.Warnings.push_back(FSource + ", line " + std::to_string(first) + ": " +
                                   skip.Reason);
      }
    }
  }

 private:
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
    bool known = false;
    for (const std::string_view rootName : kRootNames) known = known || SameText(root, rootName);
    if (!known) {
      for (const std::string_view other : kOtherRoots) {
        if (SameText(root, other)) throw TSkip{"only HKEY_LOCAL_MACHINE is kept in this prefix"};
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
    }
    std::string_view rest = SkipBlanks(content.substr(pos));
    if (!rest.starts_with("=")) throw TSkip{"expected '=' after the value name"};
    rest = SkipBlanks(rest.substr(1));
    // A hex list goes on over the following lines even under a key that is
    // skipped, so that they are not read as lines of their own.
    std::string hexList;
    bool broken = false;
    const bool isHex = StartsWithText(rest, "hex");
    if (isHex) hexList = JoinedHexList(rest, broken);
    if (!FKeyUsable) throw TSkip{FWhyNoKey};
    if (broken) throw TSkip{"the hex list goes on with a line that holds no hex data"};
    item.Path = FKeyPath;
    if (rest.starts_with("-")) {
      if (!IsLineEnd(rest.substr(1))) throw TSkip{"unexpected text after '-'"};
      item.Kind = THiveScriptItem::TKind::DeleteValue;
    } else if (rest.starts_with("\"")) {
      std::size_t end = 0;
      std::string text;
      if (!ReadQuoted(rest, end, text)) throw TSkip{"the text has no closing quotation mark"};
      if (!IsLineEnd(rest.substr(end))) {
        throw TSkip{"unexpected text after the closing quotation mark"};
      }
      item.Value.Type = REG_SZ;
      item.Value.Data = text + '\0';
    } else if (StartsWithText(rest, "dword:")) {
      std::string_view digits = SkipBlanks(rest.substr(6));
      const std::size_t comment = digits.find(';');
      digits = DropTrailingBlanks(digits.substr(0, comment));
      const auto number = HexNumber(digits, 8);
      if (!number) throw TSkip{"dword data must be 1 to 8 hex digits"};
      item.Value.Type = REG_DWORD;
      for (int i = 0; i < 4; ++i) item.Value.Data += static_cast<char>(*number >> (8 * i) & 0xFF);
    } else if (isHex) {
      ParseHex(hexList, item.Value);
    } else {
      throw TSkip{"unknown data; expected \"text\", dword:, hex:, hex(n): or -"};
    }
    FScript.Items.push_back(std::move(item));
  }

  static bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
  }

  // The list from "hex" on with its continuation lines: each line's comment
  // and trailing blanks go, a trailing backslash joins the next line; blank
  // lines and lines holding only a comment inside the list are passed over.
  // A line that does not go on with hex digits breaks the list and is left
  // to be read as a line of its own, as Windows reads it.
  std::string JoinedHexList(std::string_view first, bool& broken) {
    std::string joined;
    std::string_view line = first;
    broken = false;
    for (;;) {
      line = DropTrailingBlanks(line.substr(0, line.find(';')));
      if (!line.ends_with("\\")) {
        joined += line;
        return joined;
      }
      joined += line.substr(0, line.size() - 1);
      std::string_view next;
      std::string_view unread;
      std::size_t unreadNumber = 0;
      do {
        unread = FRest;
        unreadNumber = FLineNumber;
        if (!NextLine(next)) return joined;
        next = SkipBlanks(next);
      } while (next.empty() || next.starts_with(";"));
      if (std::isxdigit(static_cast<unsigned char>(next.front())) == 0) {
        FRest = unread;
        FLineNumber = unreadNumber;
        broken = true;
        return joined;
      }
      line = next;
    }
  }

  void ParseHex(std::string_view list, THiveValue& value) const {
    list.remove_prefix(3);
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
    list = DropTrailingBlanks(SkipBlanks(list.substr(1)));
    std::string bytes;
    bytes.reserve(list.size() / 3 + 1);
    for (std::size_t at = 0; at < list.size();) {
      std::size_t end = list.find(',', at);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view item = DropTrailingBlanks(SkipBlanks(list.substr(at, end - at)));
      const auto byte = HexNumber(item, 2);
      if (!byte) throw TSkip{"bad hex byte \"" + std::string(item) + "\""};
      bytes += static_cast<char>(*byte);
      at = end + 1;
    }
    const bool text =
        value.Type == REG_SZ || value.Type == REG_EXPAND_SZ || value.Type == REG_MULTI_SZ;
    if (FUnicode && text) {
      if (bytes.size() % 2 != 0) throw TSkip{"UTF-16 text data must have an even number of bytes"};
      bytes = NarrowUtf16(bytes);
    }
    value.Data = std::move(bytes);
  }

  std::string_view FRest;
  const std::string& FSource;
  THiveScript& FScript;
  std::size_t FLineNumber = 0;
  bool FUnicode = false;
  std::string FKeyPath;  // of the last key line read
  bool FKeyUsable = false;
  std::string FWhyNoKey = "a value before any key";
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
  reader.ReadHeader();
  reader.ReadItems();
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
