// The AccountCodes section as the split uses it: the account ID to record
// for the ID read from a page. Built once per split from the section's
// name=value lines, so every page's lookup costs the same on average however
// many codes there are.
//
// The rule is the string list's own lookup by name: the first line whose
// name (the text before its first "=") equals the ID, letter case ignored,
// decides; a line without "=" has no name. An empty value leaves the ID as
// it is, even when a later line of the same name has one.
#pragma once

#include <string>
#include <unordered_map>

namespace win {
class TStringList;
}

namespace splitter {

class TAccountCodes {
 public:
  // Copies what it needs of `codes`; none when `codes` is null.
  explicit TAccountCodes(const win::TStringList* codes);

  // The first matching line's value, or `id` when there is none or its
  // value is empty.
  std::string Recorded(const std::string& id) const;

 private:
  // Values by the names' upper-case form, each of the first line so named.
  std::unordered_map<std::string, std::string> FValues;
};

}  // namespace splitter
