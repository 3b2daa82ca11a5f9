#include "capturefile/blank_row_cipher.h"

#include <array>
#include <cstring>

namespace capturefile {

namespace {

constexpr std::size_t kRowWidth = 110;
constexpr std::size_t kRowBytes = kRowWidth + 2;
constexpr std::uint32_t kLowKeys = 1u << 16;

// How many blank rows are made side by side: enough independent key chains
// to keep the multiplier busy while each waits for its own last product.
constexpr std::size_t kRowsSideBySide = 16;

constexpr std::array<char, kRowBytes> BlankRow() {
  std::array<char, kRowBytes> row{};
  for (std::size_t i = 0; i < kRowWidth; ++i) row[i] = ' ';
  row[kRowWidth] = '\r';
  row[kRowWidth + 1] = '\n';
  return row;
}

constexpr std::array<char, kRowBytes> kBlankRow = BlankRow();

// The high half of the key is multiplied by this over a blank row.
constexpr std::uint32_t HighFactor() {
  std::uint32_t factor = 1;
  for (std::size_t i = 0; i < kRowBytes; ++i) factor *= TCrypt::kMultiplier;
  return factor;
}

constexpr std::uint32_t kHighFactor = HighFactor();

struct TPendingRow {
  unsigned char* FBytes;
  std::uint32_t FKey;
};

// Makes the bytes of the pending blank rows, each from its own key. The keys'
// high bits never reach a byte, so they are not carried.
void FillBlankRows(std::array<TPendingRow, kRowsSideBySide>& rows, std::size_t count) {
  std::array<std::uint32_t, kRowsSideBySide> keys{};
  for (std::size_t r = 0; r < count; ++r) keys[r] = rows[r].FKey;
  for (std::size_t i = 0; i < kRowBytes; ++i) {
    const auto plain = static_cast<unsigned char>(kBlankRow[i]);
    for (std::size_t r = 0; r < count; ++r) {
      const std::uint32_t cipher = plain ^ ((keys[r] >> 8) & 255);
      rows[r].FBytes[i] = static_cast<unsigned char>(cipher);
      keys[r] = (keys[r] + cipher) * TCrypt::kMultiplier + TCrypt::kIncrement;
    }
  }
}

}  // namespace

const TBlankRowCipher& TBlankRowCipher::Instance() {
  static const TBlankRowCipher instance;
  return instance;
}

// The low keys are run through a blank row a block at a time, every key of a
// block one byte further per pass: the chains are independent, so the passes
// are wide.
TBlankRowCipher::TBlankRowCipher() : FKeyAfterRow(kLowKeys) {
  constexpr std::uint32_t kBlock = 256;
  for (std::uint32_t first = 0; first < kLowKeys; first += kBlock) {
    std::uint32_t* keys = FKeyAfterRow.data() + first;
    for (std::uint32_t k = 0; k < kBlock; ++k) keys[k] = first + k;
    for (std::size_t i = 0; i < kRowBytes; ++i) {
      const auto plain = static_cast<unsigned char>(kBlankRow[i]);
      for (std::uint32_t k = 0; k < kBlock; ++k) {
        const std::uint32_t cipher = plain ^ ((keys[k] >> 8) & 255);
        keys[k] = (keys[k] + cipher) * TCrypt::kMultiplier + TCrypt::kIncrement;
      }
    }
  }
}

// Walks the content a row at a time. A blank row only moves the key on and
// waits, with its key, for a batch of its kind; any other row, and a cut row
// at either end of the chunk, is enciphered byte by byte up to its line feed.
// Nothing relies on where the rows start: a run of 112 bytes that equals a
// blank row gives the same bytes and key either way.
void TBlankRowCipher::Encrypt(TCrypt& crypt, char* data, std::size_t size) const {
  // The table holds the chain of the standard multiplier and increment.
  if (crypt.FMultiplier != TCrypt::kMultiplier || crypt.FIncrement != TCrypt::kIncrement) {
    crypt.EncryptBuffer(data, size);
    return;
  }
  std::array<TPendingRow, kRowsSideBySide> pending;
  std::size_t pendingCount = 0;
  std::uint32_t key = crypt.FKey;
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  unsigned char* const end = bytes + size;
  while (bytes < end) {
    if (static_cast<std::size_t>(end - bytes) >= kRowBytes &&
        std::memcmp(bytes, kBlankRow.data(), kRowBytes) == 0) {
      pending[pendingCount++] = {bytes, key};
      if (pendingCount == kRowsSideBySide) {
        FillBlankRows(pending, pendingCount);
        pendingCount = 0;
      }
      key = ((key >> 16) * kHighFactor << 16) + FKeyAfterRow[key & (kLowKeys - 1)];
      bytes += kRowBytes;
      continue;
    }
    auto* feed = static_cast<unsigned char*>(
        std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    unsigned char* const rowEnd = feed != nullptr ? feed + 1 : end;
    for (; bytes < rowEnd; ++bytes) {
      const std::uint32_t cipher = *bytes ^ ((key >> 8) & 255);
      *bytes = static_cast<unsigned char>(cipher);
      key = (key + cipher) * TCrypt::kMultiplier + TCrypt::kIncrement;
    }
  }
  FillBlankRows(pending, pendingCount);
  crypt.FKey = key;
}

}  // namespace capturefile
