// The reg command, run as the real program against a throw-away prefix.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hivefile.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "tests/support/temp_prefix.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// ExitCode is the program's exit status, or -1 when it did not exit normally, for example on a
// signal; Out and Err hold everything it wrote to stdout and stderr.
struct TResult {
  int ExitCode;
  std::string Out;
  std::string Err;
};

// Wraps the whole argument in single quotes so the shell takes every character literally, line
// feeds and backslashes included. An embedded quote closes the quoting, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Each test gets its own TempPrefix and scratch directory. Run starts the built program through
// the shell, so tests see exactly what a user would: the exit code and the two output streams.
class Reg : public ::testing::Test {
 protected:
  // The input goes to a file that becomes stdin, so a prompt reads its answer from it. With the
  // default empty input the program's getline fails at once, which reg's Confirm treats as no.
  // stdout and stderr go to separate files that are read back after the program ends.
  TResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    const auto in = FScratch.path() / "in";
    const auto out = FScratch.path() / "out";
    const auto err = FScratch.path() / "err";
    WriteFile(in, input);
    std::string command = ShellQuoted(REG_PROGRAM);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    // The redirection targets are quoted as well, because the scratch paths are host paths that
    // may hold blanks.
    command += " <" + ShellQuoted(in) + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; WEXITSTATUS extracts the code only
    // when WIFEXITED says the program exited normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  // Windows' import writes its success line on stderr, the others on stdout.
  void ExpectSuccess(const std::vector<std::string>& args) {
    const TResult result = Run(args);
    // args must not be empty. Only the lower-case spelling "import" switches the stream checks, so
    // callers write it that way.
    const bool import = args[0] == "import";
    EXPECT_EQ(result.ExitCode, 0) << args[0] << ": " << result.Err;
    EXPECT_EQ(import ? result.Err : result.Out, "The operation completed successfully.\n")
        << args[0];
    EXPECT_EQ(import ? result.Out : result.Err, "") << args[0];
  }

  // Each command of `setup` must succeed.
  void Setup(const std::vector<std::vector<std::string>>& setup) {
    // EXPECT rather than ASSERT: a failing step is reported and the later steps still run.
    for (const auto& args : setup) ExpectSuccess(args);
  }

  // Tests that create a second TempPrefix while this one lives expect reg to see an empty hive,
  // while FPrefix's hive file stays readable under FPrefix.root().
  testing_support::TempPrefix FPrefix;
  // Holds the in, out and err files of Run and the .reg files the tests write.
  testing_support::TempDir FScratch;
};

// A script as UTF-16 LE with its mark, from single-byte text.
std::string Utf16(const std::string& text) {
  // Each byte becomes one 16-bit unit with a zero high byte, after the little-endian mark FF FE:
  // "A" gives FF FE 41 00. The text should therefore be ASCII.
  std::string wide = "\xFF\xFE";
  for (const char c : text) wide += std::string{c, '\0'};
  return wide;
}

// The line reg adds after a usage error, pointing to the operation's help.
const std::string kUsageQuery = "Type \"REG QUERY /?\" for usage.\n";
const std::string kUsageAdd = "Type \"REG ADD /?\" for usage.\n";
const std::string kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.\n";

// The value is added under one spelling of the key and queried under another. The query shows the
// key as it was typed there, but the value name as it was stored.
TEST_F(Reg, AddThenQueryAValue) {
  ExpectSuccess({"add", "HKLM\\SOFTWARE\\Zerurud\\Printer", "/v", "FilePath", "/t", "REG_SZ", "/d",
                 "C:\\Capture", "/f"});
  const TResult result = Run({"query", "HKLM\\software\\zerurud\\printer", "/v", "filepath"});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out,
            "\nHKEY_LOCAL_MACHINE\\software\\zerurud\\printer\n    FilePath    REG_SZ    "
            "C:\\Capture\n\n")
      << "Windows names the key as it was typed";

  // What the programs read is what reg wrote.
  win::TRegistry registry(win::KEY_READ);
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Zerurud\\Printer", false));
  EXPECT_EQ(registry.ReadString("FilePath"), "C:\\Capture");
}

