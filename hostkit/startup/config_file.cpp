// Reading the configuration file that the command line names.
#include "hostkit/startup/config_file.h"

#include <cerrno>
#include <fstream>
#include <string>

#include "hostkit/failure.h"
#include "hostkit/platform/dos_path.h"

namespace hostkit {
namespace {

constexpr int32_t kLocConfigOpen = 60930;
constexpr int32_t kLocConfigRead = 60931;

}  // namespace

void ReadConfigFile(std::string_view path, SharedRecord& shared) {
  errno = 0;
  std::ifstream file(platform::ResolveDosPath(path), std::ios::binary);
  if (!file) FailWithErrno(errno != 0 ? errno : ENOENT, kLocConfigOpen);
  std::string lines[3];
  for (std::string& line : lines) {
    if (!std::getline(file, line)) throw DoorFailure{kErrPastEndOfFile, kLocConfigRead};
    // Sysops write the file on DOS and on Linux alike: CR LF or LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  shared.DropFilePath = lines[0];
  shared.BoardName = lines[1];
  shared.SysopName = lines[2];
}

}  // namespace hostkit
