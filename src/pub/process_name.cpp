// The name rule of the process routines.
#include <string>

#include "pub/Unt_Pub.h"
#include "win/text.h"

namespace pub {

bool MatchesProcessName(const std::string& exeText, const std::string& name) {
  const std::string exe = win::UpperAscii(exeText);
  const std::string wanted = win::UpperAscii(name);
  const std::size_t separator = win::LastDelimiter(exe, "\\:");
  const std::string fileName = separator == std::string::npos ? exe : exe.substr(separator + 1);
  return fileName == wanted || exe == wanted;
}

}  // namespace pub