// The layout of Windows' reg query: a blank line first; a key's name only
// when it has values (or below the top of a /s listing), as it was typed,
// each value indented four blanks, a blank line after them; then subkeys by
// name, letter case aside, and no blank line after those.
TEST_F(Reg, QueryLayoutAsOnWindows) {
  // The long root name is used, so every line of the query output shows the key unchanged.
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Zerurud\\Ruvuduzer";
  // Values go in as Host, default, Port, and query lists them in that order, not by name. The
  // subkeys are created as zeta, Alpha, beta so that the listing must sort them. Alpha gets no
  // values of its own, only its subkey Deep. HKLM\Empty keeps its key after its one value is
  // deleted. The upper-case ADD, /V and /F show that operations and options take either letter
  // case.
  Setup({
      {"ADD", key, "/V", "Host", "/D", "db1", "/F"},
      {"add", "hklm\\software\\zerurud\\ruvuduzer", "/ve", "/d", "product", "/f"},
      {"add", key, "/v", "Port", "/t", "reg_dword", "/d", "0x0cea", "/f"},
      {"add", key + "\\zeta", "/v", "z", "/d", "1", "/f"},
      {"add", key + "\\Alpha\\Deep", "/v", "Host", "/d", "deep", "/f"},
      {"add", key + "\\beta", "/v", "b", "/d", "2", "/f"},
      {"add", "HKLM\\Empty", "/v", "gone", "/f"},
      {"delete", "HKLM\\Empty", "/v", "gone", "/f"},
  });
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
  } cases[] = {
      {{"query", key},
       0,
       "\n" + key +
           "\n"
           "    Host    REG_SZ    db1\n"
           "    (Default)    REG_SZ    product\n"
           "    Port    REG_DWORD    0xcea\n"
           "\n" +
           key + "\\Alpha\n" + key + "\\beta\n" + key + "\\zeta\n"},
      // No values: only the subkeys
      {{"query", key + "\\Alpha"}, 0, "\n" + key + "\\Alpha\\Deep\n"},
      // Nothing at all
      {{"query", "HKLM\\Empty"}, 0, "\n"},
      {{"query", key, "/v", "PORT"}, 0, "\n" + key + "\n    Port    REG_DWORD    0xcea\n\n"},
      {{"query", key + "\\Alpha", "/ve"},
       0,
       "\n" + key + "\\Alpha\n    (Default)    REG_SZ    (value not set)\n\n"},
      // The whole tree: each key below the top with its name, the top only
      // with values
      {{"query", key + "\\Alpha", "/s"},
       0,
       "\n" + key + "\\Alpha\\Deep\n    Host    REG_SZ    deep\n\n"},
      {{"query", key, "/s"},
       0,
       "\n" + key +
           "\n"
           "    Host    REG_SZ    db1\n"
           "    (Default)    REG_SZ    product\n"
           "    Port    REG_DWORD    0xcea\n\n" +
           key + "\\Alpha\n\n" + key + "\\Alpha\\Deep\n    Host    REG_SZ    deep\n\n" + key +
           "\\beta\n    b    REG_SZ    2\n\n" + key + "\\zeta\n    z    REG_SZ    1\n\n"},
      // The key as typed, one trailing backslash dropped; subkeys as stored
      {{"query", "hklm\\software\\zerurud\\ruvuduzer\\", "/v", "port"},
       0,
       "\nHKEY_LOCAL_MACHINE\\software\\zerurud\\ruvuduzer\n    Port    REG_DWORD    0xcea\n\n"},
      {{"query", "HKEY_local_MACHINE\\software\\ZERURUD\\ruvuduzer\\alpha", "/s"},
       0,
       "\nHKEY_LOCAL_MACHINE\\software\\ZERURUD\\ruvuduzer\\alpha\\Deep\n"
       "    Host    REG_SZ    deep\n\n"},
      // A search through the tree
      {{"query", key, "/v", "host", "/s"},
       0,
       "\n" + key + "\n    Host    REG_SZ    db1\n\n" + key +
           "\\Alpha\\Deep\n    Host    REG_SZ    deep\n\n" + "End of search: 2 match(es) found.\n"},
      {{"query", key, "/v", "none", "/s"}, 1, "\nEnd of search: 0 match(es) found.\n"},
  };
  // args[1] is the key, enough to tell the cases apart in a failure message.
  for (const auto& c : cases) {
    const TResult result = Run(c.args);
    EXPECT_EQ(result.ExitCode, c.exitCode) << c.args[1] << result.Err;
    EXPECT_EQ(result.Out, c.out) << c.args[1];
  }
  // "HKLM\" still passes the key check as the root, so the command gets as far as the value lookup
  // and fails there as not found, not as an invalid key name.
  EXPECT_EQ(Run({"query", "HKLM\\", "/v", "none"}).Err, kNotFound)
      << "a backslash after the root still names the root for reading";
}

