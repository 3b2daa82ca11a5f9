#include "platform/inifile.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/text_index.h"

namespace win {

namespace {

// Blanks and tabs are tested one by one: the library's search for either
// of two characters runs a memchr per character, which a file of tens of
// thousands of lines feels.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

enum class TLineKind { Other, Section, Key };

// A line with where its name and value lie in it: they are parts of the
// text, and a file of tens of thousands of lines should not hold them twice.
struct TIniLine {
  std::string Text;
  TLineKind Kind = TLineKind::Other;
  std::size_t NameAt = 0;
  std::size_t NameSize = 0;
  std::size_t ValueAt = 0;
  std::size_t ValueSize = 0;

  // The section name or key, trimmed.
  std::string_view Name() const { return std::string_view(Text).substr(NameAt, NameSize); }
  // A key's value, trimmed and unquoted.
  std::string_view Value() const { return std::string_view(Text).substr(ValueAt, ValueSize); }
};

TIniLine ParseLine(std::string text) {
  TIniLine line;
  line.Text = std::move(text);
  const std::string_view whole(line.Text);
  const auto place = [&](std::string_view part, std::size_t& at, std::size_t& size) {
    at = static_cast<std::size_t>(part.data() - whole.data());
    size = part.size();
  };
  const std::string_view trimmed = Trimmed(whole);
  if (!trimmed.empty() && trimmed.front() == '[') {
    line.Kind = TLineKind::Section;
    place(Trimmed(trimmed.substr(1, trimmed.find(']') - 1)), line.NameAt, line.NameSize);
  } else if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
    line.Kind = TLineKind::Key;
    place(Trimmed(trimmed.substr(0, equals)), line.NameAt, line.NameSize);
    place(Unquoted(Trimmed(trimmed.substr(equals + 1))), line.ValueAt, line.ValueSize);
  }
  return line;
}

// A section header with the lines up to the next one; the lines before the
// first header form a block of their own, which no section name finds.
struct TIniBlock {
  // While its keys lie within this many lines a block is searched line by
  // line: most sections are small (a queue file has one for each of tens of
  // thousands of accounts), and an index of their own would double their
  // memory.
  static constexpr std::size_t kScannedLines = 16;

  std::vector<TIniLine> Lines;
  // Where a new key goes: one past the last key line, or after the header.
  // Keys are only ever added there, so a key line keeps its position.
  std::size_t KeyEnd = 1;
  std::size_t KeyCount = 0;

  // The name of the key line at a position, for the index.
  auto KeyName() const {
    return [this](std::size_t at) { return Lines[at].Name(); };
  }

  void Add(TIniLine line) {
    const bool isKey = line.Kind == TLineKind::Key;
    Lines.push_back(std::move(line));
    if (isKey) {
      KeyEnd = Lines.size();
      Indexed(Lines.size() - 1);
    }
  }

  // The first key line named `name` (trimmed), in any letter case.
  std::optional<std::size_t> Find(std::string_view name) const {
    if (FKeys) return FKeys->Find(name, KeyName());
    for (std::size_t i = 0; i < KeyEnd && i < Lines.size(); ++i) {
      if (Lines[i].Kind == TLineKind::Key && SameText(Lines[i].Name(), name)) return i;
    }
    return std::nullopt;
  }

  // Counts the key line at `at`, which is already in Lines with KeyEnd past
  // it, and indexes the keys once a search would pass too many lines.
  void Indexed(std::size_t at) {
    ++KeyCount;
    if (FKeys) {
      FKeys->TryAdd(Lines[at].Name(), at, KeyName());
    } else if (KeyEnd > kScannedLines) {
      FKeys = std::make_unique<TTextIndex>();
      for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (Lines[i].Kind == TLineKind::Key) FKeys->TryAdd(Lines[i].Name(), i, KeyName());
      }
    }
  }

 private:
  // The first key line of each name, once the block is too long to scan.
  std::unique_ptr<TTextIndex> FKeys;
};

