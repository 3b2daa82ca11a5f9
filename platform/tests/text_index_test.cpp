#include "platform/text_index.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace win {
namespace {

// An owner's list of names, indexed as an INI file indexes its sections.
struct TNames {
  std::vector<std::string> List;
  TTextIndex Index;

  auto NameAt() const {
    return [this](std::size_t at) { return std::string_view(List[at]); };
  }
  // Adds the name to the list and the index; the position the index gives.
  std::size_t Add(const std::string& name) {
    List.push_back(name);
    return Index.TryAdd(name, List.size() - 1, NameAt()).first;
  }
  std::optional<std::size_t> Find(const std::string& name) const {
    return Index.Find(name, NameAt());
  }
};

TEST(TextIndex, TheFirstNameOfAnyLetterCaseWins) {
  TNames names;
  EXPECT_EQ(names.Find("Options"), std::nullopt);
  EXPECT_EQ(names.Add("Options"), 0u);
  EXPECT_EQ(names.Add("Accounts Used"), 1u);
  EXPECT_EQ(names.Add("OPTIONS"), 0u);  // a later spelling finds the first
  const struct {
    const char* text;
    std::optional<std::size_t> position;
  } cases[] = {
      {"options", 0},       {"Options", 0},
      {"ACCOUNTS USED", 1}, {"Accounts", std::nullopt},
      {"", std::nullopt},   {"Options ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(names.Find(c.text), c.position) << c.text;
  // Bytes above 127 are no letters: they match only themselves.
  names.Add("\xe9t\xe9");
  EXPECT_EQ(names.Find("\xe9T\xe9"), 3u);
  EXPECT_EQ(names.Find("\xc9T\xc9"), std::nullopt);
}

// Growing moves every entry; each name must still find its own position,
// and names that share a hash slot must not find each other.
TEST(TextIndex, EveryNameStaysFoundAsTheIndexGrows) {
  TNames names;
  constexpr int kCount = 50000;
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(names.Add("Account:A" + std::to_string(i)), i);
  for (int i = 0; i < kCount; i += 7) {
    EXPECT_EQ(names.Find("ACCOUNT:a" + std::to_string(i)), i);
    EXPECT_EQ(names.Find("Account:B" + std::to_string(i)), std::nullopt);
  }
  TNames reserved;
  reserved.Index.Reserve(3);
  for (const char* name : {"a", "B", "c", "A", "b"}) reserved.Add(name);
  EXPECT_EQ(reserved.Find("b"), 1u);
  EXPECT_EQ(reserved.Find("C"), 2u);
}

TEST(TextIndex, EqualTextsShareTheirHash) {
  EXPECT_EQ(FoldedHash("Account:A100"), FoldedHash("aCCOUNT:a100"));
  EXPECT_NE(FoldedHash("A100"), FoldedHash("A101"));
}

}  // namespace
}  // namespace win