// What reg add stores from /t and /d, seen through query as on Windows.
TEST_F(Reg, AddTakesDataAsWindowsDoes) {
  // Worked cases: "042" is decimal 42, so 0x2a, since a leading zero does not mean octal; "0123"
  // is 123, so 0x7b; "-18446744073709551615" as a REG_QWORD is 2^64 minus that, which is 1;
  // REG_NONE "ab" stores 61 00 62 00 00 00; REG_BINARY "abc" becomes the bytes 0A BC.
  const struct {
    // Every case ends with /f, appended in the loop, so it overwrites the value of the case before
    // it.
    std::vector<std::string> options;  // after "add HKLM\K"
    // The first word of the line is the value's name, used to pick the query.
    std::string line;                  // the value's query line
  } cases[] = {
      // Numbers are decimal unless they start with 0x
      {{"/v", "ExpandTo", "/t", "REG_DWORD", "/d", "042"}, "ExpandTo    REG_DWORD    0x2a"},
      {{"/v", "n", "/t", "REG_DWORD", "/d", "0123"}, "n    REG_DWORD    0x7b"},
      {{"/v", "n", "/t", "REG_DWORD", "/d", "0X1F"}, "n    REG_DWORD    0x1f"},
      {{"/v", "n", "/t", "REG_DWORD", "/d", "4294967295"}, "n    REG_DWORD    0xffffffff"},
      {{"/v", "n", "/t", "reg_dword_little_endian", "/d", "5"}, "n    REG_DWORD    0x5"},
      {{"/v", "n", "/t", "REG_DWORD_BIG_ENDIAN", "/d", "1"}, "n    REG_DWORD_BIG_ENDIAN    0x1"},
      {{"/v", "n", "/t", "REG_QWORD", "/d", "0x100000000"}, "n    REG_QWORD    0x100000000"},
      {{"/v", "n", "/t", "REG_QWORD", "/d", "18446744073709551615"},
       "n    REG_QWORD    0xffffffffffffffff"},
      // A REG_QWORD, unlike a REG_DWORD, takes no number as 0 and a minus sign
      {{"/v", "n", "/t", "REG_QWORD"}, "n    REG_QWORD    0x0"},
      {{"/v", "n", "/t", "REG_QWORD", "/d", ""}, "n    REG_QWORD    0x0"},
      {{"/v", "n", "/t", "REG_QWORD", "/d", "-1"}, "n    REG_QWORD    0xffffffffffffffff"},
      {{"/v", "n", "/t", "REG_QWORD", "/d", "-18446744073709551615"}, "n    REG_QWORD    0x1"},
      // REG_NONE holds the text as UTF-16 with its zero
      {{"/v", "n", "/t", "REG_NONE", "/d", "ab"}, "n    REG_NONE    610062000000"},
      // An odd first hex digit is a byte of its own
      {{"/v", "n", "/t", "REG_BINARY", "/d", "abc"}, "n    REG_BINARY    0ABC"},
      {{"/v", "n", "/t", "REG_BINARY"}, "n    REG_BINARY    "},
      // Texts of a REG_MULTI_SZ: "\0" between them, or the /s character
      {{"/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}, "n    REG_MULTI_SZ    a\\0b"},
      {{"/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0b\\0"}, "n    REG_MULTI_SZ    a\\0b"},
      {{"/v", "n", "/t", "REG_MULTI_SZ", "/s", ",", "/d", "a,b\\0c"},
       "n    REG_MULTI_SZ    a\\0b\\0c"},
      {{"/v", "n", "/t", "REG_MULTI_SZ"}, "n    REG_MULTI_SZ    "},
      {{"/v", "n", "/t", "REG_MULTI_SZ", "/d", "\\0"}, "n    REG_MULTI_SZ    "},
      {{"/v", "n", "/d", "%Temp%", "/t", "REG_EXPAND_SZ"}, "n    REG_EXPAND_SZ    %Temp%"},
      // Without /v the default value: empty text, or the type given
      {{}, "(Default)    REG_SZ    "},
      {{"/t", "REG_DWORD", "/d", "7"}, "(Default)    REG_DWORD    0x7"},
      {{"/ve", "/d", "x"}, "(Default)    REG_SZ    x"},
      {{"/ve", "/t", "REG_QWORD"}, "(Default)    REG_QWORD    0x0"},
  };
  // All cases write to HKLM\K; each one is queried right after its add, before the next case
  // replaces the value.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"add", "HKLM\\K"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("/f");
    ExpectSuccess(args);
    // For "(Default)    REG_SZ    " this gives "(Default)", which selects the /ve query.
    const std::string name = c.line.substr(0, c.line.find(' '));
    const TResult result = name == "(Default)" ? Run({"query", "HKLM\\K", "/ve"})
                                               : Run({"query", "HKLM\\K", "/v", name});
    EXPECT_EQ(result.Out, "\nHKEY_LOCAL_MACHINE\\K\n    " + c.line + "\n\n") << c.line;
  }
  // What Windows stores where query shows no difference.
  const struct {
    // These cases check the stored bytes directly. 0x01020304 as REG_DWORD_BIG_ENDIAN is stored as
    // 04 03 02 01, the same as a REG_DWORD. In a REG_MULTI_SZ a lone separator gives two zero
    // bytes (the empty text's end and the list's end), "a#" gives a then two zeros, and no /d
    // gives a single zero.
    std::vector<std::string> options;  // after "add HKLM\K /v s"
    std::string data;
  } stored[] = {
      // REG_DWORD_BIG_ENDIAN least significant byte first, as REG_DWORD
      {{"/t", "REG_DWORD_BIG_ENDIAN", "/d", "0x01020304"}, "\x04\x03\x02\x01"},
      // A separator alone is one empty text; no data is no text
      {{"/t", "REG_MULTI_SZ", "/d", "\\0"}, std::string(2, '\0')},
      {{"/t", "REG_MULTI_SZ", "/s", "#", "/d", "#"}, std::string(2, '\0')},
      {{"/t", "REG_MULTI_SZ", "/s", "#", "/d", "a#"}, std::string("a\0\0", 3)},
      {{"/t", "REG_MULTI_SZ"}, std::string(1, '\0')},
  };
  // The hive is loaded again after each add, since every case overwrites the same value "s".
  // ASSERT_NE ends the test if the value is missing, and the last option labels the case.
  for (const auto& c : stored) {
    std::vector<std::string> args = {"add", "HKLM\\K", "/v", "s"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("/f");
    ExpectSuccess(args);
    const win::THive hive = win::LoadHive(win::HivePath());
    const win::THiveValue* value = hive.FindValue("K", "s");
    ASSERT_NE(value, nullptr) << c.options.back();
    EXPECT_EQ(value->Data, c.data) << c.options.back();
  }
}

TEST_F(Reg, ErrorsAreOneLineAndExitOne) {
  // This value must survive every failing command below; the check after the loop reads it back.
  ExpectSuccess({"add", "HKLM\\K", "/v", "v", "/d", "1", "/f"});
  // The message reg gives for any number it cannot take, for both REG_DWORD and REG_QWORD.
  const std::string numeric = "ERROR: Invalid syntax. Specify valid numeric value for '/d'.\n";
  // Traces: "/?" after a key is not a help switch, because help is only checked when it is the
  // second of two arguments; it becomes a second positional argument, a syntax error. "/v" with
  // nothing after it fails because the option needs a value. "-0x1" fails because a minus sign is
  // taken only before decimal digits. In the export case /y is not the last argument, so it is
  // refused. "delete HKLM" without /v, /ve or /va would delete the root, which reg refuses with
  // "Access is denied".
  struct {
    std::vector<std::string> args;
    std::string message;
  } const cases[] = {
      {{"query", "HKLM\\Missing"}, kNotFound},
      {{"query", "HKLM\\K", "/v", "missing"}, kNotFound},
      {{"delete", "HKLM\\Missing", "/f"}, kNotFound},
      {{"delete", "HKLM\\K", "/v", "missing", "/f"}, kNotFound},
      {{"query", "HKCU\\K"}, "ERROR: Invalid key name.\n" + kUsageQuery},
      {{"query", "HKLMX"}, "ERROR: Invalid key name.\n" + kUsageQuery},
      {{"add", "HKLM\\", "/v", "X", "/f"}, "ERROR: Invalid key name.\n" + kUsageAdd},
      // One trailing backslash is taken, two are not
      {{"add", "HKLM\\K\\New\\\\", "/f"}, "ERROR: Invalid key name.\n" + kUsageAdd},
      {{"query", "HKLM\\K\\\\"}, "ERROR: Invalid key name.\n" + kUsageQuery},
      {{"query", "HKLM\\\\"}, "ERROR: Invalid key name.\n" + kUsageQuery},
      {{"query"}, "ERROR: Invalid syntax.\n" + kUsageQuery},
      {{}, "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n"},
      {{"frobnicate", "HKLM\\K"}, "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n"},
      {{"query", "HKLM\\K", "/x"}, "ERROR: Invalid syntax.\n" + kUsageQuery},
      {{"query", "HKLM\\K", "/v"}, "ERROR: Invalid syntax.\n" + kUsageQuery},
      {{"query", "HKLM\\K", "/?"}, "ERROR: Invalid syntax.\n" + kUsageQuery},
      {{"add", "HKLM\\K", "/v", "a", "/v", "b", "/f"}, "ERROR: Invalid syntax.\n" + kUsageAdd},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_LINK", "/d", "1", "/f"},
       "ERROR: Invalid type \"REG_LINK\".\n"},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_QWORD", "/d", "-0x1", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_QWORD", "/d", "-", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/d", "", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/d", "12x", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/d", "-1", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/d", "0x", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/d", "$10", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296", "/f"}, numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_QWORD", "/d", "18446744073709551616", "/f"},
       numeric},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_BINARY", "/d", "abg", "/f"},
       "ERROR: Invalid syntax. Specify valid hexadecimal value for '/d'.\n"},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b", "/f"},
       "ERROR: Invalid syntax. Specify valid REG_MULTI_SZ data, without empty strings.\n"},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "\\0a", "/f"},
       "ERROR: Invalid syntax. Specify valid REG_MULTI_SZ data, without empty strings.\n"},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "\\0\\0", "/f"},
       "ERROR: Invalid syntax. Specify valid REG_MULTI_SZ data, without empty strings.\n"},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "##", "/f"},
       "ERROR: Invalid syntax. Specify valid REG_MULTI_SZ data, without empty strings.\n"},
      {{"add", "HKLM\\K", "/v", "n", "/t", "REG_MULTI_SZ", "/s", "ab", "/d", "a", "/f"},
       "ERROR: Invalid syntax.\n" + kUsageAdd},
      {{"add", "HKLM\\K", "/v", "n", "/s", ",", "/d", "a", "/f"},
       "ERROR: Invalid syntax.\n" + kUsageAdd},
      {{"export", "HKLM\\K", "/y", (FScratch.path() / "x.reg").string()},
       "ERROR: Invalid syntax.\nType \"REG EXPORT /?\" for usage.\n"},
      {{"import", "/nonexistent/file.reg"},
       "ERROR: Error opening the file. There may be a disk or file system error.\n"},
      {{"delete", "HKLM", "/f"}, "ERROR: Access is denied.\n"},
      // The hive file cannot hold a line feed in a name, nor an empty key name.
      {{"add", "HKLM\\K\\a\nb", "/f"}, "ERROR: Invalid key name.\n" + kUsageAdd},
      {{"add", "HKLM\\K\\\\b", "/f"}, "ERROR: Invalid key name.\n" + kUsageAdd},
      {{"add", "HKLM\\K", "/v", "a\nb", "/d", "1", "/f"}, "ERROR: Invalid syntax.\n" + kUsageAdd},
  };
  // shown names the operation and key for a failure message, or "(none)" when there are no
  // arguments at all.
  for (const auto& row : cases) {
    const TResult result = Run(row.args);
    const std::string shown =
        row.args.empty() ? "(none)" : row.args[0] + " " + (row.args.size() > 1 ? row.args[1] : "");
    EXPECT_EQ(result.ExitCode, 1) << shown;
    EXPECT_EQ(result.Err, row.message) << shown;
  }
  // The value added at the start still reads 1, so none of the failed commands above wrote to the
  // hive.
  EXPECT_EQ(Run({"query", "HKLM\\K", "/v", "v"}).Out,
            "\nHKEY_LOCAL_MACHINE\\K\n    v    REG_SZ    1\n\n")
      << "failed commands change nothing";
  // The refused export did not create its file.
  EXPECT_FALSE(std::filesystem::exists(FScratch.path() / "x.reg"));
}