// The file's lines, indexed by section and key, so that finding a section or
// a key costs the same whatever the file's size.
class TIniContent {
 public:
  TIniContent() : FBlocks(1) {}

  // The name of the section that starts the block at a position (never
  // block 0), for the index.
  auto SectionName() const {
    return [this](std::size_t at) { return FBlocks[at].Lines.front().Name(); };
  }

  explicit TIniContent(const std::string& data) : TIniContent() {
    TStringList lines;
    lines.SetText(data);
    for (int i = 0; i < lines.Count(); ++i) AddLine(ParseLine(lines[i]));
  }

  // The first section named `section`; null when there is none.
  const TIniBlock* FindSection(const std::string& section) const {
    const std::optional<std::size_t> found = FSections.Find(Trimmed(section), SectionName());
    return found ? &FBlocks[*found] : nullptr;
  }

  const TIniLine* FindKey(const std::string& section, const std::string& ident) const {
    const TIniBlock* block = FindSection(section);
    if (block == nullptr) return nullptr;
    const std::optional<std::size_t> found = block->Find(Trimmed(ident));
    return found ? &block->Lines[*found] : nullptr;
  }

  // Replaces the first key of the name in place, or adds the key after the
  // last key of its section, or adds the section at the end.
  void Write(const std::string& section, const std::string& ident, const std::string& value) {
    // One probe finds the section or makes room for a new one.
    const auto [found, added] = FSections.TryAdd(Trimmed(section), FBlocks.size(), SectionName());
    if (added) {
      FBlocks.emplace_back();
      FBlocks.back().Add(ParseLine("[" + section + "]"));
      FBlocks.back().Add(ParseLine(ident + "=" + value));
      return;
    }
    TIniBlock& block = FBlocks[found];
    if (const std::optional<std::size_t> key = block.Find(Trimmed(ident))) {
      TIniLine& line = block.Lines[*key];
      line = ParseLine(std::string(line.Name()) + "=" + value);
      return;
    }
    const std::size_t at = block.KeyEnd;
    block.Lines.insert(block.Lines.begin() + static_cast<std::ptrdiff_t>(at),
                       ParseLine(ident + "=" + value));
    block.KeyEnd = at + 1;
    block.Indexed(at);
  }

  std::string Serialised() const {
    std::size_t size = 0;
    for (const TIniBlock& block : FBlocks) {
      for (const TIniLine& line : block.Lines) size += line.Text.size() + 2;
    }
    std::string data;
    data.reserve(size);
    for (const TIniBlock& block : FBlocks) {
      for (const TIniLine& line : block.Lines) data.append(line.Text).append("\r\n");
    }
    return data;
  }

 private:
  void AddLine(TIniLine line) {
    if (line.Kind == TLineKind::Section) {
      FSections.TryAdd(line.Name(), FBlocks.size(), SectionName());
      FBlocks.emplace_back();
    }
    FBlocks.back().Add(std::move(line));
  }

  std::vector<TIniBlock> FBlocks;
  TTextIndex FSections;
};

// What reads see: the batch's content while one is open, else the file's,
// read into `loaded`.
const TIniContent& ContentOf(const TIniContent* pending, const std::string& fileName,
                             TIniContent& loaded) {
  if (pending != nullptr) return *pending;
  std::string data;
  if (ReadWholeFile(fileName, data)) loaded = TIniContent(data);
  return loaded;
}

// [sign] digits [. digits] [e [sign] digits], with digits on at least one side
// of the point.
bool IsDecimalNumber(const std::string& text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// Whether `text` holds a line break or `other`.
bool BreaksTheFile(const std::string& text, char other) {
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == other) return true;
  }
  return false;
}

}  // namespace

// The writes gathered between BeginUpdate and EndUpdate, on the content the
// file had at BeginUpdate.
struct TIniFile::TBatch {
  TIniContent Content;
  bool Unreadable = false;  // the file exists but could not be read
  bool Changed = false;
  int Depth = 1;
};

