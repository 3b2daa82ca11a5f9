/*
 * Tests of TIniFile against INI files placed on drive C of a temporary prefix. They cover reading
 * texts, numbers and flags as Windows profile functions do, listing sections, writing in place
 * while keeping the rest of a file, refusing texts that would not read back, and batching writes
 * between BeginUpdate and EndUpdate. Each test writes its file through the host path from
 * driveC(), then names it by a Windows path whose letter case may differ. Expected file contents
 * are compared byte for byte, CRLF line ends included.
 */
#include "platform/inifile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/stringlist.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_prefix.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempPrefix;
using testing_support::WriteFile;

// Mixed line ends on purpose: files come from many editors.
const char kSettings[] =
    "top=before any section\r\n"
    "[ Configuration ]\r\n"
    "  NumLines = 70  \r\n"
    "DurEDOPath=  C:\\Apps\\VEZ\\  \n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r"
    "Mismatch=\"x'\r\n"
    "Lone=\"\r\n"
    "Action=AP\r\n"
    "action=second\r\n"
    "NoEquals\r\n"
    "Empty=\r\n"
    "[configuration]\r\n"
    "Later=in a second section of the same name\r\n"
    "[Numbers]\r\n"
    "dec=42\r\n"
    "plus=+7\r\n"
    "neg=-12\r\n"
    "dollar=$1F\r\n"
    "zerox=0x1f\r\n"
    "all=0XFFFFFFFF\r\n"
    "min=-2147483648\r\n"
    "toobig=2147483648\r\n"
    "hextoobig=$100000000\r\n"
    "mixed=12abc\r\n"
    "inner=1 2\r\n"
    "bare=$\r\n"
    "yes=yes\r\n"
    "half=2.5\r\n"
    "exp=-1.5e2\r\n"
    "point=.5\r\n"
    "comma=2,5\r\n"
    "dot=.\r\n"
    "[Empty Section]\r\n"
    "[AccountCodes]\r\n"
    "A100=X100\r\n"
    "b200 = Y200\r\n"
    "A100=ignored\r\n";

// Every fixture test starts from kSettings written at cfg/davuri.ini and read as
// C:\CFG\DAVURI.INI; prefix_ is declared before ini_, so it is constructed first and destroyed
// last.
class IniFileTest : public ::testing::Test {
 protected:
  IniFileTest() { WriteFile(prefix_.driveC() / "cfg" / "davuri.ini", kSettings); }

  TempPrefix prefix_;
  win::TIniFile ini_{"C:\\CFG\\DAVURI.INI"};
};

// Section and key names match regardless of case and surrounding blanks, and values lose
// surrounding blanks and one matching pair of quotes of either kind. A mismatched or lone quote
// stays, and of two keys differing only in case the first wins. A line without '=' is no key, only
// the first section of a name is searched, and lines before any section belong to none.
TEST_F(IniFileTest, ReadingTexts) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Configuration", "NumLines", "70"},
      {"CONFIGURATION", "numlines", "70"},
      {" Configuration ", " NumLines ", "70"},
      {"Configuration", "DurEDOPath", "C:\\Apps\\VEZ\\"},
      {"Configuration", "Quoted", "  spaced  "},
      {"Configuration", "Single", "x"},
      {"Configuration", "Mismatch", "\"x'"},
      {"Configuration", "Lone", "\""},
      {"Configuration", "Action", "AP"},
      {"Configuration", "Empty", ""},
      // Not keys, or not in the first section of the name: the default
      {"Configuration", "NoEquals", "default"},
      {"Configuration", "Later", "default"},
      {"Configuration", "top", "default"},
      {"Missing", "NumLines", "default"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini_.ReadString(c.section, c.key, "default"), c.value) << c.section << "/" << c.key;
  }
}

