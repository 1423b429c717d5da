// The local cursor model must agree with a real terminal on where the cursor ends up.
#include "hostkit/platform/cursor_model.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen.h"

namespace {

struct Case {
  const char* name;
  std::string bytes;
};

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class CursorModelAgrees : public ::testing::TestWithParam<Case> {};

TEST_P(CursorModelAgrees, WithTerminal) {
  hostkit::platform::CursorModel model(25, 80);
  testing_support::Screen screen(25, 80);
  model.Feed(GetParam().bytes);
  screen.Feed(GetParam().bytes);
  EXPECT_EQ(model.Row(), screen.CursorRow());
  EXPECT_EQ(model.Column(), screen.CursorColumn());
}

INSTANTIATE_TEST_SUITE_P(Sequences, CursorModelAgrees,
                         ::testing::Values(Case{"text", "Hello"}, Case{"crlf", "ab\r\ncd\r\n"},
                                           Case{"position", "\x1b[10;20Hxy"},
                                           Case{"full_row", std::string(80, 'x')},
                                           Case{"wrap", std::string(81, 'x')},
                                           Case{"region_scroll", "\x1b[1;24r\x1b[24;1H\r\n\r\nz"},
                                           Case{"moves", "\x1b[5;5H\x1b[2A\x1b[3C\x1b[1D\x1b[2B"},
                                           Case{"backspace", "abc\b\b"},
                                           Case{"save_restore",
                                                "\x1b[3;3H\x1b"
                                                "7\x1b[9;9H\x1b"
                                                "8"},
                                           Case{"sgr_ignored", "\x1b[1;33;44mab"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
