// Registry scripts read as Windows' reg import reads them. Each case says
// what Windows leaves in the registry.
#include "platform/hivescript.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expect_raises.h"

namespace {

using testing_support::ExpectRaises;
using win::THive;
using win::THiveScript;
using win::THiveValue;

// Script headers followed by one blank line, for version 5.00 and REGEDIT4 scripts; tests put one
// in front of their lines because a file without a header raises instead of importing.
const std::string k5 = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string k4 = "REGEDIT4\r\n\r\n";

// The DWORD's bytes lowest first, as the hive stores them: 42 gives 2a 00 00 00.
std::string Dword(std::uint32_t n) {
  std::string data;
  for (int i = 0; i < 4; ++i) data += static_cast<char>(n >> (8 * i) & 0xFF);
  return data;
}

// What the hive holds after the script is applied to `start`.
THive Imported(const std::string& script, const std::string& start, THiveScript* parsed = nullptr) {
  // start is script text as well; tests give either a full script or an empty string.
  THive hive = THive::Parse(start, "start");
  // Parsing and applying are separate steps; the name passed here heads every warning the parse
  // records.
  const THiveScript result = win::ParseHiveScript(script, "in.reg");
  win::ApplyHiveScript(result, hive);
  // The parsed script is copied out after applying, so callers can inspect its Warnings.
  if (parsed != nullptr) *parsed = result;
  return hive;
}

// One value the hive must hold afterwards: the key path below HKEY_LOCAL_MACHINE, the value name
// (empty for the default value), the type and the raw data bytes.
struct TExpected {
  const char* key;
  const char* name;
  win::DWORD type;
  std::string data;
};

// Text data is stored in single bytes with one terminating zero whatever the script's encoding, so
// the UTF-16 bytes 25,00,41,00,25,00,00,00 come out as the four bytes %A% and zero.
TEST(HiveScript, ValuesAsWindowsImportsThem) {
  const struct {
    std::string script;
    std::vector<TExpected> values;
  } cases[] = {
      // Version 5.00: hex(2), hex(7) and hex(1) texts are UTF-16
      {k5 + "[HKEY_LOCAL_MACHINE\\K]\r\n"
            "\"s\"=\"C:\\\\Capture\\\\\"\r\n"
            "@=\"default\"\r\n"
            "\"d\"=dword:0000002a\r\n"
            "\"e\"=hex(2):25,00,41,00,25,00,00,00\r\n"
            "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
            "\"b\"=hex:00,ff,\\\r\n  10\r\n"
            "\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\"n\"=hex(0):\r\n",
       {{"K", "s", win::REG_SZ, std::string("C:\\Capture\\\0", 12)},
        {"K", "", win::REG_SZ, std::string("default\0", 8)},
        {"K", "d", win::REG_DWORD, Dword(42)},
        {"K", "e", win::REG_EXPAND_SZ, std::string("%A%\0", 4)},
        {"K", "m", win::REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"K", "b", win::REG_BINARY, std::string("\x00\xff\x10", 3)},
        {"K", "q", 11, std::string("\x01\0\0\0\0\0\0\0", 8)},
        {"K", "n", win::REG_NONE, ""}}},
      // REGEDIT4: the same texts in single bytes; roots in any letter case
      {k4 + "[hkey_Local_machine\\K]\r\n"
            "\"e\"=hex(2):25,41,25,00\r\n"
            "\"m\"=hex(7):61,00,62,00,00\r\n",
       {{"K", "e", win::REG_EXPAND_SZ, std::string("%A%\0", 4)},
        {"K", "m", win::REG_MULTI_SZ, std::string("a\0b\0\0", 5)}}},
      // Texts without their terminating zero get one; empty ones stay empty
      {k4 + "[HKEY_LOCAL_MACHINE\\K]\r\n"
            "\"e\"=hex(2):25,41,25\r\n"
            "\"m\"=hex(7):61,00,62,\r\n"
            "\"s\"=hex(1):\r\n"
            "\"n\"=hex(0):61,62\r\n",
       {{"K", "e", win::REG_EXPAND_SZ, std::string("%A%\0", 4)},
        {"K", "m", win::REG_MULTI_SZ, std::string("a\0b\0", 4)},
        {"K", "s", win::REG_SZ, ""},
        {"K", "n", win::REG_NONE, "ab"}}},
      {k5 + "[HKEY_LOCAL_MACHINE\\K]\r\n\"e\"=hex(2):25,00,41,00\r\n",
       {{"K", "e", win::REG_EXPAND_SZ, std::string("%A\0", 3)}}},
      // Only \\ and \" are escapes; \\0 is a backslash and a zero digit
      {k5 + "[HKEY_LOCAL_MACHINE\\K]\r\n\"w\\\\0\"=\"\\\\0\"\r\n\"\"=\"named default\"\r\n",
       {{"K", "w\\0", win::REG_SZ, std::string("\\0\0", 3)},
        {"K", "", win::REG_SZ, std::string("named default\0", 14)}}},
      // Comments after data and inside a continued list; blanks around '='
      {k5 + "[HKEY_LOCAL_MACHINE\\K] ; the key\r\n"
            "\"s\" = \"a;b\" ; not part of the text\r\n"
            "\"d\"=dword: 1 ; one\r\n"
            "\"b\"=hex:01,02,\\ ; first line\r\n"
            "; a comment line inside the list\r\n"
            "\r\n"
            "  03,04 ; last line\r\n",
       {{"K", "s", win::REG_SZ, std::string("a;b\0", 4)},
        {"K", "d", win::REG_DWORD, Dword(1)},
        {"K", "b", win::REG_BINARY, "\x01\x02\x03\x04"}}},
      // A name given twice keeps its last data; a trailing backslash on a key
      {k5 + "[HKEY_LOCAL_MACHINE\\K\\]\r\n\"v\"=\"1\"\r\n\"V\"=\"2\"\r\n",
       {{"K", "v", win::REG_SZ, std::string("2\0", 2)}}},
  };
  for (const auto& c : cases) {
    THiveScript parsed;
    const THive hive = Imported(c.script, "", &parsed);
    // The message holding Warnings.front() is only built when the expectation fails, so front() is
    // read only when a warning exists.
    EXPECT_TRUE(parsed.Warnings.empty()) << c.script << parsed.Warnings.front();
    for (const TExpected& e : c.values) {
      const THiveValue* value = hive.FindValue(e.key, e.name);
      // ASSERT ends the test before a null value would be dereferenced below.
      ASSERT_NE(value, nullptr) << c.script << e.name;
      EXPECT_EQ(value->Type, e.type) << e.name;
      EXPECT_EQ(value->Data, e.data) << e.name;
    }
  }
}

// A UTF-16 file starts with the FF FE mark and little-endian text; the six-byte check confirms
// Utf16Script produced that before importing, and a byte above 0x7F comes back as that same single
// byte.
TEST(HiveScript, Utf16FilesWithTheirMark) {
  const std::string script = win::Utf16Script(k5 +
                                              "[HKEY_LOCAL_MACHINE\\K]\r\n"
                                              "\"s\"=\"caf\xe9\"\r\n"
                                              "\"e\"=hex(2):25,00,41,00,25,00,00,00\r\n");
  ASSERT_TRUE(script.starts_with(std::string("\xFF\xFEW\0i\0", 6)));
  const THive hive = Imported(script, "");
  ASSERT_NE(hive.FindValue("K", "s"), nullptr);
  EXPECT_EQ(hive.FindValue("K", "s")->Data, std::string("caf\xe9\0", 5));
  EXPECT_EQ(hive.FindValue("K", "e")->Data, std::string("%A%\0", 4));
}

// Deleting a key removes its subkeys too, and deleting a value or key that is not there is silent:
// no warning and nothing else changed.
TEST(HiveScript, DeletionsOfKeysAndValues) {
  const std::string start = k5 +
                            "[HKEY_LOCAL_MACHINE\\K]\r\n\"keep\"=\"1\"\r\n\"drop\"=\"2\"\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\K\\Sub]\r\n\"s\"=\"3\"\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\K\\Sub\\Deep]\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Other]\r\n\"o\"=\"4\"\r\n";
  THiveScript parsed;
  const THive hive = Imported(k5 + "[HKEY_LOCAL_MACHINE\\K]\r\n"
                                   "\"drop\"=-\r\n"
                                   "\"missing\"=- ; nothing to delete\r\n"
                                   "[-HKEY_LOCAL_MACHINE\\K\\Sub]\r\n"
                                   "[-HKEY_LOCAL_MACHINE\\Missing]\r\n",
                              start, &parsed);
  EXPECT_TRUE(parsed.Warnings.empty());
  EXPECT_NE(hive.FindValue("K", "keep"), nullptr);
  EXPECT_EQ(hive.FindValue("K", "drop"), nullptr);
  EXPECT_FALSE(hive.KeyExists("K\\Sub"));
  // Deep is never named in the deleting script; it goes with its parent Sub.
  EXPECT_FALSE(hive.KeyExists("K\\Sub\\Deep"));
  EXPECT_NE(hive.FindValue("Other", "o"), nullptr);
}

// Windows imports every good value and passes over the bad ones; each one
// passed over is named here.
TEST(HiveScript, BadLinesAreSkippedOneByOneAndNamed) {
  THiveScript parsed;
  // Every kind of bad line sits between good ones; the trailing comments give each script line's
  // number as the warnings count them.
  const THive hive = Imported(k5 +                                      // lines 1-2
                                  "\"early\"=\"no key yet\"\r\n"        // 3
                                  "[HKEY_LOCAL_MACHINE\\K]\r\n"         // 4
                                  "\"good1\"=\"1\"\r\n"                 // 5
                                  "\"w\"=dword:xyz\r\n"                 // 6
                                  "\"big\"=dword:123456789\r\n"         // 7
                                  "\"t\"=\"open\r\n"                    // 8
                                  "\"after\"=\"x\" y\r\n"               // 9
                                  "\"b\"=hex:01,\\\r\n  0g,03\r\n"      // 10-11
                                  "\"u\"=hex(2):41,00,42\r\n"           // 12
                                  "\"z\"=str:\"x\"\r\n"                 // 13
                                  "garbage\r\n"                         // 14
                                  "\"good2\"=hex:01,\\\r\n  02\r\n"     // 15-16
                                  "[HKEY_CURRENT_USER\\K]\r\n"          // 17
                                  "\"cu\"=\"1\"\r\n"                    // 18
                                  "[HKEY_LOCAL_MACHINE\\a\\\\b]\r\n"    // 19
                                  "[HKEY_LOCAL_MACHINE\\K\r\n"          // 20
                                  "[-HKEY_LOCAL_MACHINE]\r\n"           // 21
                                  "[-HKEY_LOCAL_MACHINE\\K\\Gone]\r\n"  // 22
                                  "\"under a deletion\"=\"1\"\r\n"      // 23
                                  "[HKEY_LOCAL_MACHINE\\K2]\r\n"        // 24
                                  "\"broken\"=hex:01,\\\r\n"            // 25
                                  "\"taken\"=\"t\"\r\n"                 // 26
                                  "\"after\"=\"a\"\r\n"                 // 27
                                  "\"zero\"=\"a\\0\"\r\n"               // 28
                                  "\"a\\0\"=\"zero in the name\"\r\n"   // 29
                                  "[HKLM\\K3]\r\n"                      // 30
                                  "\"short\"=\"1\"\r\n",                // 31
                              "", &parsed);
  // The warnings come in script order; a hex list broken by a following value line yields two, one
  // for the list and one for the line taken as its end.
  const std::vector<std::string> expected = {
      "in.reg, line 3: a value before any key",
      "in.reg, line 6: dword data must be 1 to 8 hex digits",
      "in.reg, line 7: dword data must be 1 to 8 hex digits",
      "in.reg, line 8: the text has no closing quotation mark",
      "in.reg, line 9: unexpected text after the closing quotation mark",
      "in.reg, line 10: bad hex byte \"0g\"",
      "in.reg, line 12: UTF-16 text data must have an even number of bytes",
      "in.reg, line 13: unknown data; expected \"text\", dword:, hex:, hex(n): or -",
      "in.reg, line 14: not a key, a value or a comment",
      "in.reg, line 17: only HKEY_LOCAL_MACHINE is kept in this prefix",
      "in.reg, line 18: its key was not imported",
      "in.reg, line 19: empty key name in the path",
      "in.reg, line 20: the key has no closing ']'",
      "in.reg, line 21: HKEY_LOCAL_MACHINE itself cannot be deleted",
      "in.reg, line 23: it follows a key deletion",
      "in.reg, line 25: the hex list goes on with a line that holds no hex data",
      "in.reg, line 26: taken as the end of the hex list of line 25, as Windows takes it",
      "in.reg, line 28: the text holds \\0",
      "in.reg, line 29: the value name holds \\0",
      "in.reg, line 30: scripts name roots in full, not as \"HKLM\"",
      "in.reg, line 31: its key was not imported",
  };
  EXPECT_EQ(parsed.Warnings, expected);
  // Only good1 and good2 remain under K: each bad value line was dropped whole, including the
  // continued hex list whose second line held 0g.
  EXPECT_EQ(hive.Values("K").size(), 2u);
  EXPECT_NE(hive.FindValue("K", "good1"), nullptr);
  ASSERT_NE(hive.FindValue("K", "good2"), nullptr);
  EXPECT_EQ(hive.FindValue("K", "good2")->Data, "\x01\x02");
  // A key path with an empty component is refused entirely, so not even its first part is created.
  EXPECT_FALSE(hive.KeyExists("a"));
  // The broken list in K2 took the next value line with it, so only the value after that remains.
  EXPECT_EQ(hive.FindValue("K2", "taken"), nullptr) << "the line that broke the list goes with it";
  EXPECT_NE(hive.FindValue("K2", "after"), nullptr);
  EXPECT_EQ(hive.Values("K2").size(), 1u);
  // HKLM is refused as a root, so K3 never exists and its value is warned about instead of being
  // stored.
  EXPECT_FALSE(hive.KeyExists("K3"));
}

// How Windows reads hex lists over several lines, in REGEDIT4 scripts under
// [HKEY_LOCAL_MACHINE\K]; a value without data was not imported.
TEST(HiveScript, HexListsAsWindowsReadsThem) {
  // A backslash straight after a byte or inside one drops the value, as do an empty byte, a blank
  // before a comma and a three-digit byte; hex(n) types are hexadecimal up to ffffffff, so nine
  // digits or a 0x prefix drop the value.
  const struct {
    std::string lines;
    std::vector<std::pair<const char*, std::optional<std::string>>> values;
  } cases[] = {
      // A backslash goes on only where a byte could stand: after a comma,
      // or first
      {"\"v\"=hex:11,22,\\\r\n  33\r\n", {{"v", "\x11\x22\x33"}}},
      {"\"v\"=hex:\\\r\n  11,22\r\n", {{"v", "\x11\x22"}}},
      {"\"v\"=hex:11,22,  \\  ;comment\r\n  33\r\n", {{"v", "\x11\x22\x33"}}},
      {"\"v\"=hex:11,22\\\r\n  33\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11,2\\\r\n2,33\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11,22  \\  ;comment\r\n  33\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11,\\#comment\r\n  22\r\n", {{"v", std::nullopt}}},
      // Only a hex digit goes on with the list
      {"\"v\"=hex:11,\\\r\n  ,22\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11,\\\r\n\\\r\n  22\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11,,22\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11 ,22\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex:11,100\r\n", {{"v", std::nullopt}}},
      // A comment ends a line, and without a backslash the list
      {"\"v\"=hex:11,22,;comment\r\n  33\r\n", {{"v", "\x11\x22"}}},
      {"\"v\"=hex:11,22 #comment\r\n", {{"v", std::nullopt}}},
      // Blank and comment lines inside the list are passed over
      {"\"v\"=hex:11,\\\r\n\r\n \t\r\n; note\r\n  22\r\n", {{"v", "\x11\x22"}}},
      // The end of the file ends the list
      {"\"v\"=hex:11,\\", {{"v", "\x11"}}},
      // A line that does not go on with hex digits goes with the list
      {"\"a\"=hex:11,\\\r\n\"b\"=\"x\"\r\n\"c\"=\"y\"\r\n",
       {{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::string("y\0", 2)}}},
      {"\"a\"=hex:11,\\\r\n; note\r\n\r\n@=\"x\"\r\n\"c\"=\"y\"\r\n",
       {{"a", std::nullopt}, {"", std::nullopt}, {"c", std::string("y\0", 2)}}},
      {"\"a\"=hex:11,\\\r\n#comment\r\n\"b\"=\"x\"\r\n",
       {{"a", std::nullopt}, {"b", std::string("x\0", 2)}}},
      // but a line after a bad one is read on its own
      {"\"a\"=hex:11\\\r\n\"b\"=\"x\"\r\n", {{"a", std::nullopt}, {"b", std::string("x\0", 2)}}},
      {"\"a\"=hex:11,\\\r\n  2z,\\\r\n\"b\"=\"x\"\r\n",
       {{"a", std::nullopt}, {"b", std::string("x\0", 2)}}},
      // Types: hexadecimal, up to 32 bits, without 0x
      {"\"v\"=hex(ffffffff):01\r\n", {{"v", "\x01"}}},
      {"\"v\"=hex(100000000):01\r\n", {{"v", std::nullopt}}},
      {"\"v\"=hex(0x2):01\r\n", {{"v", std::nullopt}}},
  };
  for (const auto& c : cases) {
    THiveScript parsed;
    // Each case's lines follow a REGEDIT4 header and the key line [HKEY_LOCAL_MACHINE\K].
    const THive hive = Imported(k4 + "[HKEY_LOCAL_MACHINE\\K]\r\n" + c.lines, "", &parsed);
    for (const auto& [name, data] : c.values) {
      const THiveValue* value = hive.FindValue("K", name);
      // nullopt means the value must be absent; continue skips the data check for it.
      if (!data) {
        EXPECT_EQ(value, nullptr) << c.lines << " / " << name;
        continue;
      }
      ASSERT_NE(value, nullptr) << c.lines << " / " << name;
      EXPECT_EQ(value->Data, *data) << c.lines << " / " << name;
    }
    // Only cases whose first expected value was dropped are checked for a warning.
    if (!c.values.front().second) {
      EXPECT_FALSE(parsed.Warnings.empty()) << "each line passed over is named: " << c.lines;
    }
  }

  // A key line that breaks a list goes with it: its values land in the key before.
  const THive hive = Imported(k4 + "[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex:11,\\\r\n"
                                   "[HKEY_LOCAL_MACHINE\\K\\Sub]\r\n\"c\"=\"y\"\r\n",
                              "");
  EXPECT_FALSE(hive.KeyExists("K\\Sub"));
  EXPECT_NE(hive.FindValue("K", "c"), nullptr);
}

// Windows takes a first line starting with "REGEDIT" for a script header
// but imports only after "REGEDIT4" and the version 5.00 header, blanks
// before them aside.
TEST(HiveScript, HeadersAsWindowsReadsThem) {
  const struct {
    std::string header;
    bool imported;
  } cases[] = {
      {"REGEDIT4", true},
      {" \tREGEDIT4", true},
      {"  Windows Registry Editor Version 5.00", true},
      {"REGEDIT", false},
      {"REGEDIT5", false},
      {"REGEDIT 4", false},
      {"REGEDIT4 FOO", false},
      {"REGEDIT4FOO", false},
  };
  for (const auto& c : cases) {
    THiveScript parsed;
    const THive hive =
        Imported(c.header + "\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"1\"\r\n", "", &parsed);
    EXPECT_EQ(hive.FindValue("K", "v") != nullptr, c.imported) << c.header;
    // A rejected header gives exactly one warning, and nothing below it is imported or warned
    // about.
    EXPECT_EQ(parsed.Warnings.size(), c.imported ? 0u : 1u) << c.header;
  }
}

// These files are not taken as scripts at all: empty, starting with a key, lower-case regedit4, a
// header after a blank line, an unknown version text, text before REGEDIT4, and a big-endian
// UTF-16 mark.
TEST(HiveScript, AFileWithoutAHeaderIsNoScript) {
  for (const std::string& bytes :
       {std::string(), std::string("[HKEY_LOCAL_MACHINE\\K]\r\n"), std::string("regedit4\r\n"),
        std::string("\r\nREGEDIT4\r\n"), std::string("Windows Registry Editor Version 4.00\r\n"),
        std::string("AREGEDIT4\r\n"), std::string("\xFE\xFF\0W", 4)}) {
    // Each must raise win::Exception with the kNotARegistryScript message instead of producing
    // warnings.
    ExpectRaises<win::Exception>([&] { win::ParseHiveScript(bytes, "x.reg"); },
                                 std::string(win::kNotARegistryScript));
  }
}

}  // namespace
