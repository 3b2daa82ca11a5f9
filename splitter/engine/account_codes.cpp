/*
 * Turns the AccountCodes lines into a map keyed by upper-case name once, then answers each page's
 * ID from it.
 */
#include "splitter/engine/account_codes.h"

#include "platform/stringlist.h"
#include "platform/text.h"

namespace splitter {

TAccountCodes::TAccountCodes(const win::TStringList* codes) {
  if (codes == nullptr) return;
  FValues.reserve(static_cast<std::size_t>(codes->Count()));
  for (int i = 0; i < codes->Count(); ++i) {
    if ((*codes)[i].find('=') == std::string::npos) continue;
    // With "a=1" before "A=2", both lines key "A", and try_emplace keeps "1".
    FValues.try_emplace(win::UpperCase(codes->Names(i)), codes->ValueFromIndex(i));
  }
}

std::string TAccountCodes::Recorded(const std::string& id) const {
  const auto found = FValues.find(win::UpperCase(id));
  return found == FValues.end() || found->second.empty() ? id : found->second;
}

}  // namespace splitter
