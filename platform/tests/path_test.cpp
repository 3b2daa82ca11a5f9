/*
 * Tests for the `win` path helpers: splitting a path into drive, folder, name and extension,
 * changing extensions and trailing backslashes, and `ResolveFullPath` against a
 * `TCurrentDirectories`. The resolving tests call `Enter` once per drive first, and the last drive
 * entered becomes the current one. Failure cases check three things: the false result, the code
 * from `GetLastError`, and an output string left unchanged. The final test shows that the length
 * limit counts the terminating zero and applies to the resolved result.
 */
#include "platform/path.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"

namespace {

// One path and its four expected parts; an empty string means the part is absent.
struct PartsCase {
  const char* path;
  const char* drive;
  const char* folder;
  const char* name;
  const char* ext;
};

// A folder ends at the last backslash, so "C:a.txt" has only "C:" as its folder. The extension
// starts at the name's last dot, so "a.tar.gz" gives ".gz" and a dot in a folder ("dir.d") gives
// "name" no extension. For a UNC path the drive is server plus share.
TEST(PathAlgebra, PartsOfAPath) {
  const PartsCase cases[] = {
      {"C:\\dir\\a.txt", "C:", "C:\\dir\\", "a.txt", ".txt"},
      {"C:a.txt", "C:", "C:", "a.txt", ".txt"},
      {"\\\\srv\\share\\in\\a.ruz", "\\\\srv\\share", "\\\\srv\\share\\in\\", "a.ruz", ".ruz"},
      {"\\\\srv\\share", "\\\\srv\\share", "\\\\srv\\", "share", ""},
      {"\\\\srv", "\\\\srv", "\\\\", "srv", ""},
      {"a.tar.gz", "", "", "a.tar.gz", ".gz"},
      {"C:\\dir.d\\name", "C:", "C:\\dir.d\\", "name", ""},
      {"C:\\dir\\", "C:", "C:\\dir\\", "", ""},
      {"", "", "", "", ""},
  };
  // Each expectation streams the path, so a failing case names its input.
  for (const PartsCase& c : cases) {
    EXPECT_EQ(win::ExtractFileDrive(c.path), c.drive) << c.path;
    EXPECT_EQ(win::ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(win::ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(win::ExtractFileExt(c.path), c.ext) << c.path;
  }
}

TEST(PathAlgebra, ChangingExtensionsAndBackslashes) {
  EXPECT_EQ(win::ChangeFileExt("C:\\Jobs\\tl-x.ruz", ".QUE"), "C:\\Jobs\\tl-x.QUE");
  EXPECT_EQ(win::ChangeFileExt("C:\\VEZ\\DAVURI", ".INI"), "C:\\VEZ\\DAVURI.INI");
  // The dot of the folder "v.1" is not an extension: ".INI" is appended to the name instead.
  EXPECT_EQ(win::ChangeFileExt("C:\\v.1\\DAVURI", ".INI"), "C:\\v.1\\DAVURI.INI");
  EXPECT_EQ(win::IncludeTrailingBackslash("C:\\VEZ"), "C:\\VEZ\\");
  EXPECT_EQ(win::IncludeTrailingBackslash("C:\\VEZ\\"), "C:\\VEZ\\");
  EXPECT_EQ(win::IncludeTrailingBackslash(""), "\\");
  // Only one trailing backslash goes: "C:\VEZ\\" keeps one.
  EXPECT_EQ(win::ExcludeTrailingBackslash("C:\\VEZ\\\\"), "C:\\VEZ\\");
  EXPECT_EQ(win::ExcludeTrailingBackslash("C:\\VEZ"), "C:\\VEZ");
}

struct FullPathCase {
  const char* path;
  const char* full;
};

TEST(FullPath, ResolvesAgainstTheCurrentDirectories) {
  // C: is entered last and so is current, which is why "Out" becomes "C:\Work\Out". D: keeps
  // "\Data\In" for drive-relative names such as "D:" and "d:..\Out".
  win::TCurrentDirectories dirs;
  dirs.Enter("D:\\Data\\In");
  dirs.Enter("C:\\Work");
  const FullPathCase cases[] = {
      // Already full
      {"C:\\Capture\\..\\Out", "C:\\Out"},
      {"C:\\a\\.\\b\\\\c\\", "C:\\a\\b\\c\\"},
      {"c:/a/b", "c:\\a\\b"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:\\a\\..", "C:\\"},
      {"E:\\", "E:\\"},
      // Relative to the current directory
      {"Out", "C:\\Work\\Out"},
      {".\\Out\\", "C:\\Work\\Out\\"},
      {"..\\..\\..\\x", "C:\\x"},
      {".", "C:\\Work"},
      {"%ProgramFiles%\\x", "C:\\Work\\%ProgramFiles%\\x"},
      {"\"C:\\VEZ\\v.exe\" -q", "C:\\Work\\\"C:\\VEZ\\v.exe\" -q"},
      // Rooted on the current drive
      {"\\Jobs\\a.ruz", "C:\\Jobs\\a.ruz"},
      {"\\", "C:\\"},
      // Each drive keeps its own folder
      {"D:", "D:\\Data\\In"},
      {"d:..\\Out", "D:\\Data\\Out"},
      {"C:x", "C:\\Work\\x"},
      {"E:x", "E:\\x"},
      // UNC stays UNC and never climbs above its share
      {"\\\\srv\\data\\in\\..\\a.ruz", "\\\\srv\\data\\a.ruz"},
      {"\\\\srv\\data\\..\\..\\x", "\\\\srv\\data\\x"},
      {"//srv/data/in/", "\\\\srv\\data\\in\\"},
      {"\\\\srv\\data", "\\\\srv\\data"},
  };
  for (const FullPathCase& c : cases) {
    std::string full;
    // ASSERT ends the test at the first failed resolve, since `full` would not be meaningful then.
    ASSERT_TRUE(win::ResolveFullPath(c.path, dirs, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
}

TEST(FullPath, RelativeNamesOnAUncCurrentDirectory) {
  win::TCurrentDirectories dirs;
  // With a UNC current directory, a rooted name such as "\out" roots at the share "\\srv\data",
  // and ".." stops at the share.
  dirs.Enter("\\\\srv\\data\\in");
  const FullPathCase cases[] = {
      {"a.ruz", "\\\\srv\\data\\in\\a.ruz"},
      {"..\\..\\..\\a.ruz", "\\\\srv\\data\\a.ruz"},
      {"\\out", "\\\\srv\\data\\out"},
      {"D:x", "D:\\x"},
  };
  for (const FullPathCase& c : cases) {
    std::string full;
    ASSERT_TRUE(win::ResolveFullPath(c.path, dirs, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
}

// Each case is what GetFullPathNameW gives on Windows for the same text.
TEST(FullPath, TrailingDotsAndBlanksGoAsOnWindows) {
  win::TCurrentDirectories dirs;
  dirs.Enter("C:\\Work");
  const FullPathCase cases[] = {
      // The last component loses every trailing dot and blank
      {"c:/test.", "c:\\test"},
      {"c:/test     ", "c:\\test"},
      {"c:/foo . .", "c:\\foo"},
      {"c:/test  ....   ..   ", "c:\\test"},
      {"C:\\Capture ", "C:\\Capture"},
      {"\\\\srv\\data\\in. ", "\\\\srv\\data\\in"},
      // One made only of them comes to nothing; ".." alone still climbs
      {"c:/test/  ....   ..   ", "c:\\test\\"},
      {"c:/test/.. ", "c:\\test\\"},
      {"c:/test/..", "c:\\"},
      {"c:/...", "c:\\"},
      {"...", "C:\\Work\\"},
      // A component before a backslash loses one dot after another character
      {"c:/test./file", "c:\\test\\file"},
      {"c:/test../file", "c:\\test..\\file"},
      {"c:/test.. /file", "c:\\test.. \\file"},
      {"c:/test /file", "c:\\test \\file"},
      {"c:/test.\\", "c:\\test\\"},
      {"c:///test\\.\\.\\file//", "c:\\test\\file\\"},
      {"c:///test\\..\\file\\..\\//", "c:\\"},
      // Dots inside a name stay
      {"C:\\a.b\\c.d.", "C:\\a.b\\c.d"},
  };
  for (const FullPathCase& c : cases) {
    std::string full;
    ASSERT_TRUE(win::ResolveFullPath(c.path, dirs, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
}

// The sentinel "untouched" detects any write to the output on failure. The empty name, a bare "\\"
// and a UNC path with no server are invalid names. "C:\" plus 257 letters is 260 characters, which
// with its zero exceeds the limit.
TEST(FullPath, FailuresLeaveTheResultAloneAndSayWhy) {
  const win::TCurrentDirectories dirs;
  struct BadCase {
    std::string path;
    win::DWORD code;
  } cases[] = {
      {"", win::ERROR_INVALID_NAME},
      {"\\\\", win::ERROR_INVALID_NAME},
      {"\\\\\\share", win::ERROR_INVALID_NAME},
      {"C:\\" + std::string(257, 'a'), win::ERROR_FILENAME_EXCED_RANGE},
      {std::string(257, 'a'), win::ERROR_FILENAME_EXCED_RANGE},
  };
  for (const BadCase& c : cases) {
    std::string full = "untouched";
    EXPECT_FALSE(win::ResolveFullPath(c.path, dirs, full)) << c.path;
    EXPECT_EQ(win::GetLastError(), c.code) << c.path;
    EXPECT_EQ(full, "untouched") << c.path;
  }
}

// The optional fourth argument is the limit. "C:\abc" has 6 characters and needs 7 with its zero,
// so a limit of 6 fails and 7 succeeds.
TEST(FullPath, TheLimitCountsTheTerminatingZero) {
  const win::TCurrentDirectories dirs;
  std::string full;
  const std::string fits = "C:\\" + std::string(256, 'a');  // 259 characters + zero = 260
  ASSERT_TRUE(win::ResolveFullPath(fits, dirs, full));
  EXPECT_EQ(full, fits);
  // ".." parts may make a long text fit.
  ASSERT_TRUE(win::ResolveFullPath(fits + "\\x\\..\\..\\b", dirs, full));
  EXPECT_EQ(full, "C:\\b");
  EXPECT_FALSE(win::ResolveFullPath("C:\\abc", dirs, full, 6));
  EXPECT_TRUE(win::ResolveFullPath("C:\\abc", dirs, full, 7));
}

}  // namespace
