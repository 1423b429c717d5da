// A door's league as a caller sees it: the league page that follows the board's list under S.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/support/door_process.h"

namespace testing_support {

// From the guess prompt: S, the board's list, a key, then the league page "League: NAME".
testing::AssertionResult ReachLeaguePage(Session& session, Terminal& caller,
                                         const std::string& league_name);

// The screen row that shows both texts, empty when none does.
std::string RowWithBoth(const Screen& screen, const std::string& one, const std::string& other);

}  // namespace testing_support
