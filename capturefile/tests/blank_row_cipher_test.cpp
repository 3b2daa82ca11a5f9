#include "capturefile/blank_row_cipher.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using capturefile::TBlankRowCipher;
using capturefile::TCrypt;

namespace {

const std::string kBlank(110, ' ');

std::string Row(const std::string& text) { return text + "\r\n"; }

// Pages of rows as the converter makes them, with runs of blank rows longer
// and shorter than a batch, text rows, overlong rows and near-blank rows that
// must not be taken for blank ones.
std::string Pages() {
  std::mt19937 random(5);
  std::string content;
  for (int page = 0; page < 40; ++page) {
    const int blanks = static_cast<int>(random() % 40);
    for (int i = 0; i < blanks; ++i) content += Row(kBlank);
    content += Row("Pay to the order of" + std::string(91, ' '));
    content += Row(std::string(108, ' ') + "overlong text");
    content += Row(std::string(109, ' '));
    content += Row(std::string(111, ' '));
    content += Row(std::string(110, '\t'));
    content += kBlank + "\n\r\n";
    content += Row(std::string(55, ' ') + "x" + std::string(54, ' '));
  }
  return content;
}

std::string Reference(std::string content, TCrypt& crypt) {
  crypt.EncryptBuffer(content.data(), content.size());
  return content;
}

}  // namespace

TEST(BlankRowCipher, GivesTheBytesAndKeyOfTheBytewiseCipher) {
  std::mt19937 random(9);
  std::string noise(5000, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"one blank row", Row(kBlank)},
      {"a blank row without its line feed", kBlank + "\r"},
      {"pages", Pages()},
      // Blank rows that do not start where a line starts.
      {"shifted", "abc" + Row(kBlank) + Row(kBlank) + "de" + Row(kBlank)},
      {"no line ends", std::string(10000, ' ')},
      {"bytes without rows", noise + Row(kBlank) + noise},
  };
  for (const auto& c : cases) {
    // A start key with high bits set, as the key is after any first bytes.
    TCrypt expected;
    expected.FKey = 0xBEEF0000u + TCrypt::kStartKey;
    TCrypt actual = expected;
    const std::string want = Reference(c.content, expected);
    std::string got = c.content;
    TBlankRowCipher::Instance().Encrypt(actual, got.data(), got.size());
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(actual.FKey, expected.FKey) << c.name;
  }
}

TEST(BlankRowCipher, ChunksCutAnywhereContinueTheKey) {
  const std::string content = Pages();
  TCrypt whole;
  const std::string want = Reference(content, whole);
  // Cuts inside the first byte's row, inside blank rows, on row ends, and
  // chunks shorter than a row.
  const std::vector<std::vector<std::size_t>> cutLists = {
      {1},
      {112, 224, 336},
      {1, 60, 200, 201, 202, 5000, 5111},
      {7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105, 112, 119},
  };
  for (const std::vector<std::size_t>& cuts : cutLists) {
    std::string got = content;
    TCrypt crypt;
    std::size_t done = 0;
    for (std::size_t cut : cuts) {
      TBlankRowCipher::Instance().Encrypt(crypt, got.data() + done, cut - done);
      done = cut;
    }
    TBlankRowCipher::Instance().Encrypt(crypt, got.data() + done, got.size() - done);
    EXPECT_EQ(got, want) << testing::PrintToString(cuts);
    EXPECT_EQ(crypt.FKey, whole.FKey) << testing::PrintToString(cuts);
  }
}

TEST(BlankRowCipher, AnotherKeyChainIsEncipheredByteByByte) {
  const std::string content = Pages();
  TCrypt expected;
  expected.FMultiplier = 75;
  expected.FIncrement = 74;
  TCrypt actual = expected;
  const std::string want = Reference(content, expected);
  std::string got = content;
  TBlankRowCipher::Instance().Encrypt(actual, got.data(), got.size());
  EXPECT_EQ(got, want);
  EXPECT_EQ(actual.FKey, expected.FKey);
}