// GetPrivateProfileString on Windows: a default comes back without its
// trailing blanks, a value found comes back as the file has it.
TEST_F(IniFileTest, TheDefaultLosesItsTrailingBlanks) {
  const struct {
    const char* key;
    const char* defaultValue;
    const char* value;
  } cases[] = {
      {"Missing", "default  ", "default"}, {"Missing", "  default", "  default"},
      {"Missing", "a b ", "a b"},          {"Missing", "   ", ""},
      {"Missing", "tab\t", "tab\t"},       {"Quoted", "default  ", "  spaced  "},
  };
  // Trailing blanks go but a trailing tab stays, leading blanks stay, and a default of blanks only
  // becomes empty; a value found, like Quoted, keeps its blanks.
  for (const auto& c : cases) {
    EXPECT_EQ(ini_.ReadString("Configuration", c.key, c.defaultValue), c.value)
        << c.key << " / \"" << c.defaultValue << "\"";
  }
  // The same trimming applies when the file does not exist.
  EXPECT_EQ(win::TIniFile("C:\\nowhere\\none.ini").ReadString("S", "K", "x "), "x");
}

// Integers take an optional sign and decimal digits, or hex after $ or 0x read as 32 bits, so
// 0XFFFFFFFF is -1. Decimal 2147483648, nine hex digits, a bare $ and any trailing or inner text
// give the default.
TEST_F(IniFileTest, ReadingNumbers) {
  const struct {
    const char* key;
    int value;
  } integers[] = {
      {"dec", 42},
      {"plus", 7},
      {"neg", -12},
      {"dollar", 31},
      {"zerox", 31},
      {"all", -1},
      {"min", -2147483647 - 1},
      {"toobig", -99},
      {"hextoobig", -99},
      {"mixed", -99},
      {"inner", -99},
      {"bare", -99},
      {"yes", -99},
      {"half", -99},
      {"missing", -99},
  };
  for (const auto& c : integers)
    EXPECT_EQ(ini_.ReadInteger("Numbers", c.key, -99), c.value) << c.key;

  const struct {
    const char* key;
    double value;
  } reals[] = {
      {"half", 2.5},   {"exp", -150.0}, {"point", 0.5}, {"dec", 42.0},
      {"comma", -1.0}, {"dot", -1.0},   {"yes", -1.0},  {"missing", -1.0},
  };
  // Reals need a dot as the decimal point: 2,5 and a lone dot give the default, .5 is 0.5, and an
  // integer reads as a real.
  for (const auto& c : reals) EXPECT_EQ(ini_.ReadFloat("Numbers", c.key, -1.0), c.value) << c.key;

  // There is no key named zero in Numbers, so the default comes back.
  EXPECT_FALSE(ini_.ReadBool("Numbers", "zero", false));
  // The file is replaced mid-test, and the next reads see the new contents.
  WriteFile(prefix_.driveC() / "cfg" / "davuri.ini", "[B]\r\noff=0\r\non=5\r\nword=yes\r\n");
  EXPECT_FALSE(ini_.ReadBool("B", "off", true));
  EXPECT_TRUE(ini_.ReadBool("B", "on", false));
  // A word that is not a number gives back whichever default is passed.
  EXPECT_TRUE(ini_.ReadBool("B", "word", true));
  EXPECT_FALSE(ini_.ReadBool("B", "word", false));
}