// /?, /h and -H give the usage and exit code 0, for reg and each operation.
TEST_F(Reg, HelpSwitches) {
  // Only the first line of the help is compared; help switches take either letter case, as -H and
  // /H show.
  const struct {
    std::vector<std::string> args;
    const char* firstLine;
  } cases[] = {
      {{"/?"}, "REG Operation [Parameter List]"},
      {{"-H"}, "REG Operation [Parameter List]"},
      {{"query", "/?"}, "REG QUERY KeyName [/v ValueName | /ve] [/s]"},
      {{"ADD", "/h"},
       "REG ADD KeyName [/v ValueName | /ve] [/t Type] [/s Separator] [/d Data] [/f]"},
      {{"delete", "-?"}, "REG DELETE KeyName [/v ValueName | /ve | /va] [/f]"},
      {{"import", "/H"}, "REG IMPORT FileName"},
      {{"export", "-h"}, "REG EXPORT KeyName FileName [/y]"},
  };
  for (const auto& c : cases) {
    const TResult result = Run(c.args);
    EXPECT_EQ(result.ExitCode, 0) << c.args[0];
    EXPECT_EQ(result.Out.substr(0, result.Out.find('\n')), c.firstLine) << c.args[0];
    // Help goes to stdout only, with nothing on stderr.
    EXPECT_EQ(result.Err, "");
  }
}

