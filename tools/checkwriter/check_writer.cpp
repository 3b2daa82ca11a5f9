#include "tools/checkwriter/check_writer.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "capturefile/capture_codec.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/hostpath.h"
#include "platform/inifile.h"
#include "platform/path.h"
#include "platform/text.h"

namespace checkwriter {

namespace fs = std::filesystem;

namespace {

// Ends a page in the printed output, and counts as a text byte in the files that are read.
constexpr char kFormFeed = '\f';
constexpr const char* kUsage =
    "usage: VEZ7.EXE -Q \"queue file\" | -A 2 \"hand-off file\" | -A 3 \"hand-off file\"";

// Accepts every byte from 0x20 up, high bytes included, plus tab, form feed, CR and LF. Any other
// control byte makes a file neither plain nor deciphered text.
bool IsTextByte(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == kFormFeed || byte == '\r' || byte == '\n';
}

// Text as the splitter writes it: text bytes only, every line ended by CRLF.
bool IsPlainText(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!IsTextByte(byte)) return false;
    // A CR must be directly followed by LF, and an LF directly preceded by CR, so "a\rb" and
    // "a\nb" are both refused.
    if (byte == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (byte == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  // Non-empty text must end with LF, so "a\r\nb" is refused even though every byte passes. Empty
  // input counts as plain and gives no lines.
  return bytes.empty() || bytes.back() == '\n';
}

// Deciphered text may differ from what was written in its second byte (the
// hand-off cipher cannot always be undone there), so only the bytes count.
bool IsDecipheredText(std::string_view text) {
  for (const char c : text) {
    if (!IsTextByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Cuts at each LF and drops one CR before it. A final LF adds no empty line: "a\r\nb\r\n" gives
// {"a","b"}, while "a\nb" also gives {"a","b"} because the last piece is kept without an LF.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The bytes of a file handed over, read once per job: a path named again
// (in any letter case) gives the copy already kept. The reference lasts until
// the next file is received.
const std::string& Receive(TJob& job, const std::string& path) {
  // The search is linear and ignores case, so "c:\jobs\x.dat" finds the bytes already read for
  // "C:\Jobs\X.DAT".
  for (const TReceivedFile& file : job.Received) {
    if (win::SameText(file.Path, path)) return file.Bytes;
  }
  std::string bytes;
  // A failed read ends the whole job, so no partial batch is ever written.
  if (!win::ReadWholeFile(path, bytes)) {
    throw ECheckWriterError("cannot read " + path + ": " +
                            win::SysErrorMessage(win::GetLastError()));
  }
  job.Received.push_back({path, std::move(bytes)});
  return job.Received.back().Bytes;
}

void AddPages(const std::vector<std::string>& lines, int pageLines, TPrintedBatch& batch) {
  // With pageLines 2 and 3 lines, the pages cover lines [0,2) and [2,3). No lines gives no pages.
  // pageLines must be at least 1, or `first` would never advance.
  for (std::size_t first = 0; first < lines.size(); first += static_cast<std::size_t>(pageLines)) {
    const std::size_t end = std::min(lines.size(), first + static_cast<std::size_t>(pageLines));
    batch.Pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(first),
                             lines.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

void ReadFileBatch(const std::string& name, const std::vector<std::string>& paths, int pageLines,
                   TJob& job) {
  TPrintedBatch batch{name, {}};
  for (const std::string& path : paths) {
    // Each file starts on a new page. A path listed twice is read once but printed again from the
    // kept copy.
    AddPages(HandedOverLines(Receive(job, path), path), pageLines, batch);
  }
  job.Batches.push_back(std::move(batch));
}

TJob ReadQueue(const std::string& queueFile, int pageLines) {
  // The existence check comes first, so a missing queue file gives "cannot open" rather than the
  // generic read error.
  if (!win::FileExists(queueFile)) throw ECheckWriterError("cannot open queue file " + queueFile);
  TJob job;
  // Receiving the queue file first puts it first in Received, so its copy lands in "received" next
  // to the split files.
  Receive(job, queueFile);
  const win::TIniFile queue(queueFile);
  if (queue.ReadString("Options", "Action", "") != "AP") {
    throw ECheckWriterError("queue file " + queueFile + " is not for an AP job");
  }
  std::set<std::string> seen;
  // Accounts are numbered from 1, and the first missing key ends the list, so after "Account 1:"
  // and "Account 3:" only account 1 is read.
  for (int n = 1;; ++n) {
    const std::string key = "Account " + std::to_string(n) + ":";
    if (!queue.ValueExists("Accounts Used", key)) break;
    const std::string account = queue.ReadString("Accounts Used", key, "");
    // Duplicates are compared exactly, so "A100" and "a100" count as two accounts.
    if (!seen.insert(account).second) {
      throw ECheckWriterError("queue file " + queueFile + " lists account " + account + " twice");
    }
    const std::string section = "Account:" + account;
    std::vector<std::string> files;
    for (int m = 1;; ++m) {
      const std::string fileKey = "File " + std::to_string(m) + ":";
      if (!queue.ValueExists(section, fileKey)) break;
      files.push_back(queue.ReadString(section, fileKey, ""));
    }
    if (files.empty()) {
      throw ECheckWriterError("queue file " + queueFile + " lists no files for account " + account);
    }
    ReadFileBatch(account, files, pageLines, job);
  }
  // This is reached only when "Account 1:" is absent, because every account found has already
  // produced a batch.
  if (job.Batches.empty()) {
    throw ECheckWriterError("queue file " + queueFile + " lists no accounts");
  }
  return job;
}

// `name` as a host file name: bytes other than letters, digits, "-", "_"
// and those of `alsoKept` as %XX.
std::string EncodedFileName(const std::string& name, std::string_view alsoKept) {
  // Works byte by byte: "../A 1%" becomes "%2E%2E%2FA%201%25", and a byte such as 0xE9 becomes
  // "%E9" through the unsigned value.
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || alsoKept.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xf];
    }
  }
  return encoded;
}

std::string PrintedFileName(const std::string& name) {
  // Every "%" that encoding produces is followed by two hex digits, so the lone "%" for an empty
  // ID cannot match any encoded name.
  if (name.empty()) return "%.txt";
  return EncodedFileName(name, "") + ".txt";
}

// The copy's name for a file handed over; "", "." and ".." would name no
// file of the folder, so a name of dots only is encoded wholly.
std::string ReceivedFileName(const std::string& path) {
  const std::string name = win::ExtractFileName(path);
  if (name.empty()) return "%";
  // ".." becomes "%2E%2E". A name that is not dots only keeps its dots, so "..b" stays as it is.
  if (name.find_first_not_of('.') == std::string::npos) return EncodedFileName(name, "");
  // "." and "$" are kept as well, so "a b%.$$$" becomes "a%20b%25.$$$".
  return EncodedFileName(name, ".$");
}

std::string PrintedText(const TPrintedBatch& batch) {
  std::string text;
  for (std::size_t page = 0; page < batch.Pages.size(); ++page) {
    // Page breaks need no line of their own: the form feed directly precedes the first line of
    // every page after the first.
    if (page > 0) text += kFormFeed;
    for (const std::string& line : batch.Pages[page]) text += line + "\n";
  }
  return text;
}

std::string SummaryText(const std::vector<TPrintedBatch>& batches) {
  std::string text;
  for (const TPrintedBatch& batch : batches) {
    const std::size_t pages = batch.Pages.size();
    // Singular for one page, so "A100: 1 page" but "A100: 3 pages".
    text += batch.Name + ": " + std::to_string(pages) + (pages == 1 ? " page\n" : " pages\n");
  }
  return text;
}

void WriteOrRaise(const fs::path& file, const std::string& data) {
  if (!win::Env().WriteFileAtomic(file, data)) {
    throw ECheckWriterError("cannot write " + file.string() + ": " +
                            win::SysErrorMessage(win::GetLastError()));
  }
}

// One folder of the product folder that a job replaces: its files by name.
struct TJobFolder {
  // Target is the folder the job leaves in place, Staged the one being built, and Replaced where
  // the old Target waits until the new one is in.
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Files;
  fs::path Target, Staged, Replaced;
};

std::vector<std::pair<std::string, std::string>> PrintedFiles(
    const std::vector<TPrintedBatch>& batches) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const TPrintedBatch& batch : batches) {
    files.emplace_back(PrintedFileName(batch.Name), PrintedText(batch));
  }
  // summary.txt is added after every batch file, so it comes last in the staged folder's list.
  files.emplace_back("summary.txt", SummaryText(batches));
  return files;
}

std::vector<std::pair<std::string, std::string>> ReceivedFiles(
    const std::vector<TReceivedFile>& received) {
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> taken;
  for (const TReceivedFile& file : received) {
    const std::string name = ReceivedFileName(file.Path);
    std::string unique = name;
    // Names are compared upper-cased, so "SPLIT000.BAD" followed by "split000.bad" gives
    // "split000.bad~2". "~" is always encoded by EncodedFileName, so only this loop ever adds it.
    for (int n = 2; !taken.insert(win::UpperCase(unique)).second; ++n) {
      unique = name + "~" + std::to_string(n);
    }
    files.emplace_back(unique, file.Bytes);
  }
  return files;
}

int PageLinesSetting(const fs::path& productFolder) {
  std::string folder;
  // When the product folder has no Windows path, the default is used and no INI file is read.
  if (!win::WindowsPathFromHost(productFolder, folder)) return kDefaultPageLines;
  const win::TIniFile settings(folder + "\\VEZ7.INI");
  const int pageLines = settings.ReadInteger("Printing", "PageLines", kDefaultPageLines);
  // A missing key yields the default. Zero or less is refused because AddPages steps through the
  // lines by this amount.
  if (pageLines < 1) {
    throw ECheckWriterError("PageLines in " + settings.FileName() + " must be at least 1");
  }
  return pageLines;
}

}  // namespace

std::vector<std::string> HandedOverLines(const std::string& bytes, const std::string& fileName) {
  // The plain test comes first, so a file is deciphered only when it fails that test.
  if (IsPlainText(bytes)) return SplitLines(bytes);
  const std::string text = capturefile::DecodeHandOffFile(bytes);
  if (!IsDecipheredText(text)) throw ECheckWriterError(fileName + " holds no text to print");
  return SplitLines(text);
}

TJob ReadJob(const std::vector<std::string>& arguments, int pageLines) {
  // Argument counts must match exactly, so an extra argument after the queue file falls through to
  // the usage message.
  if (arguments.size() == 2 && arguments[0] == "-Q") return ReadQueue(arguments[1], pageLines);
  if (arguments.size() == 3 && arguments[0] == "-A" &&
      (arguments[1] == "2" || arguments[1] == "3")) {
    TJob job;
    // Kind 2 becomes batch "PR" and kind 3 becomes "OT". The one file becomes the job's only
    // received copy.
    ReadFileBatch(arguments[1] == "2" ? "PR" : "OT", {arguments[2]}, pageLines, job);
    return job;
  }
  throw ECheckWriterError(kUsage);
}

// Every folder is written in full beside its old self first; only then are
// the old ones swapped out, so a failure leaves the last job's folders.
void WriteJob(const fs::path& productFolder, const TJob& job) {
  // Including the process ID makes the staging names of two processes in the same product folder
  // differ.
  const std::string pid = std::to_string(::getpid());
  std::vector<TJobFolder> folders = {{"received", ReceivedFiles(job.Received), {}, {}, {}},
                                     {"printed", PrintedFiles(job.Batches), {}, {}, {}}};
  for (TJobFolder& folder : folders) {
    folder.Target = productFolder / folder.Name;
    folder.Staged = productFolder / ("." + folder.Name + "-new-" + pid);
    folder.Replaced = productFolder / ("." + folder.Name + "-old-" + pid);
  }
  std::error_code ignored;
  try {
    for (const TJobFolder& folder : folders) {
      // Clears any staging folder of the same name left by an earlier run before rebuilding it.
      fs::remove_all(folder.Staged);
      fs::create_directory(folder.Staged);
      for (const auto& [name, data] : folder.Files) WriteOrRaise(folder.Staged / name, data);
    }
    for (const TJobFolder& folder : folders) {
      const bool hadOld = fs::exists(folder.Target);
      // The old folder is moved aside first, because renaming a directory onto an existing
      // non-empty one fails.
      if (hadOld) fs::rename(folder.Target, folder.Replaced);
      try {
        fs::rename(folder.Staged, folder.Target);
      } catch (const fs::filesystem_error&) {
        // Puts the old folder back so that Target still exists. This rename's own error is ignored
        // so the first error is the one reported.
        if (hadOld) fs::rename(folder.Replaced, folder.Target, ignored);
        throw;
      }
      // Old-folder removal errors are ignored: the new folder is already in place, so the job
      // counts as written.
      fs::remove_all(folder.Replaced, ignored);
    }
  } catch (const fs::filesystem_error& error) {
    // On any failure the staging folders are removed, so none remain in the product folder.
    // Filesystem errors are also reworded into the one-line ECheckWriterError form.
    for (const TJobFolder& folder : folders) fs::remove_all(folder.Staged, ignored);
    throw ECheckWriterError("cannot write " + error.path1().string() + ": " +
                            error.code().message());
  } catch (const ECheckWriterError&) {
    for (const TJobFolder& folder : folders) fs::remove_all(folder.Staged, ignored);
    throw;
  }
}

int RunStandIn(const std::vector<std::string>& arguments, const fs::path& productFolder,
               std::ostream& errors) {
  try {
    // PageLinesSetting runs first, so a bad PageLines is reported before the arguments are
    // checked. Any std::exception from the three calls ends up as the single message line.
    WriteJob(productFolder, ReadJob(arguments, PageLinesSetting(productFolder)));
    return 0;
  } catch (const std::exception& error) {
    errors << "VEZ7.EXE: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace checkwriter
