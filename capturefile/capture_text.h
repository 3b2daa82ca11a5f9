// The plain content of a capture file while the converter builds it: every
// row followed by a carriage return and a line feed, page after page, in one
// block. The block grows in place where the allocator can (large blocks are
// remapped, not copied), and Encipher turns the content into the file's bytes
// where it lies, so a job's rows are held once: a 5,000-page job needs about
// 39 MB, not twice that for a list of rows and a second buffer for the file.
//
// The key chain of the cipher is serial, the making of the rows is not tied
// to it: EncipherAlongside lets a second thread encipher the rows already
// appended while later ones are still being made. The thread takes the rows
// in batches of whole lines, through the same block, and is stopped and
// waited for when the text is destroyed, however that comes about.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capturefile/crypt.h"

namespace capturefile {

class TCaptureText {
 public:
  TCaptureText();
  ~TCaptureText();
  TCaptureText(TCaptureText&& other) noexcept;
  TCaptureText& operator=(TCaptureText&& other) noexcept;
  TCaptureText(const TCaptureText&) = delete;
  TCaptureText& operator=(const TCaptureText&) = delete;

  // Adds `line` and its line end. Throws std::bad_alloc when memory runs out
  // and std::logic_error once the content is enciphered.
  void AppendLine(std::string_view line);

  std::size_t LineCount() const;
  bool Empty() const { return LineCount() == 0; }

  // The plain content, or the capture file's bytes after Encipher; not to be
  // read while a second thread enciphers it.
  std::string_view Content() const;

  // The lines of the plain content, without their line ends.
  std::vector<std::string> Lines() const;

  // From now on, a second thread enciphers the content as Encipher(crypt)
  // would, a batch of complete lines at a time, while lines are appended.
  // `crypt` belongs to that thread until Encipher(crypt) returns. Throws
  // std::logic_error when the content is enciphered or being enciphered
  // already, and std::system_error when no thread can be started.
  void EncipherAlongside(TCrypt& crypt);

  // Enciphers the content into a capture file: byte 0 stays, every later
  // byte goes through `crypt` (fresh at the start key for a new file). After
  // EncipherAlongside(crypt), hands the last lines over and waits for the
  // second thread, and raises what stopped it, if anything did.
  void Encipher(TCrypt& crypt);

 private:
  struct TBlock;
  struct TAlongside;

  // The state lives on the heap, where the second thread finds it however
  // the text is moved.
  std::unique_ptr<TBlock> FBlock;
};

}  // namespace capturefile