TEST_F(Reg, OverwriteAndDeleteAskUnlessForced) {
  ExpectSuccess({"add", "HKLM\\K\\Sub", "/v", "v", "/d", "old", "/f"});
  // The answer "no" starts with neither y nor Y, so reg cancels. The prompt ends without a line
  // feed, so it is all of stdout.
  TResult result = Run({"add", "HKLM\\K\\Sub", "/v", "v", "/d", "new"}, "no\n");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out, "Value v exists, overwrite (Yes/No)? ");
  EXPECT_EQ(result.Err, "ERROR: The operation was canceled by the user.\n");
  // Only the first letter of the answer counts, so "yes" confirms.
  result = Run({"add", "HKLM\\K\\Sub", "/v", "v", "/d", "new"}, "yes\n");
  EXPECT_EQ(result.ExitCode, 0) << result.Err;

  // With empty input reg reads no answer and cancels, just as for "no".
  EXPECT_EQ(Run({"delete", "HKLM\\K"}, "").ExitCode, 1) << "no answer is no";
  // The key is typed in lower case and still found; the prompt names it as typed.
  result = Run({"delete", "HKLM\\k"}, "y\n");
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // The success line follows the prompt on the same line, because the answer came from the input
  // file and was not echoed.
  EXPECT_EQ(result.Out,
            "Permanently delete the registry key HKEY_LOCAL_MACHINE\\k (Yes/No)? The operation "
            "completed successfully.\n");
  // Deleting the key removed its subkey Sub as well.
  EXPECT_EQ(Run({"query", "HKLM\\K\\Sub"}).ExitCode, 1);
}

