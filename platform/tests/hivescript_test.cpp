// Registry scripts read as Windows' reg import reads them. Each case says
// what Windows leaves in the registry.
#include "platform/hivescript.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expect_raises.h"

namespace {

using testing_support::ExpectRaises;
using win::THive;
using win::THiveScript;
using win::THiveValue;

const std::string k5 = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string k4 = "REGEDIT4\r\n\r\n";

std::string Dword(std::uint32_t n) {
  std::string data;
  for (int i = 0; i < 4; ++i) data += static_cast<char>(n >> (8 * i) & 0xFF);
  return data;
}

// What the hive holds after the script is applied to `start`.
THive Imported(const std::string& script, const std::string& start, THiveScript* parsed = nullptr) {
  THive hive = THive::Parse(start, "start");
  const THiveScript result = win::ParseHiveScript(script, "in.reg");
  win::ApplyHiveScript(result, hive);
  if (parsed != nullptr) *parsed = result;
  return hive;
}

struct TExpected {
  const char* key;
  const char* name;
  win::DWORD type;
  std::string data;
};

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
      // REGEDIT4: the same texts in single bytes; HKLM is a root name too
      {k4 + "[HKLM\\K]\r\n"
            "\"e\"=hex(2):25,41,25,00\r\n"
            "\"m\"=hex(7):61,00,62,00,00\r\n",
       {{"K", "e", win::REG_EXPAND_SZ, std::string("%A%\0", 4)},
        {"K", "m", win::REG_MULTI_SZ, std::string("a\0b\0\0", 5)}}},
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
    EXPECT_TRUE(parsed.Warnings.empty()) << c.script << parsed.Warnings.front();
    for (const TExpected& e : c.values) {
      const THiveValue* value = hive.FindValue(e.key, e.name);
      ASSERT_NE(value, nullptr) << c.script << e.name;
      EXPECT_EQ(value->Type, e.type) << e.name;
      EXPECT_EQ(value->Data, e.data) << e.name;
    }
  }
}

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
  EXPECT_FALSE(hive.KeyExists("K\\Sub\\Deep"));
  EXPECT_NE(hive.FindValue("Other", "o"), nullptr);
}

// Windows imports every good value and passes over the bad ones; each one
// passed over is named here.
TEST(HiveScript, BadLinesAreSkippedOneByOneAndNamed) {
  THiveScript parsed;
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
                                  "\"rescued\"=\"r\"\r\n",              // 26
                              "", &parsed);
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
  };
  EXPECT_EQ(parsed.Warnings, expected);
  EXPECT_EQ(hive.Values("K").size(), 2u);
  EXPECT_NE(hive.FindValue("K", "good1"), nullptr);
  ASSERT_NE(hive.FindValue("K", "good2"), nullptr);
  EXPECT_EQ(hive.FindValue("K", "good2")->Data, "\x01\x02");
  EXPECT_FALSE(hive.KeyExists("a"));
  EXPECT_NE(hive.FindValue("K2", "rescued"), nullptr) << "the line that broke the list is read";
}

TEST(HiveScript, AFileWithoutAHeaderIsNoScript) {
  for (const std::string& bytes : {std::string(), std::string("[HKEY_LOCAL_MACHINE\\K]\r\n"),
                                   std::string("REGEDIT5\r\n"), std::string("\xFE\xFF\0W", 4)}) {
    ExpectRaises<win::Exception>([&] { win::ParseHiveScript(bytes, "x.reg"); },
                                 std::string(win::kNotARegistryScript));
  }
}

}  // namespace
