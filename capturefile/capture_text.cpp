#include "capturefile/capture_text.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>

#include "capturefile/blank_row_cipher.h"

namespace capturefile {

namespace {

constexpr std::size_t kFirstCapacity = 1 << 16;

// Lines go to the second thread in batches of about this size: small enough
// that it starts early and finishes soon after the last line, large enough
// that handing over costs nothing next to the making of the rows.
constexpr std::size_t kHandOffBytes = 1 << 18;

// Enciphers content[begin, end) with `crypt`, through the table once the
// content is long enough for it to pay.
void EncipherFrom(TCrypt& crypt, char* content, std::size_t begin, std::size_t end) {
  if (end <= begin) return;
  if (end >= TBlankRowCipher::kWorthwhileSize) {
    TBlankRowCipher::Instance().Encrypt(crypt, content + begin, end - begin);
  } else {
    crypt.EncryptBuffer(content + begin, end - begin);
  }
}

}  // namespace

struct TCaptureText::TAlongside {
  TAlongside(TBlock& block, TCrypt& crypt);

  // Lets the thread encipher up to `size`; `last` when no more lines come.
  void HandOff(std::size_t size, bool last);
  void Run(std::stop_token stop);

  TBlock& FBlock;
  TCrypt& FCrypt;
  // Held by the thread while it works in the block, and by the appender
  // while it moves the block to grow it.
  std::mutex FBlockLock;
  std::mutex FHandOffLock;
  std::condition_variable_any FHandedOver;
  std::size_t FHandedOff = 0;    // guarded by FHandOffLock
  bool FLast = false;            // guarded by FHandOffLock
  std::size_t FLastHandOff = 0;  // the appender's own
  std::exception_ptr FError;     // set by the thread before it ends
  // Last, so that it is stopped and joined before anything else goes.
  std::jthread FThread;
};

struct TCaptureText::TBlock {
  TBlock() = default;
  TBlock(const TBlock&) = delete;
  TBlock& operator=(const TBlock&) = delete;
  ~TBlock() {
    FAlongside.reset();
    std::free(FData);
  }

  void Reserve(std::size_t size);

  char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
  std::size_t FLineCount = 0;
  bool FEnciphered = false;
  std::unique_ptr<TAlongside> FAlongside;
};

TCaptureText::TAlongside::TAlongside(TBlock& block, TCrypt& crypt)
    : FBlock(block), FCrypt(crypt), FThread([this](std::stop_token stop) { Run(stop); }) {}

void TCaptureText::TAlongside::HandOff(std::size_t size, bool last) {
  {
    const std::lock_guard lock(FHandOffLock);
    FHandedOff = size;
    FLast = last;
  }
  FLastHandOff = size;
  FHandedOver.notify_one();
}

// Byte 0 stays plain. Whatever happens here ends the thread and is raised by
// Encipher; the appender never waits for this thread but to join it.
void TCaptureText::TAlongside::Run(std::stop_token stop) {
  try {
    std::size_t done = 1;
    for (;;) {
      std::size_t end = 0;
      {
        std::unique_lock lock(FHandOffLock);
        FHandedOver.wait(lock, stop, [&] { return FHandedOff > done || FLast; });
        if (stop.stop_requested()) return;
        end = FHandedOff;
      }
      if (end <= done) return;
      // A batch at a time, however far behind: the appender may be waiting
      // for the block to grow it.
      end = std::min(end, done + kHandOffBytes);
      const std::lock_guard lock(FBlockLock);
      EncipherFrom(FCrypt, FBlock.FData, done, end);
      done = end;
    }
  } catch (...) {
    FError = std::current_exception();
  }
}

// realloc rather than new-and-copy: the C library remaps a large block
// instead of copying it, so pages already written are not touched again.
void TCaptureText::TBlock::Reserve(std::size_t size) {
  if (size <= FCapacity) return;
  std::size_t capacity = FCapacity == 0 ? kFirstCapacity : FCapacity;
  while (capacity < size) capacity *= 2;
  std::unique_lock<std::mutex> moving;
  if (FAlongside) moving = std::unique_lock(FAlongside->FBlockLock);
  char* grown = static_cast<char*>(std::realloc(FData, capacity));
  if (grown == nullptr) throw std::bad_alloc();
  FData = grown;
  FCapacity = capacity;
}

TCaptureText::TCaptureText() = default;
TCaptureText::~TCaptureText() = default;
TCaptureText::TCaptureText(TCaptureText&& other) noexcept = default;
TCaptureText& TCaptureText::operator=(TCaptureText&& other) noexcept = default;

void TCaptureText::AppendLine(std::string_view line) {
  if (!FBlock) FBlock = std::make_unique<TBlock>();
  TBlock& block = *FBlock;
  if (block.FEnciphered) throw std::logic_error("the capture text is already enciphered");
  block.Reserve(block.FSize + line.size() + 2);
  if (!line.empty()) std::memcpy(block.FData + block.FSize, line.data(), line.size());
  block.FSize += line.size();
  block.FData[block.FSize++] = '\r';
  block.FData[block.FSize++] = '\n';
  ++block.FLineCount;
  if (block.FAlongside && block.FSize - block.FAlongside->FLastHandOff >= kHandOffBytes) {
    block.FAlongside->HandOff(block.FSize, false);
  }
}

std::size_t TCaptureText::LineCount() const { return FBlock ? FBlock->FLineCount : 0; }

std::string_view TCaptureText::Content() const {
  return FBlock ? std::string_view(FBlock->FData, FBlock->FSize) : std::string_view();
}

std::vector<std::string> TCaptureText::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(LineCount());
  const std::string_view content = Content();
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    lines.emplace_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void TCaptureText::EncipherAlongside(TCrypt& crypt) {
  if (!FBlock) FBlock = std::make_unique<TBlock>();
  TBlock& block = *FBlock;
  if (block.FEnciphered || block.FAlongside) {
    throw std::logic_error("the capture text is already enciphered");
  }
  block.FAlongside = std::make_unique<TAlongside>(block, crypt);
  if (block.FSize > 0) block.FAlongside->HandOff(block.FSize, false);
}

void TCaptureText::Encipher(TCrypt& crypt) {
  if (!FBlock) FBlock = std::make_unique<TBlock>();
  TBlock& block = *FBlock;
  if (block.FEnciphered) throw std::logic_error("the capture text is already enciphered");
  if (block.FAlongside && &block.FAlongside->FCrypt != &crypt) {
    throw std::logic_error("the capture text is enciphered with another key");
  }
  block.FEnciphered = true;
  if (!block.FAlongside) {
    EncipherFrom(crypt, block.FData, 1, block.FSize);
    return;
  }
  block.FAlongside->HandOff(block.FSize, true);
  block.FAlongside->FThread.join();
  const std::exception_ptr error = block.FAlongside->FError;
  block.FAlongside.reset();
  if (error) std::rethrow_exception(error);
}

}  // namespace capturefile
