#include "capture/job_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace capture {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr char kEndOfText = 26;

// Appends `part` to `line` without its carriage returns.
void AppendWithoutReturns(std::string& line, std::string_view part) {
  for (;;) {
    const std::size_t cr = part.find('\r');
    line.append(part.substr(0, cr));
    if (cr == std::string_view::npos) return;
    part.remove_prefix(cr + 1);
  }
}

}  // namespace

TJobInput::TJobInput(int fd) : FFd(fd) {}

bool TJobInput::Refill() {
  if (FEnded) return false;
  FBuffer.resize(kReadSize);
  ssize_t got;
  while ((got = ::read(FFd, FBuffer.data(), FBuffer.size())) < 0) {
    if (errno == EINTR) continue;
    // A starter may hand over a non-blocking pipe: no data yet is not the end.
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    pollfd ready{FFd, POLLIN, 0};
    ::poll(&ready, 1, -1);
  }
  if (got <= 0) {
    FEnded = true;
    FBuffer.clear();
    FNext = 0;
    return false;
  }
  FBuffer.resize(static_cast<std::size_t>(got));
  FNext = 0;
  FReturnSearchedFrom = std::string::npos;
  if (const void* stop = std::memchr(FBuffer.data(), kEndOfText, FBuffer.size())) {
    FBuffer.resize(static_cast<std::size_t>(static_cast<const char*>(stop) - FBuffer.data()));
    FEnded = true;
  }
  return !FBuffer.empty();
}

// Searched once for all the lines of a read that hold none, not per line.
std::size_t TJobInput::NextReturn() {
  if (FReturnSearchedFrom > FNext || FReturnAt < FNext) {
    FReturnAt = FBuffer.find('\r', FNext);
    FReturnSearchedFrom = FNext;
  }
  return FReturnAt;
}

// Most lines lie wholly inside one read and hold no carriage return: they
// are handed out where they lie. The others are put together in FLine.
bool TJobInput::ReadLine(std::string_view& line) {
  if (FNext == FBuffer.size() && !Refill()) return false;
  std::string_view rest = std::string_view(FBuffer).substr(FNext);
  std::size_t end = rest.find('\n');
  if (end != std::string_view::npos && NextReturn() > FNext + end) {
    line = rest.substr(0, end);
    FNext += end + 1;
    return true;
  }
  FLine.clear();
  for (;;) {
    AppendWithoutReturns(FLine, rest.substr(0, end));
    if (end != std::string_view::npos) {
      FNext += end + 1;
      break;
    }
    FNext = FBuffer.size();
    if (!Refill()) break;
    rest = FBuffer;
    end = rest.find('\n');
  }
  line = FLine;
  return true;
}

bool TJobInput::ReadLine(std::string& line) {
  std::string_view view;
  if (!ReadLine(view)) {
    line.clear();
    return false;
  }
  line.assign(view);
  return true;
}

}  // namespace capture
