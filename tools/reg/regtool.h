// The reg command: the administrator's way to read and change a prefix's
// hive, with the syntax, output layout and exit codes of the Windows command
// of that name.
//
//   reg query  KEY [/v NAME | /ve] [/s]
//   reg add    KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//   reg delete KEY [/v NAME | /ve | /va] [/f]
//   reg import FILE.reg
//   reg export KEY FILE.reg [/y]
//   reg [OPERATION] /?     (also /h, -h: the usage, exit code 0)
//
// KEY begins with HKLM or HKEY_LOCAL_MACHINE; options may be written in
// either letter case. FILE.reg is a host path: import reads the scripts
// Windows writes (hivescript.h), export writes one as Windows does, in
// UTF-16. Without /f (or /y) a change that would overwrite or delete
// something asks on `in` first.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace regtool {

// Runs one command; returns the exit code: 0 on success, 1 on error, with an
// "ERROR: ..." line on `err` (and, for a usage error, the line that points to
// the help). Lines an import skips are named in "WARNING: ..." lines; import
// writes its success line on `err` too, as Windows does.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace regtool