TEST_F(IniFileTest, SectionsInFileOrder) {
  win::TStringList list;
  // Every key line comes in file order, duplicates included, each with the value of the first key
  // of its name (the second A100 shows X100), and blanks around '=' are removed.
  ini_.ReadSectionValues("accountcodes", list);
  EXPECT_EQ(list.Text(), "A100=X100\r\nb200=Y200\r\nA100=X100\r\n");
  EXPECT_EQ(list.Values("B200"), "Y200");
  // ReadSection lists key names the same way and replaces what the list held, so a missing section
  // leaves it empty.
  ini_.ReadSection("Configuration", list);
  EXPECT_EQ(list.Text(),
            "NumLines\r\nDurEDOPath\r\nQuoted\r\nSingle\r\nMismatch\r\nLone\r\nAction\r\naction\r\n"
            "Empty\r\n");
  ini_.ReadSection("Missing", list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(ini_.SectionExists("NUMBERS"));
  // A section without key lines does not count as existing, while a key with an empty value does.
  EXPECT_FALSE(ini_.SectionExists("Empty Section"));
  EXPECT_FALSE(ini_.SectionExists("Missing"));
  EXPECT_TRUE(ini_.ValueExists("Configuration", "empty"));
  EXPECT_FALSE(ini_.ValueExists("Configuration", "NoEquals"));
}

TEST_F(IniFileTest, AMissingFileReadsAsDefaults) {
  const win::TIniFile missing("C:\\nowhere\\none.ini");
  EXPECT_EQ(missing.ReadString("Configuration", "DurEDOPath", ""), "");
  EXPECT_EQ(missing.ReadInteger("Configuration", "NumLines", 42), 42);
  EXPECT_TRUE(missing.ReadBool("EncDec", "EncDec", true));
  EXPECT_EQ(missing.ReadFloat("OrigFile", "NumberOfDays", 3.0), 3.0);
  EXPECT_FALSE(missing.SectionExists("Configuration"));
}

// A new file gets its section and CRLF line ends. A later write in other letter case replaces the
// value in place and keeps the existing spelling of section and key. A new section goes at the
// end.
TEST(IniFileWrite, CreatesReplacesInPlaceAndAppends) {
  TempPrefix prefix;
  win::TIniFile ini("C:\\q.ini");
  ini.WriteString("Options", "KeepFileOnClose", "1");
  EXPECT_EQ(ReadFile(prefix.driveC() / "q.ini"), "[Options]\r\nKeepFileOnClose=1\r\n");
  ini.WriteString("Options", "Action", "AP");
  ini.WriteString("Accounts Used", "Account 1:", "A100");
  ini.WriteInteger("OPTIONS", "keepfileonclose", 0);
  EXPECT_EQ(
      ReadFile(prefix.driveC() / "q.ini"),
      "[Options]\r\nKeepFileOnClose=0\r\nAction=AP\r\n[Accounts Used]\r\nAccount 1:=A100\r\n");
  EXPECT_EQ(win::TIniFile("c:\\Q.INI").ReadString("Accounts Used", "Account 1:", ""), "A100");
}

// Comments, blank lines and lines without '=' survive, and line ends become CRLF. A new key goes
// after the last key line of the first matching section, before Odd line, and the second
// configuration section is left alone.
TEST(IniFileWrite, KeepsEverythingElseOfAnExistingFile) {
  TempPrefix prefix;
  WriteFile(prefix.driveC() / "a.ini",
            "; settings\n[ Configuration ]\nNumLines=42\n\n; paths\nDurEDOPath=C:\\Old\\\n"
            "Odd line\n\n[configuration]\nDurEDOPath=second\n[EncDec]\nEncDec=1\n");
  win::TIniFile ini("C:\\A.INI");
  ini.WriteString("configuration", "DUREDOPATH", "\\\\PC1\\Apps\\VEZ\\");
  ini.WriteString("Configuration", "Action", "PR");
  ini.WriteString("EncDec", "EncDec", "0");
  ini.WriteString("OrigFile", "NumberOfDays", "3");
  EXPECT_EQ(ReadFile(prefix.driveC() / "a.ini"),
            "; settings\r\n[ Configuration ]\r\nNumLines=42\r\n\r\n; paths\r\n"
            "DurEDOPath=\\\\PC1\\Apps\\VEZ\\\r\nAction=PR\r\nOdd line\r\n\r\n"
            "[configuration]\r\nDurEDOPath=second\r\n[EncDec]\r\nEncDec=0\r\n"
            "[OrigFile]\r\nNumberOfDays=3\r\n");
}

// The exception message carries the Windows path as given, not the host path.
TEST(IniFileWrite, AFileThatCannotBeWrittenRaisesWithItsName) {
  TempPrefix prefix;
  const std::string kMissingFolder = "C:\\NoSuch\\DAVURI.INI";
  testing_support::ExpectRaises<win::EIniFileException>(
      [&] { win::TIniFile(kMissingFolder).WriteString("Configuration", "DurEDOPath", "x"); },
      "Unable to write to C:\\NoSuch\\DAVURI.INI");

  // Rights are checked with the effective ids, so take on an ordinary user's.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on another user's ids";
  // The prefix root is opened to others and the file made read-only, so only the file's own rights
  // stop the write.
  WriteFile(prefix.driveC() / "ro.ini", "[Configuration]\r\nDurEDOPath=C:\\Old\\\r\n");
  ::chmod(prefix.root().c_str(), 0755);
  ::chmod((prefix.driveC() / "ro.ini").c_str(), 0444);
  // seteuid changes only the effective id, so the test can switch back to root below.
  ASSERT_EQ(::seteuid(65534), 0);
  testing_support::ExpectRaises<win::EIniFileException>(
      [] { win::TIniFile("C:\\ro.ini").WriteString("Configuration", "DurEDOPath", "new"); },
      "Unable to write to C:\\ro.ini");
  // Root is restored before the file is read back, and its contents must be unchanged.
  ASSERT_EQ(::seteuid(0), 0);
  EXPECT_EQ(ReadFile(prefix.driveC() / "ro.ini"), "[Configuration]\r\nDurEDOPath=C:\\Old\\\r\n");
}

// Line breaks anywhere, '=' in a key, ']' in a section, or a key starting with '[' after blanks
// would read back as other keys or sections, so each write raises and the file stays as it was.
TEST(IniFileWrite, TextsThatWouldReadBackWronglyAreRefused) {
  TempPrefix prefix;
  WriteFile(prefix.driveC() / "a.ini", "[S]\r\nk=v\r\n");
  win::TIniFile ini("C:\\a.ini");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"S", "k", "one\r\ninjected=1"}, {"S", "k", "a\nb"}, {"S", "a=b", "v"},  {"S]x", "k", "v"},
      {"S\r\n[T", "k", "v"},           {"S", "[T]", "v"},  {"S", "  [T", "v"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), win::EIniFileException) << c.value;
  }
  EXPECT_EQ(ReadFile(prefix.driveC() / "a.ini"), "[S]\r\nk=v\r\n");
  // A folder where the file should be cannot be read, so it is not replaced.
  std::filesystem::create_directories(prefix.driveC() / "dir.ini");
  // A folder at the file's path cannot be read, so the write raises instead of replacing it.
  EXPECT_THROW(win::TIniFile("C:\\dir.ini").WriteString("S", "k", "v"), win::EIniFileException);
}

