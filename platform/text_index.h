// TTextIndex: finds the first of a list's names that equals a text when
// letter case is ignored (SameText), in constant time on average.
//
// The list stays with its owner: the index keeps only each name's position
// in it and a hash, in one flat array, and asks the owner for the name at a
// position when it compares. So an index over tens of thousands of names
// (an INI file's sections, a run's accounts) makes no copy of them and no
// allocation per name. Positions must keep naming the same name for as long
// as the index is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace win {

// A hash of `text` that texts equal under SameText share.
std::uint64_t FoldedHash(std::string_view text);

class TTextIndex {
 public:
  // Room for `count` names without growing.
  void Reserve(std::size_t count) {
    if (Fits(count)) return;
    std::size_t slots = 16;
    while (slots / 2 < count) slots *= 2;
    Rehash(slots);
  }

  // The position of the first name equal to `text`, where `nameAt(position)`
  // gives the owner's name at a position; nothing when there is none.
  template <class NameAt>
  std::optional<std::size_t> Find(std::string_view text, const NameAt& nameAt) const {
    if (FSlots.empty()) return std::nullopt;
    const TSlot& slot = FSlots[SlotOf(text, FoldedHash(text), nameAt)];
    if (slot.Position == kEmpty) return std::nullopt;
    return slot.Position;
  }

  // Records `position` for `text` unless an equal name is there already:
  // the position found or recorded, and whether it was recorded.
  template <class NameAt>
  std::pair<std::size_t, bool> TryAdd(std::string_view text, std::size_t position,
                                      const NameAt& nameAt) {
    if (!Fits(FCount + 1)) Rehash(FSlots.empty() ? 16 : FSlots.size() * 2);
    const std::uint64_t hash = FoldedHash(text);
    TSlot& slot = FSlots[SlotOf(text, hash, nameAt)];
    if (slot.Position != kEmpty) return {slot.Position, false};
    slot = {hash, position};
    ++FCount;
    return {position, true};
  }

 private:
  static constexpr std::size_t kEmpty = ~std::size_t(0);

  struct TSlot {
    std::uint64_t Hash = 0;
    std::size_t Position = kEmpty;
  };

  // The slot that holds a name equal to `text`, or else the empty slot
  // where it goes. There is always an empty one: at most half are taken.
  template <class NameAt>
  std::size_t SlotOf(std::string_view text, std::uint64_t hash, const NameAt& nameAt) const {
    std::size_t i = hash & (FSlots.size() - 1);
    while (FSlots[i].Position != kEmpty &&
           !(FSlots[i].Hash == hash && SameText(nameAt(FSlots[i].Position), text))) {
      i = (i + 1) & (FSlots.size() - 1);
    }
    return i;
  }

  // At most half the slots are taken, so that probes stay short.
  bool Fits(std::size_t count) const { return count <= FSlots.size() / 2; }
  void Rehash(std::size_t slots);

  std::vector<TSlot> FSlots;  // a power of two of them
  std::size_t FCount = 0;
};

}  // namespace win
