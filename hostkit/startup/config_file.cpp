// Reading the configuration file that the command line names.
#include "hostkit/startup/config_file.h"

#include <string>

#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/input/file_checks.h"

namespace hostkit {
namespace {

constexpr int32_t kLocConfigOpen = 60930;
constexpr int32_t kLocConfigRead = 60931;

}  // namespace

void ReadConfigFile(std::string_view path, Call& call) {
  const std::string text =
      ReadRequiredFile(path, platform::DoorFileKind::kConfiguration, kLocConfigOpen);
  std::string_view rest(text);
  std::string lines[3];
  for (std::string& line : lines) {
    if (rest.empty())
      throw DoorFailure{kErrPastEndOfFile, kLocConfigRead,
                        FileDetail(path, "has fewer than 3 lines")};
    const size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // Sysops write the file on DOS and on Linux alike: CR LF or LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  call.settings.drop_file_path = lines[0];
  call.caller.board_name = lines[1];
  call.caller.sysop_name = lines[2];
}

}  // namespace hostkit
