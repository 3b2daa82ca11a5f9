/*
 * Converts registry value data between the text given on a reg-style command line and the stored
 * bytes, and back again for display. TypeName and TypeFromName map type numbers to names and back.
 * EncodeData picks a conversion by type: numbers through ReadNumber or ReadQword and then
 * little-endian packing, hex pairs for binary, split text for multi-strings, or plain text with a
 * terminating NUL. Bad input throws TDataError with a reg-like message. DisplayData reverses this:
 * strings up to the first NUL, multi-strings joined by "\0", numbers of the right size as 0x hex,
 * and anything else as uppercase hex bytes.
 */
#include "tools/reg/regdata.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/text.h"

namespace regtool {

namespace {

using win::DWORD;

struct TTypeName {
  DWORD Type;
  const char* Name;
};
// TypeName searches this list; a number not in it is shown as REG_UNKNOWN(n).
constexpr TTypeName kTypeNames[] = {
    {win::REG_NONE, "REG_NONE"},
    {win::REG_SZ, "REG_SZ"},
    {win::REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {win::REG_BINARY, "REG_BINARY"},
    {win::REG_DWORD, "REG_DWORD"},
    {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {6, "REG_LINK"},
    {win::REG_MULTI_SZ, "REG_MULTI_SZ"},
    {8, "REG_RESOURCE_LIST"},
    {9, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {10, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {REG_QWORD, "REG_QWORD"},
};

// Only these names are accepted by TypeFromName, so REG_LINK and the resource-list names can be
// shown but not chosen.
constexpr DWORD kAddTypes[] = {win::REG_SZ,    win::REG_MULTI_SZ,   win::REG_EXPAND_SZ,
                               win::REG_DWORD, REG_QWORD,           win::REG_BINARY,
                               win::REG_NONE,  REG_DWORD_BIG_ENDIAN};

// reg's number rule: decimal digits, or hex digits after "0x"; nothing else.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::uint64_t limit) {
  int base = 10;
  // "0x" alone leaves empty text and is rejected below.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  // from_chars rejects signs and blanks, the end check rejects trailing characters, and the limit
  // rejects, for example, "0x100000000" for a DWORD.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > limit) {
    return std::nullopt;
  }
  return number;
}

// A REG_QWORD's /d: as ReadNumber, but no text is 0 and decimal digits
// after a minus sign count down from 2^64, as Windows has it.
std::optional<std::uint64_t> ReadQword(std::string_view text) {
  if (text.empty()) return 0;
  if (!text.starts_with("-")) return ReadNumber(text, UINT64_MAX);
  const std::string_view digits = text.substr(1);
  // The check for plain digits rejects "-0x10"; "-" alone leaves empty digits, which ReadNumber
  // rejects.
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto magnitude = ReadNumber(digits, UINT64_MAX);
  if (!magnitude) return std::nullopt;
  // Unsigned wraparound: "-1" gives 0xFFFFFFFFFFFFFFFF.
  return 0 - *magnitude;
}

std::string LittleEndian(std::uint64_t number, int bytes) {
  std::string data;
  // For example, 0x12345678 in 4 bytes gives 78 56 34 12.
  for (int i = 0; i < bytes; ++i) data += static_cast<char>(number >> (8 * i) & 0xFF);
  return data;
}

std::uint64_t ReadLittleEndian(std::string_view data) {
  std::uint64_t number = 0;
  // Walks from the last byte down, so the first byte ends up least significant; this is the
  // inverse of LittleEndian.
  for (std::size_t i = data.size(); i > 0; --i) {
    number = number << 8 | static_cast<unsigned char>(data[i - 1]);
  }
  return number;
}

std::string HexBytes(std::string_view data) {
  std::string text;
  for (const char c : data) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

std::string Hex(std::uint64_t number) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(number));
  return text;
}

std::string EncodeBinary(std::string_view text) {
  std::string data;
  // An odd count: the first digit is a byte of its own.
  std::size_t at = text.size() % 2;
  if (at == 1) {
    const auto byte = ReadNumber("0x" + std::string(text.substr(0, 1)), 0xFF);
    if (!byte) throw TDataError{"Invalid syntax. Specify valid hexadecimal value for '/d'."};
    data += static_cast<char>(*byte);
  }
  for (; at < text.size(); at += 2) {
    const auto byte = ReadNumber("0x" + std::string(text.substr(at, 2)), 0xFF);
    if (!byte) throw TDataError{"Invalid syntax. Specify valid hexadecimal value for '/d'."};
    data += static_cast<char>(*byte);
  }
  return data;
}

std::string EncodeMultiString(std::string_view text, std::optional<char> separator) {
  std::string data;
  // The default separator is the two characters backslash and zero, not a NUL byte.
  const std::string_view cut = separator ? std::string_view(&*separator, 1) : "\\0";
  // A separator alone is one empty text.
  if (text == cut) return std::string(2, '\0');
  std::size_t start = 0;
  // For example, "a\0b" gives a NUL b NUL plus a final NUL. A trailing separator moves start to
  // the end and stops the loop, and empty text gives a single NUL.
  while (start < text.size()) {
    std::size_t at = text.find(cut, start);
    if (at == std::string_view::npos) at = text.size();
    // Windows takes a separator at the very end, but no empty text before it.
    if (at == start) {
      throw TDataError{"Invalid syntax. Specify valid REG_MULTI_SZ data, without empty strings."};
    }
    data.append(text.substr(start, at - start));
    data += '\0';
    start = at + cut.size();
  }
  return data + '\0';
}

}  // namespace

std::string TypeName(DWORD type) {
  for (const TTypeName& entry : kTypeNames) {
    if (entry.Type == type) return entry.Name;
  }
  return "REG_UNKNOWN(" + std::to_string(type) + ")";
}

std::optional<DWORD> TypeFromName(std::string_view name) {
  const std::string upper = win::UpperCase(name);
  // This alias is accepted in any case and stored as REG_DWORD.
  if (upper == "REG_DWORD_LITTLE_ENDIAN") return win::REG_DWORD;
  for (const DWORD type : kAddTypes) {
    if (TypeName(type) == upper) return type;
  }
  return std::nullopt;
}

std::string EncodeData(DWORD type, const std::string& text, std::optional<char> separator) {
  switch (type) {
    case win::REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_QWORD: {
      const bool qword = type == REG_QWORD;
      // Both DWORD types are capped at UINT32_MAX.
      const auto number = qword ? ReadQword(text) : ReadNumber(text, UINT32_MAX);
      if (!number) throw TDataError{"Invalid syntax. Specify valid numeric value for '/d'."};
      // Windows stores a REG_DWORD_BIG_ENDIAN least significant byte first too.
      return LittleEndian(*number, qword ? 8 : 4);
    }
    case win::REG_BINARY:
      return EncodeBinary(text);
    case win::REG_MULTI_SZ:
      return EncodeMultiString(text, separator);
    case win::REG_NONE: {
      std::string wide;
      // Each character becomes two bytes, the second one zero, with a two-byte zero terminator:
      // "ab" gives a 0 b 0 0 0.
      for (const char c : text) wide += std::string{c, '\0'};
      return wide + std::string(2, '\0');
    }
    default:
      // REG_SZ, REG_EXPAND_SZ and any type not handled above get the text plus one NUL.
      return text + '\0';
  }
}

std::string DisplayData(const win::THiveValue& value) {
  const std::string& data = value.Data;
  switch (value.Type) {
    case win::REG_SZ:
    case win::REG_EXPAND_SZ:
      // With no NUL in the data, the whole data is shown.
      return data.substr(0, data.find('\0'));
    case win::REG_MULTI_SZ: {
      std::string text;
      // Stops at an empty string (a double NUL) or at the end; min covers a last string with no
      // NUL, so "a NUL b NUL NUL" shows as "a\0b".
      for (std::size_t start = 0; start < data.size() && data[start] != '\0';) {
        const std::size_t zero = std::min(data.find('\0', start), data.size());
        if (!text.empty()) text += "\\0";
        text += data.substr(start, zero - start);
        start = zero + 1;
      }
      return text;
    }
    case win::REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
      // Data of the wrong size falls back to raw hex bytes; big-endian values are read least
      // significant byte first, as they were stored.
      return data.size() == 4 ? Hex(ReadLittleEndian(data)) : HexBytes(data);
    case REG_QWORD:
      return data.size() == 8 ? Hex(ReadLittleEndian(data)) : HexBytes(data);
    default:
      return HexBytes(data);
  }
}

}  // namespace regtool