TEST_F(Reg, DeleteValues) {
  // The last step deletes value "a" as "/V A /F", so value names and options match without regard
  // to letter case.
  Setup({
      {"add", "HKLM\\K", "/v", "a", "/d", "1", "/f"},
      {"add", "HKLM\\K", "/v", "b", "/d", "2", "/f"},
      {"add", "HKLM\\K", "/v", "c", "/d", "3", "/f"},
      {"add", "HKLM\\K\\Sub", "/v", "s", "/d", "4", "/f"},
      {"delete", "HKLM\\K", "/V", "A", "/F"},
  });
  EXPECT_EQ(Run({"query", "HKLM\\K", "/v", "a"}).ExitCode, 1);
  EXPECT_EQ(Run({"query", "HKLM\\K", "/v", "b"}).ExitCode, 0);
  // /va removes a, b and c; the key and its subkey stay.
  ExpectSuccess({"delete", "HKLM\\K", "/va", "/f"});
  // With no values left, K's own name is not printed, only its subkey.
  EXPECT_EQ(Run({"query", "HKLM\\K"}).Out, "\nHKEY_LOCAL_MACHINE\\K\\Sub\n");
  EXPECT_EQ(Run({"query", "HKLM\\K\\Sub", "/v", "s"}).ExitCode, 0) << "subkeys keep their values";
}

TEST_F(Reg, HiveStaysAFileThatImportReadsBack) {
  // Quotes and backslashes in the data must survive the hive file and come back unchanged through
  // import.
  ExpectSuccess({"add", "HKLM\\SOFTWARE\\Zerurud\\Printer", "/v", "Chain", "/d",
                 "C:\\Program Files\\\"DAVURI\".exe", "/f"});
  ExpectSuccess({"add", "HKLM\\SOFTWARE\\Zerurud\\Printer", "/v", "ExpandTo", "/t", "REG_DWORD",
                 "/d", "70", "/f"});
  // The hive file is itself a registry script, which is why the import below can read it.
  const std::string hive = ReadFile(win::HivePath());
  ASSERT_TRUE(hive.starts_with("Windows Registry Editor Version 5.00\r\n")) << hive;

  // From here reg works on the fresh prefix, and FPrefix's hive file is imported into it.
  testing_support::TempPrefix fresh;
  ExpectSuccess({"import", (FPrefix.root() / "system.reg").string()});
  win::TRegistry registry(win::KEY_READ);
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Zerurud\\Printer", false));
  EXPECT_EQ(registry.ReadString("Chain"), "C:\\Program Files\\\"DAVURI\".exe");
  // The REG_DWORD given as decimal 70 reads back as the integer 70.
  EXPECT_EQ(registry.ReadInteger("ExpandTo"), 70);
}

