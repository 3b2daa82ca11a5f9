// Value data as the reg command takes them from /t and /d and shows them in
// query output, with the rules of the Windows command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/hivetext.h"
#include "platform/regtypes.h"

namespace regtool {

inline constexpr win::DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr win::DWORD REG_QWORD = 11;

// A data text that the type cannot take; the message is reg's own.
struct TDataError {
  std::string Message;
};

// "REG_SZ" for 1; types without a name show as "REG_UNKNOWN(n)".
std::string TypeName(win::DWORD type);

// The types add takes, by name in any letter case (REG_DWORD_LITTLE_ENDIAN
// is REG_DWORD).
std::optional<win::DWORD> TypeFromName(std::string_view name);

// The stored data of /d `text` for `type`. Numbers are decimal, or
// hexadecimal after "0x"; a REG_DWORD must be given one, a REG_QWORD is 0
// without one and takes a minus sign before decimal digits (2^64 - n). A
// REG_DWORD_BIG_ENDIAN is stored as a REG_DWORD, as Windows stores it.
// Binary data are hex digits, an odd first one a byte of its own. A
// REG_MULTI_SZ is split at `separator`, or at the two characters "\0" when
// there is none; an empty text in it is refused except at the end, and a
// separator alone is one empty text. REG_NONE holds the text as UTF-16 with
// its zero, as Windows stores it. Throws TDataError.
std::string EncodeData(win::DWORD type, const std::string& text, std::optional<char> separator);

// The data column of a query line.
std::string DisplayData(const win::THiveValue& value);

}  // namespace regtool