// The same writes, one by one and gathered in one batch, from the same file.
TEST(IniFileBatch, WritesOnceWithTheBytesOfSingleWrites) {
  TempPrefix prefix;
  const char kStart[] =
      "; settings\n[ Configuration ]\nNumLines=42\n\n; paths\nDurEDOPath=C:\\Old\\\n"
      "Odd line\n\n[configuration]\nDurEDOPath=second\n[EncDec]\nEncDec=1\ntail";
  WriteFile(prefix.driveC() / "one.ini", kStart);
  WriteFile(prefix.driveC() / "batch.ini", kStart);
  // The same sequence runs on both files: a key replaced under other spellings, an empty value, a
  // key written twice and fifty new keys in one section.
  const auto writeAll = [](win::TIniFile& ini) {
    ini.WriteString("configuration", "DUREDOPATH", "\\\\PC1\\Apps\\VEZ\\");
    ini.WriteString("Configuration", "Action", "PR");
    ini.WriteString(" New ", " Key 1 ", "\"quoted\"");
    ini.WriteString("new", "key 1", "replaced");
    ini.WriteString("NEW", "Key 2", "");
    ini.WriteString("Configuration", "action", "AP");
    ini.WriteInteger("EncDec", "EncDec", 0);
    for (int i = 0; i < 50; ++i) ini.WriteInteger("Queue", "Entry " + std::to_string(i), i);
  };
  win::TIniFile one("C:\\one.ini");
  writeAll(one);

  win::TIniFile batch("C:\\BATCH.INI");
  // BeginUpdate nests: the inner EndUpdate writes nothing, and only the outer one writes.
  batch.BeginUpdate();
  batch.BeginUpdate();
  writeAll(batch);
  batch.EndUpdate();
  EXPECT_EQ(ReadFile(prefix.driveC() / "batch.ini"), kStart) << "only the outermost end writes";
  EXPECT_EQ(batch.ReadString("new", "KEY 1", "-"), "replaced") << "reads see the batch";
  EXPECT_EQ(batch.ReadInteger("Queue", "Entry 49", -1), 49);
  win::TStringList values;
  batch.ReadSectionValues("Configuration", values);
  // Action was written twice in the batch; the section holds one line with the last value, AP.
  EXPECT_EQ(values.Text(), "NumLines=42\r\nDurEDOPath=\\\\PC1\\Apps\\VEZ\\\r\nAction=AP\r\n");
  batch.EndUpdate();
  // Batched and single writes give identical bytes, including the start text's final line without
  // a line end.
  EXPECT_EQ(ReadFile(prefix.driveC() / "batch.ini"), ReadFile(prefix.driveC() / "one.ini"));

  batch.BeginUpdate();
  batch.EndUpdate();
  EXPECT_EQ(ReadFile(prefix.driveC() / "batch.ini"), ReadFile(prefix.driveC() / "one.ini"))
      << "a batch without writes leaves the file alone";
  batch.WriteString("After", "k", "v");
  EXPECT_TRUE(win::TIniFile("C:\\batch.ini").ValueExists("after", "K"))
      << "after the batch, writes go to the file at once again";
}

