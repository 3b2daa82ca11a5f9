#include "platform/text_index.h"

namespace win {

std::uint64_t FoldedHash(std::string_view text) {
  // FNV-1a over the upper-cased bytes, then a final mix, because the index
  // takes the low bits of the hash.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(UpperChar(c));
    hash *= 0x100000001b3ULL;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return hash;
}

void TTextIndex::Rehash(std::size_t slots) {
  std::vector<TSlot> old(slots);
  old.swap(FSlots);
  for (const TSlot& slot : old) {
    if (slot.Position == kEmpty) continue;
    std::size_t i = slot.Hash & (FSlots.size() - 1);
    while (FSlots[i].Position != kEmpty) i = (i + 1) & (FSlots.size() - 1);
    FSlots[i] = slot;
  }
}

}  // namespace win