// reg export writes what Windows writes: UTF-16 LE with its mark, keys depth
// first by name, each with its values in order and a blank line.
TEST_F(Reg, ExportWritesWindowsFormAndImportsIntoAFreshPrefixUnchanged) {
  // The hive file is written by hand: Printer\zz comes before Printer, Deep exists only as the
  // parent of Deeper, Blob continues on a second line, and two keys outside the exported subtree
  // carry values.
  WriteFile(win::HivePath(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud]\r\n"
            "\"Top\"=\"t\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer\\zz]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer]\r\n"
            "\"FilePath\"=\"C:\\\\Capture\\\\\"\r\n"
            "\"Chain\"=hex(2):25,00,41,00,25,00,00,00\r\n"
            "\"ExpandTo\"=dword:00000046\r\n"
            "\"Blob\"=hex:00,01,\\\r\n  02\r\n"
            "\"List\"=hex(7):61,00,00,00,00,00\r\n"
            "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer\\Deep\\Deeper]\r\n"
            "@=\"d\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Elsewhere]\r\n"
            "\"x\"=\"not exported\"\r\n");
  const auto file = FScratch.path() / "printer.reg";
  // The key is typed in lower case, but the script names keys as stored, unlike query, which
  // echoes the typed spelling. Deep gets its own line before Deeper, values keep their stored
  // order, and Blob's bytes are rejoined on one line.
  ExpectSuccess({"export", "HKLM\\software\\zerurud\\printer", file.string()});
  EXPECT_EQ(ReadFile(file),
            Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer]\r\n"
                  "\"FilePath\"=\"C:\\\\Capture\\\\\"\r\n"
                  "\"Chain\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                  "\"ExpandTo\"=dword:00000046\r\n"
                  "\"Blob\"=hex:00,01,02\r\n"
                  "\"List\"=hex(7):61,00,00,00,00,00\r\n"
                  "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer\\Deep]\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer\\Deep\\Deeper]\r\n"
                  "@=\"d\"\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer\\zz]\r\n\r\n"));
  // The file exists now and the answer is n, so the export is cancelled.
  const TResult again = Run({"export", "HKLM\\software\\zerurud\\printer", file.string()}, "n\n");
  EXPECT_EQ(again.ExitCode, 1) << "an existing file is kept unless confirmed";
  // /y comes after the key and the file, the only place reg takes it.
  ExpectSuccess({"export", "HKLM\\software\\zerurud\\printer", file.string(), "/y"});

  // The /s listing is taken before the fresh prefix is created, and must come out the same after
  // the exported script is imported there.
  const std::vector<std::string> listing = {"query", "HKLM\\SOFTWARE\\Zerurud\\Printer", "/s"};
  const std::string original = Run(listing).Out;
  testing_support::TempPrefix fresh;
  ExpectSuccess({"import", file.string()});
  EXPECT_EQ(Run(listing).Out, original);
  // The REG_QWORD bytes 01 followed by seven zeros are little-endian, so query shows 0x1.
  EXPECT_NE(original.find("Q    REG_QWORD    0x1\n"), std::string::npos) << original;
  // Neither key outside the exported subtree reaches the fresh prefix.
  EXPECT_EQ(Run({"query", "HKLM\\SOFTWARE\\Elsewhere"}).ExitCode, 1);
  EXPECT_EQ(Run({"query", "HKLM\\SOFTWARE\\Zerurud", "/v", "Top"}).ExitCode, 1)
      << "only the subtree is exported";
}

// Windows breaks a hex list after the last byte that leaves its line within
// 80 columns, backslash included, and indents the next line two blanks.
TEST_F(Reg, ExportBreaksLongHexListsWhereWindowsDoes) {
  // Both names are 16 characters long, so each line starts with a 26-character prefix such as
  // "Multiple strings"=hex(7): with its quotes. 17 bytes of three characters each bring it to 77,
  // and the backslash makes 78. An 18th byte would make 81, so the break comes after 17. Line2's
  // and Line3's bytes go on the indented second line, and the final 00,00 ends the list.
  Setup({{"add", "HKLM\\K", "/v", "Multiple strings", "/t", "REG_MULTI_SZ", "/d",
          "Line1\\0Line2\\0Line3", "/f"},
         {"add", "HKLM\\K", "/v", "String expansion", "/t", "REG_EXPAND_SZ", "/d", "%HOME%\\%PATH%",
          "/f"}});
  const auto file = FScratch.path() / "long.reg";
  ExpectSuccess({"export", "HKLM\\K", file.string()});
  EXPECT_EQ(
      ReadFile(file),
      Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\K]\r\n"
            "\"Multiple strings\"=hex(7):4c,00,69,00,6e,00,65,00,31,00,00,00,4c,00,69,00,6e,\\\r\n"
            "  00,65,00,32,00,00,00,4c,00,69,00,6e,00,65,00,33,00,00,00,00,00\r\n"
            "\"String expansion\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,25,00,50,\\\r\n"
            "  00,41,00,54,00,48,00,25,00,00,00\r\n\r\n"));
}

