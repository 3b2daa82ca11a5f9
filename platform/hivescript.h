// Registry scripts as Windows' registry editor and `reg export` write them,
// read the way `reg import` reads them: UTF-16 LE text with its byte-order
// mark or single-byte text, under the header "Windows Registry Editor
// Version 5.00" (texts of hex(1), hex(2) and hex(7) in UTF-16) or "REGEDIT4"
// (those texts in single bytes), blanks before it aside; any other header
// starting with "REGEDIT" is accepted with nothing imported, as Windows
// does. Roots are named in full. "[-KEY]" deletes a key with its subkeys,
// "name"=- a value; ";" starts a comment, after data and on lines of their
// own, also inside a hex list, which goes on while a line ends in ",\".
// Texts from hex lists get a terminating zero when they lack one.
//
// A line Windows would not import (a malformed value, a key it cannot open)
// is skipped with a warning that names it; values under a skipped key are
// skipped with it, and so is the line that breaks a hex list (Windows takes
// it as the list's end). Everything else is imported.
//
// The prefix's own hive (hivetext.h) keeps its stricter single-byte format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/hive.h"
#include "platform/hivetext.h"

namespace win {

// One change a script asks for, in the order of the script.
struct THiveScriptItem {
  enum class TKind { Key, DeleteKey, Value, DeleteValue };
  TKind Kind = TKind::Key;
  std::string Path;  // below HKEY_LOCAL_MACHINE
  THiveValue Value;  // the value, or for DeleteValue its name
};

struct THiveScript {
  std::vector<THiveScriptItem> Items;
  // One line per skipped line: "<source>, line N: <reason>".
  std::vector<std::string> Warnings;
};

// Reads the bytes of a script. Throws Exception with `kNotARegistryScript`
// when the first line is no header; a header Windows imports nothing after
// gives a script with one warning and no items.
THiveScript ParseHiveScript(std::string_view bytes, const std::string& source);

inline constexpr std::string_view kNotARegistryScript =
    "The specified file is not a registry script. You can only import registry files.";

// Applies the items in order: keys are created, deletions of what is missing
// do nothing.
void ApplyHiveScript(const THiveScript& script, THive& hive);

// `text` (single bytes, each one UTF-16 code unit) as UTF-16 LE with its
// byte-order mark, the way `reg export` writes a script.
std::string Utf16Script(std::string_view text);

}  // namespace win
