/*
 * Pure string operations on Windows paths: splitting off the drive, folder, name and extension,
 * adding or removing one trailing backslash, and expanding a path to a full one. Small helpers
 * find delimiters and the extension dot. ResolveFullPath picks a base from TCurrentDirectories and
 * joins the relative text to it. It then cuts the result into root and rest with SplitAbsolute,
 * normalises the rest through NormalisedComponents and TrimmedComponent, and rebuilds it. Nothing
 * touches the file system, and failures are reported through Fail with a Windows error code.
 */
#include "platform/path.h"

#include <cctype>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace win {

namespace {

// The colon counts as a delimiter so that the name in C:a.txt starts after the drive.
bool IsDelimiter(char c) { return c == '\\' || c == ':'; }

// The cast to unsigned char matters because std::isalpha is undefined for negative values other
// than EOF, and bytes above 0x7F are negative where char is signed.
bool IsDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// i runs one past the index it tests, so the unsigned counter never wraps below zero; an empty
// path returns npos at once.
std::size_t LastDelimiter(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsDelimiter(path[i - 1])) return i - 1;
  }
  return std::string::npos;
}

// Where the extension's dot is, or npos.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t delimiter = LastDelimiter(path);
  if (dot == std::string::npos) return dot;
  // A dot before the last delimiter belongs to a folder, so C:\a.d\file has no extension; in
  // dir\.x the whole .x counts as the extension.
  if (delimiter != std::string::npos && dot < delimiter) return std::string::npos;
  return dot;
}

// An absolute path cut into its root ("C:" or "\\srv\share") and the rest
// below it; false for anything relative.
bool SplitAbsolute(const std::string& path, std::string& root, std::string& rest) {
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t serverEnd = path.find('\\', 2);
    // serverEnd == 2 is an empty server name after the two backslashes, and size 2 is the bare two
    // backslashes; both are refused.
    if (serverEnd == 2 || path.size() == 2) return false;
    if (serverEnd == std::string::npos) {
      root = path;
      rest.clear();
      return true;
    }
    const std::size_t shareEnd = path.find('\\', serverEnd + 1);
    root = path.substr(0, shareEnd);
    // \\srv\share\dir gives root \\srv\share and rest \dir; the rest keeps its leading backslash,
    // which NormalisedComponents reads as an empty first component and skips.
    rest = shareEnd == std::string::npos ? std::string() : path.substr(shareEnd);
    return true;
  }
  // C:\dir splits into C: and \dir; a drive without a following backslash (C:dir) is relative to
  // that drive and is refused here.
  if (HasDrive(path) && path.size() >= 3 && path[2] == '\\') {
    root = path.substr(0, 2);
    rest = path.substr(2);
    return true;
  }
  return false;
}

// What Windows keeps of a component that is neither "." nor "..": the last
// one loses all its trailing dots and blanks ("a . ." is "a", "..." is
// nothing); one before a backslash loses a single trailing dot after another
// character ("a." is "a", "a.." and "a. " stay).
std::string TrimmedComponent(const std::string& component, bool last) {
  std::size_t end = component.size();
  // For the last component the loop strips any mix of dots and blanks, so a . . (size 5) ends at
  // 1; an inner component loses one dot only when the character before it is not also a dot.
  if (last) {
    while (end > 0 && (component[end - 1] == '.' || component[end - 1] == ' ')) --end;
  } else if (end >= 2 && component[end - 1] == '.' && component[end - 2] != '.') {
    --end;
  }
  return component.substr(0, end);
}

// The components below the root, and whether the last one came to nothing
// so that the path ends in a backslash.
std::vector<std::string> NormalisedComponents(const std::string& rest, bool& endsInBackslash) {
  std::vector<std::string> components;
  endsInBackslash = false;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    const std::string component = rest.substr(start, end - start);
    const bool last = end == rest.size();
    if (component == "..") {
      // A ".." at the root is dropped instead of failing, so C:\..\x resolves to C:\x.
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      const std::string kept = TrimmedComponent(component, last);
      if (!kept.empty()) components.push_back(kept);
      // Only a last component trimmed to nothing sets the flag: \dir\. . leaves ["dir"] with the
      // flag set, so the result ends in dir\.
      endsInBackslash = last && kept.empty();
    }
    start = end + 1;
  }
  return components;
}

}  // namespace