// A file of an older tool: single-byte text under "REGEDIT4".
TEST_F(Reg, ImportsARegedit4FileWithADeletion) {
  // Setup creates a key the script deletes and a value it removes.
  Setup({{"add", "HKLM\\SOFTWARE\\Old", "/v", "x", "/d", "1", "/f"},
         {"add", "HKLM\\SOFTWARE\\Zerurud\\Printer", "/v", "Stale", "/d", "s", "/f"}});
  const auto file = FScratch.path() / "old.reg";
  // REGEDIT4 data is single-byte: hex(2):25,41,25,00 is "%A%" with its zero. "Stale"=- removes
  // that value, and a key line starting with a minus sign deletes the whole key.
  WriteFile(file,
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer]\r\n"
            "\"FilePath\"=\"C:\\\\Capture\"\r\n"
            "\"ExpandTo\"=dword:0000002a\r\n"
            "\"Chain\"=hex(2):25,41,25,00\r\n"
            "\"Stale\"=-\r\n\r\n"
            "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n");
  const TResult result = Run({"import", file.string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // Import writes nothing on stdout; its success line is on stderr.
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "The operation completed successfully.\n");
  // Stale is gone, and the values imported from the script are listed in the script's order.
  EXPECT_EQ(Run({"query", "HKLM\\SOFTWARE\\Zerurud\\Printer"}).Out,
            "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Zerurud\\Printer\n"
            "    FilePath    REG_SZ    C:\\Capture\n"
            "    ExpandTo    REG_DWORD    0x2a\n"
            "    Chain    REG_EXPAND_SZ    %A%\n\n");
  EXPECT_EQ(Run({"query", "HKLM\\SOFTWARE\\Old"}).ExitCode, 1);
}

// Windows imports the good values and passes over bad lines; here each one
// passed over is named on stderr, and the exit code is still 0.
TEST_F(Reg, ImportSkipsBadLinesAndNamesThem) {
  const auto file = FScratch.path() / "bad.reg";
  WriteFile(file, Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_LOCAL_MACHINE\\K]\r\n"
                        "\"v\"=\"changed\"\r\n"
                        "\"w\"=dword:xyz\r\n"
                        "\"b\"=hex:01,\\\r\n  0z\r\n"
                        "\"after\"=\"kept\"\r\n"));
  const TResult result = Run({"import", file.string()});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "WARNING: " + file.string() +
                            ", line 5: dword data must be 1 to 8 hex digits\n"
                            "WARNING: " +
                            file.string() +
                            ", line 6: bad hex byte \"0z\"\n"
                            "The operation completed successfully.\n");
  // The two bad values are left out, and the good values on either side of them are imported.
  EXPECT_EQ(Run({"query", "HKLM\\K"}).Out,
            "\nHKEY_LOCAL_MACHINE\\K\n    v    REG_SZ    changed\n    after    REG_SZ    kept\n\n");
}

// Windows takes any first line starting with "REGEDIT" for a header, imports
// nothing after one it does not know and still reports success.
TEST_F(Reg, ImportAfterAnUnknownRegeditHeaderSucceedsWithNothingImported) {
  const auto file = FScratch.path() / "future.reg";
  // A header starting with REGEDIT but not one reg knows: reg warns and imports nothing, yet exits
  // with 0.
  WriteFile(file, "REGEDIT5\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"1\"\r\n");
  const TResult result = Run({"import", file.string()});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Err, "WARNING: " + file.string() +
                            ", line 1: \"REGEDIT5\" is no header Windows imports from; nothing "
                            "is imported\nThe operation completed successfully.\n");
  // The key in the script was never created.
  EXPECT_EQ(Run({"query", "HKLM\\K"}).ExitCode, 1);
}

TEST_F(Reg, ImportOfAFileThatIsNoScriptChangesNothing) {
  ExpectSuccess({"add", "HKLM\\K", "/v", "v", "/d", "kept", "/f"});
  // The hive file is saved byte for byte to show that the failed import leaves it unchanged.
  const std::string before = ReadFile(win::HivePath());
  const auto file = FScratch.path() / "notes.txt";
  // Without a header line the file is refused as a whole, with exit code 1, unlike a script with
  // bad lines.
  WriteFile(file, "[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"changed\"\r\n");
  const TResult result = Run({"import", file.string()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Err,
            "ERROR: The specified file is not a registry script. You can only import registry "
            "files.\n");
  EXPECT_EQ(ReadFile(win::HivePath()), before);
}

}  // namespace