// Small sections are searched line by line, large ones through an index;
// both find the first key of a name, whatever its letter case.
TEST(IniFileSections, TheFirstKeyOfANameCountsInSectionsOfAnySize) {
  std::string manyKeys;
  std::string manyComments;
  // Forty keys or forty comment lines between the two Dup lines make the large layouts; the small
  // one has a single key between them.
  for (int i = 0; i < 40; ++i) {
    manyKeys += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    manyComments += "; note " + std::to_string(i) + "\r\n";
  }
  const struct {
    const char* why;
    std::string between;
  } layouts[] = {
      {"small", "x=1\r\n"},
      {"many keys", manyKeys},
      {"keys far apart", manyComments},
  };
  for (const auto& layout : layouts) {
    TempPrefix prefix;
    const std::string text =
        "[S]\r\nDup=first\r\n" + layout.between + "DUP=second\r\n[T]\r\nDup=other\r\n";
    WriteFile(prefix.driveC() / "s.ini", text);
    win::TIniFile ini("C:\\S.INI");
    EXPECT_EQ(ini.ReadString("s", "dUP", "-"), "first") << layout.why;
    win::TStringList values;
    ini.ReadSectionValues("S", values);
    EXPECT_EQ(values[0], "Dup=first") << layout.why;
    // The last entry is the second DUP line, listed with its own spelling and the first Dup's
    // value.
    EXPECT_EQ(values[values.Count() - 1], "DUP=first") << layout.why;

    ini.BeginUpdate();
    // The write replaces the first Dup in place, keeping its spelling and leaving DUP=second.
    // Added goes after the section's last key line, before [T].
    ini.WriteString("S", "dup", "new");
    ini.WriteString("S", "Added", "1");
    EXPECT_EQ(ini.ReadString("S", "DUP", "-"), "new") << layout.why;
    ini.EndUpdate();
    EXPECT_EQ(
        ReadFile(prefix.driveC() / "s.ini"),
        "[S]\r\nDup=new\r\n" + layout.between + "DUP=second\r\nAdded=1\r\n[T]\r\nDup=other\r\n")
        << layout.why;
  }
}

// Inside a batch, a write the file system would refuse is only reported at EndUpdate, with the
// same message, while a text refused outright raises at once.
TEST(IniFileBatch, FailuresRaiseAsSingleWritesWould) {
  TempPrefix prefix;
  win::TIniFile missingFolder("C:\\NoSuch\\DAVURI.INI");
  missingFolder.BeginUpdate();
  missingFolder.WriteString("Configuration", "DurEDOPath", "x");
  EXPECT_THROW(missingFolder.WriteString("Configuration", "a=b", "x"), win::EIniFileException);
  try {
    missingFolder.EndUpdate();
    FAIL() << "no exception";
  } catch (const win::EIniFileException& e) {
    EXPECT_STREQ(e.what(), "Unable to write to C:\\NoSuch\\DAVURI.INI");
  }
  // The failing EndUpdate still ended the batch, so another EndUpdate has nothing to write and
  // does not raise.
  EXPECT_NO_THROW(missingFolder.EndUpdate()) << "the batch ended with the failure";

  // A file that cannot be read is never replaced, so every write raises.
  std::filesystem::create_directories(prefix.driveC() / "dir.ini");
  win::TIniFile unreadable("C:\\dir.ini");
  unreadable.BeginUpdate();
  // A file that cannot be read raises on the write itself, even inside a batch, and EndUpdate then
  // has nothing to do.
  EXPECT_THROW(unreadable.WriteString("S", "k", "v"), win::EIniFileException);
  EXPECT_NO_THROW(unreadable.EndUpdate());
  EXPECT_TRUE(std::filesystem::is_directory(prefix.driveC() / "dir.ini"));
}

}  // namespace
