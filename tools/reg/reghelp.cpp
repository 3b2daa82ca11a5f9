/*
 * Builds the usage texts the reg command prints for a help switch: one fixed block per operation,
 * chosen by exact comparison with the operation's name, and a general overview for anything else.
 * The four operations that take a key share one block describing the key argument, placed right
 * after their syntax line and the blank line that follows it.
 */
#include "tools/reg/reghelp.h"

namespace regtool {

namespace {

// Only the HKEY_LOCAL_MACHINE root is accepted, so the key description reads the same for every
// operation that names a key.
constexpr const char* kKeyLine =
    "  KeyName  HKLM\\SubKey or HKEY_LOCAL_MACHINE\\SubKey; this prefix keeps only\n"
    "           HKEY_LOCAL_MACHINE.\n";

}  // namespace

// Names are compared exactly, so the caller must pass them in upper case; Run does so, and passes
// an empty string when it wants the overview.
std::string HelpText(const std::string& operation) {
  if (operation == "QUERY") {
    // The first literal is wrapped in std::string because adding a literal to the kKeyLine pointer
    // would not compile; the literals after kKeyLine join by adjacency into one.
    return std::string("REG QUERY KeyName [/v ValueName | /ve] [/s]\n\n") + kKeyLine +
           "  /v       Queries the value ValueName.\n"
           "  /ve      Queries the default value.\n"
           "  /s       Queries all subkeys and values, or with /v searches them for the\n"
           "           value.\n";
  }
  if (operation == "ADD") {
    return std::string(
               "REG ADD KeyName [/v ValueName | /ve] [/t Type] [/s Separator] [/d Data] "
               "[/f]\n\n") +
           kKeyLine +
           "  /v       The value to add; without /v or /ve, the default value.\n"
           "  /ve      The default value.\n"
           "  /t       REG_SZ (the default), REG_MULTI_SZ, REG_EXPAND_SZ, REG_DWORD,\n"
           "           REG_QWORD, REG_BINARY, REG_NONE, REG_DWORD_BIG_ENDIAN or\n"
           "           REG_DWORD_LITTLE_ENDIAN.\n"
           "  /s       The one character that separates the texts of REG_MULTI_SZ data;\n"
           "           \"\\0\" without it.\n"
           "  /d       The data; numbers are decimal, or hexadecimal after 0x.\n"
           "  /f       Overwrites an existing value without asking.\n";
  }
  if (operation == "DELETE") {
    return std::string("REG DELETE KeyName [/v ValueName | /ve | /va] [/f]\n\n") + kKeyLine +
           "  /v       The value to delete.\n"
           "  /ve      The default value.\n"
           "  /va      All values of the key; its subkeys stay.\n"
           "  /f       Deletes without asking.\n"
           "Without /v, /ve or /va the key is deleted with all its subkeys.\n";
  }
  if (operation == "IMPORT") {
    return "REG IMPORT FileName\n\n"
           "  FileName  A registry script (\"Windows Registry Editor Version 5.00\" in\n"
           "            UTF-16 or single-byte text, or \"REGEDIT4\"). Lines that cannot be\n"
           "            imported are skipped, each named in a warning.\n";
  }
  if (operation == "EXPORT") {
    return std::string("REG EXPORT KeyName FileName [/y]\n\n") + kKeyLine +
           "  FileName  The script to write, in UTF-16 with a byte-order mark.\n"
           "  /y        Overwrites an existing file without asking.\n";
  }
  // Any other name, including the empty one, gets this overview.
  return "REG Operation [Parameter List]\n\n"
         "  Operation  QUERY | ADD | DELETE | IMPORT | EXPORT\n\n"
         "Exit codes: 0 success, 1 failure.\n"
         "For help on an operation type REG Operation /?, for example REG QUERY /?.\n";
}

}  // namespace regtool
