// The usage texts of the reg command, shown for /?, /h or -h.
#pragma once

#include <string>

namespace regtool {

// The text for `operation` ("QUERY", ...), or the overview for an empty or
// unknown one; each line ends with "\n".
std::string HelpText(const std::string& operation);

}  // namespace regtool
