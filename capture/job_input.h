// The print job on standard input, read line by line in text mode: every
// carriage return is removed wherever it stands, a byte 26 (Ctrl-Z) ends the
// input just as its real end does, and a line ends at a line feed, which is
// removed. A last line without a line feed still counts. Lines are read
// whole, however long: a line is never split or cut.
#pragma once

#include <string>
#include <string_view>

namespace capture {

class TJobInput {
 public:
  // Reads from the open descriptor `fd`, which stays the caller's.
  explicit TJobInput(int fd);
  TJobInput(const TJobInput&) = delete;
  TJobInput& operator=(const TJobInput&) = delete;

  // The next line, without its line end; false at the end of the input. A
  // read error counts as the end. The view lasts until the next call.
  bool ReadLine(std::string_view& line);
  bool ReadLine(std::string& line);

 private:
  bool Refill();
  // The first carriage return in the buffer from FNext on; npos for none.
  std::size_t NextReturn();

  int FFd;
  std::string FBuffer;
  std::string FLine;  // a line that spans reads or holds carriage returns
  std::size_t FNext = 0;
  // No carriage return stands in the buffer from FReturnSearchedFrom to
  // FReturnAt (npos: to its end); FReturnSearchedFrom npos: not searched.
  std::size_t FReturnSearchedFrom = std::string::npos;
  std::size_t FReturnAt = std::string::npos;
  bool FEnded = false;
};

}  // namespace capture
