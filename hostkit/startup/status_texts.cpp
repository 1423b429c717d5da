// Preparing the status-bar texts at start-up; the time check writes the minutes into them.
#include "hostkit/startup/status_texts.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

// Overwrites text from position at (0-based) with what fits of part; the length stays.
void Overwrite(std::string& text, size_t at, std::string_view part) {
  if (at >= text.size()) return;
  const size_t count = std::min(part.size(), text.size() - at);
  text.replace(at, count, part.substr(0, count));
}

}  // namespace

void PrepareStatusTexts(Call& call) {
  const std::string title = call.identity.title + " " + call.identity.version;
  const auto name_length = static_cast<int64_t>(call.caller.user_name.size());
  Overwrite(call.time_rules.status_text.narrow, 0, call.caller.user_name);
  Overwrite(call.time_rules.status_text.wide, 0, call.caller.user_name);
  // The title sits about midway between the name and the end of the bar.
  const int64_t half = util::RoundHalfEven(
      (static_cast<double>(title.size() + call.caller.user_name.size()) + 2.49) / 2);
  const int64_t column = name_length + 40 - half;
  Overwrite(call.time_rules.status_text.wide, static_cast<size_t>(column < 1 ? 0 : column - 1),
            title);
}

}  // namespace hostkit