std::string ExtractFileDrive(const std::string& path) {
  if (HasDrive(path)) return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t serverEnd = path.find('\\', 2);
    // \\srv is returned whole; with a share, substr up to npos keeps \\srv\share whole, and a
    // deeper path is cut before its next backslash.
    if (serverEnd == std::string::npos) return path;
    return path.substr(0, path.find('\\', serverEnd + 1));
  }
  return {};
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t delimiter = LastDelimiter(path);
  return delimiter == std::string::npos ? std::string() : path.substr(0, delimiter + 1);
}

std::string ExtractFileName(const std::string& path) {
  const std::size_t delimiter = LastDelimiter(path);
  return delimiter == std::string::npos ? path : path.substr(delimiter + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  const std::size_t dot = ExtensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string IncludeTrailingBackslash(const std::string& path) {
  return !path.empty() && path.back() == '\\' ? path : path + '\\';
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  return !path.empty() && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

std::string TCurrentDirectories::DirectoryOfDrive(char drive) const {
  const char letter = UpperChar(drive);
  // The drive of Current is answered from Current before PerDrive is consulted; both sides go
  // through UpperChar, so d and D match.
  if (HasDrive(Current) && UpperChar(Current[0]) == letter) return Current;
  const auto known = PerDrive.find(letter);
  if (known != PerDrive.end()) return known->second;
  return std::string(1, letter) + ":\\";
}

void TCurrentDirectories::Enter(const std::string& folder) {
  Current = folder;
  if (HasDrive(folder)) PerDrive[UpperChar(folder[0])] = folder;
}

bool ResolveFullPath(const std::string& path, const TCurrentDirectories& dirs,
                     std::string& fullPath, std::size_t bufferLength) {
  std::string text = path;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  // An empty path fails here, before text[0] and text.back() are read further down.
  if (text.empty()) return Fail(ERROR_INVALID_NAME);

  std::string root;
  std::string rest;
  const bool unc = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
  if (unc || (HasDrive(text) && text.size() >= 3 && text[2] == '\\')) {
    if (!SplitAbsolute(text, root, rest)) return Fail(ERROR_INVALID_NAME);
  } else {
    std::string base;
    std::string relative = text;
    // D:foo resolves under D's folder: with PerDrive holding D:\Data it becomes D:\Data\foo, and a
    // bare D: becomes D:\Data.
    if (HasDrive(text)) {
      base = dirs.DirectoryOfDrive(text[0]);
      relative = text.substr(2);
    } else if (text[0] == '\\') {
      std::string currentRest;
      if (!SplitAbsolute(dirs.Current, base, currentRest)) return Fail(ERROR_INVALID_NAME);
    } else {
      base = dirs.Current;
    }
    if (!SplitAbsolute(base + '\\' + relative, root, rest)) return Fail(ERROR_INVALID_NAME);
  }

  bool endsInBackslash = false;
  const std::vector<std::string> components = NormalisedComponents(rest, endsInBackslash);
  std::string result = root;
  for (const std::string& component : components) result += '\\' + component;
  // A drive root always ends in a backslash (C:\.. gives C:\); a bare UNC root gets one only when
  // the input or its trimmed last component ends with one.
  const bool driveRoot = components.empty() && HasDrive(root);
  if (driveRoot || ((endsInBackslash || text.back() == '\\') && result.back() != '\\')) {
    result += '\\';
  }

  // The terminating zero counts: with 260, a 259-character result fits and a 260-character one
  // fails, leaving fullPath untouched.
  if (result.size() + 1 > bufferLength) return Fail(ERROR_FILENAME_EXCED_RANGE);
  fullPath = std::move(result);
  return true;
}

}  // namespace win
