// The league page reached as a caller reaches it.
#include "tests/support/league_screens.h"

namespace testing_support {

testing::AssertionResult ReachLeaguePage(Session& session, Terminal& caller,
                                         const std::string& league_name) {
  if (!session.TypeUntil(caller, "s\r", [](const Screen& s) {
        return Shows(s, "H A L L   O F   F A M E") && Shows(s, "Press (any key)");
      }))
    return testing::AssertionFailure() << "no board list:\n" << caller.screen().Text();
  if (!session.TypeUntil(caller, " ", [&league_name](const Screen& s) {
        return Shows(s, "League: " + league_name) && Shows(s, "Press (any key)");
      }))
    return testing::AssertionFailure() << "no league page:\n" << caller.screen().Text();
  return testing::AssertionSuccess();
}

std::string RowWithBoth(const Screen& screen, const std::string& one, const std::string& other) {
  for (int row = 1; row <= 25; ++row) {
    const std::string text = screen.Row(row);
    if (text.find(one) != std::string::npos && text.find(other) != std::string::npos) return text;
  }
  return {};
}

}  // namespace testing_support
