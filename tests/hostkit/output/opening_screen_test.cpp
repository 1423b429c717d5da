// The title screen as a remote ANSI caller sees it: every line centred in its colour, the rows
// kept when a line of the game is empty, and the game's own texts.
#include <gtest/gtest.h>

#include <string>

#include "game/identity.h"
#include "hostkit/call.h"
#include "hostkit/output/opening_screen.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace {

using testing_support::Screen;

// The blanks that centre a text of this length on 80 columns.
std::string Centred(const std::string& text) {
  return std::string((80 - text.size() + 1) / 2, ' ') + text;
}

class OpeningScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    call.MakeRemote(1);
    auto& door = call.call();
    door.identity.title = "Twin Clues";
    door.identity.version = "v2.5";
    door.identity.author_credit = "Jo Quill";
    door.identity.copyright_years = "1990-";
    door.settings.prompt_line1 = "HOSTKIT for Linux";
    door.identity.opening_text[0] = "";
    door.identity.opening_text[1] = "second";
    door.identity.opening_text[2] = "third line";
    door.identity.opening_text[3] = "fourth";
  }

  // The screen after the opening screen was drawn.
  void Draw() {
    hostkit::ShowOpeningScreen();
    screen.Feed(call.line().sent());
  }

  testing_support::FakeCall call;
  Screen screen{25, 80};
};

TEST_F(OpeningScreen, LinesAreCentredInTheirRowsAndColours) {
  Draw();
  struct Row {
    int row;
    std::string text;
    int colour;
  };
  const Row rows[] = {
      {1, "T W I N   C L U E S", 15},
      {3, "Written by Jo Quill", 10},
      // The current year is the fake clock's: 03-14-1995.
      {4, "Copyright (C) 1990-1995", 10},
      {5, "All rights reserved.", 10},
      {8, "v2.5 (door interface: HOSTKIT for Linux)", 11},
      {10, "second", 11},
      {11, "third line", 11},
      {12, "fourth", 11},
      {15, "TWIN CLUES - LET THE GAME BEGIN!", 15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(screen.Row(r.row), Centred(r.text));
    const int first = static_cast<int>(Centred(r.text).size() - r.text.size()) + 1;
    EXPECT_EQ(screen.At(r.row, first).foreground, r.colour);
  }
  // The spaced title: 19 characters after 31 blanks.
  EXPECT_EQ(screen.Row(1).find('T'), 31u);
  for (int row : {2, 6, 7, 9, 13, 14, 16, 17}) EXPECT_EQ(screen.Row(row), "") << row;
  // Two empty lines close the screen; no key is awaited.
  EXPECT_EQ(screen.CursorRow(), 18);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(OpeningScreen, GameTextsFitTheScreenCentred) {
  twinclue::SetGameIdentity();
  call.call().settings.prompt_line1 = "HOSTKIT for Linux";
  Draw();
  // Every line of the game's identity is shown whole and centred.
  for (int row : {1, 3, 4, 5, 8, 9, 10, 11, 12, 15}) {
    SCOPED_TRACE(row);
    const std::string shown = screen.Row(row);
    const std::string text = shown.substr(shown.find_first_not_of(' '));
    EXPECT_EQ(shown, Centred(text));
    EXPECT_LT(text.size(), 79u);
  }
  EXPECT_NE(screen.Row(3).find(call.call().identity.author_credit), std::string::npos);
  EXPECT_FALSE(call.call().identity.author_credit.empty());
}

}  // namespace
