// Enciphering the content of a capture file faster than byte by byte, with
// the same bytes and the same running key as TCrypt::EncryptBuffer.
//
// The key chain is serial: each byte's key comes from the byte before. But
// most rows of a page are blank (110 blanks and a line end), and the key after
// such a row is a function of the key before it alone. Its low 16 bits, all
// that Encrypt reads, depend only on the low 16 bits before; its high 16 bits
// are the high 16 bits before times the multiplier to the power of 112, plus
// a term of the low 16 bits before. One table over the 65,536 low keys thus
// carries the chain across a blank row in one step. The rows' own bytes still
// have to be made, but each from its own known key, so several of them are
// made side by side instead of one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capturefile/crypt.h"

namespace capturefile {

class TBlankRowCipher {
 public:
  // Content of this size or more is enciphered sooner with the table than
  // without it, the making of the table included.
  static constexpr std::size_t kWorthwhileSize = std::size_t{2} << 20;

  // The process's one table, made on the first call (256 KiB, a few
  // milliseconds); safe to call from several threads.
  static const TBlankRowCipher& Instance();

  // Enciphers `size` bytes in place, exactly as `crypt.EncryptBuffer` does:
  // the key runs on from `crypt` and is left in it, so content may be
  // enciphered in chunks cut anywhere.
  void Encrypt(TCrypt& crypt, char* data, std::size_t size) const;

 private:
  TBlankRowCipher();

  // For every low key: the key after a blank row, started with that key and
  // high bits 0.
  std::vector<std::uint32_t> FKeyAfterRow;
};

}  // namespace capturefile