TIniFile::TIniFile(const std::string& fileName) : FFileName(fileName) {}

TIniFile::~TIniFile() = default;

void TIniFile::BeginUpdate() {
  if (FBatch) {
    ++FBatch->Depth;
    return;
  }
  auto batch = std::make_unique<TBatch>();
  std::string data;
  if (ReadWholeFile(FFileName, data)) {
    batch->Content = TIniContent(data);
  } else {
    batch->Unreadable = !IsNotFound(GetLastError());
  }
  FBatch = std::move(batch);
}

void TIniFile::EndUpdate() {
  if (!FBatch || --FBatch->Depth > 0) return;
  const std::unique_ptr<TBatch> batch = std::move(FBatch);
  if (batch->Changed && !WriteWholeFile(FFileName, batch->Content.Serialised())) {
    throw EIniFileException("Unable to write to " + FFileName);
  }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  TIniContent loaded;
  const TIniLine* key =
      ContentOf(FBatch ? &FBatch->Content : nullptr, FFileName, loaded).FindKey(section, ident);
  if (key != nullptr) return std::string(key->Value());
  // GetPrivateProfileString hands back the default without its trailing blanks.
  return defaultValue.substr(0, defaultValue.find_last_not_of(' ') + 1);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                          int defaultValue) const {
  return TryStrToInt(ReadString(section, ident, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident,
                        bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident,
                           double defaultValue) const {
  const std::string text = ReadString(section, ident, "");
  if (!IsDecimalNumber(text)) return defaultValue;
  const std::size_t start = text[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return defaultValue;
  return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  // Made only when raised: a batch of thousands of writes would otherwise
  // build the message thousands of times.
  const auto failure = [this] { return EIniFileException("Unable to write to " + FFileName); };
  // A key starting with "[" would read back as a section header.
  if (BreaksTheFile(section, ']') || BreaksTheFile(ident, '=') || Trimmed(ident).starts_with('[') ||
      BreaksTheFile(value, '\n')) {
    throw failure();
  }
  if (FBatch) {
    if (FBatch->Unreadable) throw failure();
    FBatch->Content.Write(section, ident, value);
    FBatch->Changed = true;
    return;
  }
  std::string data;
  if (!ReadWholeFile(FFileName, data)) {
    // A file that exists but cannot be read must not be replaced by one
    // holding only the new key.
    if (!IsNotFound(GetLastError())) throw failure();
    data.clear();
  }
  TIniContent content(data);
  content.Write(section, ident, value);
  if (!WriteWholeFile(FFileName, content.Serialised())) throw failure();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::ReadSection(const std::string& section, TStringList& idents) const {
  idents.Clear();
  TIniContent loaded;
  const TIniBlock* block =
      ContentOf(FBatch ? &FBatch->Content : nullptr, FFileName, loaded).FindSection(section);
  if (block == nullptr) return;
  for (const TIniLine& line : block->Lines) {
    if (line.Kind == TLineKind::Key) idents.Add(std::string(line.Name()));
  }
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
  values.Clear();
  TIniContent loaded;
  const TIniBlock* block =
      ContentOf(FBatch ? &FBatch->Content : nullptr, FFileName, loaded).FindSection(section);
  if (block == nullptr) return;
  for (const TIniLine& line : block->Lines) {
    if (line.Kind != TLineKind::Key) continue;
    const TIniLine& first = block->Lines[*block->Find(line.Name())];
    values.Add(std::string(line.Name()).append("=").append(first.Value()));
  }
}

bool TIniFile::SectionExists(const std::string& section) const {
  TIniContent loaded;
  const TIniBlock* block =
      ContentOf(FBatch ? &FBatch->Content : nullptr, FFileName, loaded).FindSection(section);
  return block != nullptr && block->KeyCount > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  TIniContent loaded;
  return ContentOf(FBatch ? &FBatch->Content : nullptr, FFileName, loaded)
             .FindKey(section, ident) != nullptr;
}

}  // namespace win
