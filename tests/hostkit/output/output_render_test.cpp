// What the caller and the sysop see of printed texts: colours, highlighting, centring, the
// cursor, rendered by a terminal emulator from the bytes each side received.
#include <gtest/gtest.h>

#include <string>

#include "hostkit/failure.h"
#include "hostkit/input/keys.h"
#include "hostkit/machine.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/output/output.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace {

using hostkit::CurrentCall;
using hostkit::PrintText;
using testing_support::Screen;

// A remote call whose two sides are rendered on their own screens.
class Sides : public ::testing::Test {
 protected:
  void SetUp() override { call.MakeRemote(1); }

  // Feeds everything sent since the last look into the two screens.
  void Look() {
    caller.Feed(call.line().sent());
    call.line().ClearSent();
    local.Feed(call.console().output());
    call.console().ClearOutput();
  }

  testing_support::FakeCall call;
  Screen caller{25, 80};
  Screen local{25, 80};
};

TEST_F(Sides, ColourCodeShowsOnBothSides) {
  PrintText("@X1EHi");
  PrintText("@X9FX");
  Look();
  for (Screen* screen : {&caller, &local}) {
    EXPECT_EQ(screen->Row(1), "Hi");
    auto h = screen->At(1, 1);
    EXPECT_EQ(h.foreground, 14);  // yellow
    EXPECT_EQ(h.background, 1);   // blue
    EXPECT_FALSE(h.blink);
    auto x = screen->At(2, 1);
    EXPECT_EQ(x.text, "X");
    EXPECT_EQ(x.foreground, 15);  // bright white
    EXPECT_EQ(x.background, 1);
    EXPECT_TRUE(x.blink);
    EXPECT_EQ(screen->CursorRow(), 3);
    EXPECT_EQ(screen->CursorColumn(), 1);
  }
}

TEST(SideChoice, AnsiSettingAndColourOptionChooseEachSide) {
  struct Case {
    int16_t ansi, colour_option;
    bool caller_coloured, local_coloured;
  };
  for (Case c : {Case{1, -1, true, true}, Case{0, -1, false, false}, Case{0, 1, false, true},
                 Case{1, 0, true, false}, Case{0, 0, false, false}, Case{1, 1, true, true}}) {
    testing_support::FakeCall call;
    call.MakeRemote(c.ansi);
    CurrentCall().settings.colour_option = static_cast<hostkit::SysopChoice>(c.colour_option);
    hostkit::SetColour(12, 0);
    PrintText("@X1EHi");
    Screen caller(25, 80), local(25, 80);
    caller.Feed(call.line().sent());
    local.Feed(call.console().output());
    SCOPED_TRACE(testing::Message() << "ansi " << c.ansi << " option " << c.colour_option);
    EXPECT_EQ(caller.Row(1), "Hi");
    EXPECT_EQ(local.Row(1), "Hi");
    EXPECT_EQ(caller.At(1, 1).foreground == 14, c.caller_coloured);
    EXPECT_EQ(local.At(1, 1).foreground == 14, c.local_coloured);
    EXPECT_EQ(call.line().sent().find('\x1b') != std::string::npos, c.caller_coloured);
    EXPECT_EQ(call.console().output().find('\x1b') != std::string::npos, c.local_coloured);
  }
}

TEST_F(Sides, HighlightedKeyThenTheColourInEffect) {
  hostkit::SetColour(10, 0);
  PrintText("Press (Q) to quit", {.highlight = true});
  hostkit::SetColour(11, 0);
  PrintText("(Q)uit", {.highlight = true});
  Look();
  for (Screen* screen : {&caller, &local}) {
    EXPECT_EQ(screen->Row(1), "Press (Q) to quit");
    EXPECT_EQ(screen->At(1, 1).foreground, 10);
    EXPECT_EQ(screen->At(1, 7).foreground, 15);
    EXPECT_EQ(screen->At(1, 8).foreground, 11);
    EXPECT_EQ(screen->At(1, 9).foreground, 15);
    EXPECT_EQ(screen->At(1, 11).foreground, 10);
    // In light cyan text a capital in brackets turns yellow so that it still stands out.
    EXPECT_EQ(screen->At(2, 2).text, "Q");
    EXPECT_EQ(screen->At(2, 2).foreground, 14);
    EXPECT_EQ(screen->At(2, 4).foreground, 11);
  }
  EXPECT_EQ(CurrentCall().requests.HighlightNextLine, 0);
}

TEST_F(Sides, DroppedBracketsAndOverride) {
  hostkit::SetColour(10, 0);
  PrintText("[Y]es", {.highlight = true, .bracket_colour = "FF"});
  PrintText("Score (two words) here",
            {.highlight = true, .bracket_colour = "FF", .override_colour = "0C"});
  Look();
  EXPECT_EQ(caller.Row(1), "Yes");
  EXPECT_EQ(caller.At(1, 1).foreground, 11);
  EXPECT_EQ(caller.At(1, 2).foreground, 10);
  EXPECT_EQ(caller.Row(2), "Score two words here");
  EXPECT_EQ(caller.At(2, 7).foreground, 12);
  EXPECT_EQ(caller.At(2, 10).foreground, 12);  // the blank inside keeps the override colour
  EXPECT_EQ(caller.At(2, 16).foreground, 10);
}

TEST_F(Sides, CentringAndTheRequestThatWaits) {
  PrintText(std::string(77, 'a'), {.centre = true});
  // Cannot be centred: the request stays for the next text.
  PrintText(std::string(78, 'b'), {.centre = true});
  PrintText("Hi");
  PrintText("", {.centre = true});
  PrintText("[Y]es more", {.centre = true, .highlight = true, .bracket_colour = "FF"});
  Look();
  EXPECT_EQ(caller.RawRow(1).find('a'), 2u);
  EXPECT_EQ(caller.RawRow(2).find('b'), 0u);
  EXPECT_EQ(caller.RawRow(3).find('H'), 39u);
  EXPECT_EQ(caller.Row(4), "");
  EXPECT_EQ(caller.RawRow(5).find('Y'), 36u);
  EXPECT_EQ(caller.Row(5), std::string(36, ' ') + "Yes more");
  EXPECT_EQ(CurrentCall().requests.CentreNextLine, 0);
}

// A highlight that finds no section waits with its colours for the next text, which takes it
// even as a plain print; the text after that is plain again.
TEST_F(Sides, HighlightThatWaitsKeepsItsColours) {
  hostkit::SetColour(10, 0);
  PrintText("Your turn", {.highlight = true, .bracket_colour = "FF", .override_colour = "0C"});
  PrintText("[Y]es");
  PrintText("[N]o");
  Look();
  EXPECT_EQ(caller.Row(1), "Your turn");
  EXPECT_EQ(caller.Row(2), "Yes");
  EXPECT_EQ(caller.At(2, 1).foreground, 12);
  EXPECT_EQ(caller.Row(3), "[N]o");
  EXPECT_EQ(caller.At(3, 2).foreground, 10);
}

TEST_F(Sides, ShortCodesFromFiles) {
  std::string line = "@0E@Gold @0C@Red";
  hostkit::ExpandShortColourCodes(line);
  PrintText(line);
  Look();
  EXPECT_EQ(caller.Row(1), "Gold Red");
  EXPECT_EQ(caller.At(1, 1).foreground, 14);
  EXPECT_EQ(caller.At(1, 6).foreground, 12);
}

TEST_F(Sides, LineEndsSpacedCapitalsAndCursor) {
  PrintText("Hello;");
  PrintText("World;;");
  PrintText("");
  PrintText("Twin Clues", {.spaced_caps = true});
  PrintText("plain");
  hostkit::LocateCursor(10, 30);
  PrintText("X;");
  Look();
  for (Screen* screen : {&caller, &local}) {
    EXPECT_EQ(screen->Row(1), "HelloWorld;");
    EXPECT_EQ(screen->Row(2), "T W I N   C L U E S");
    EXPECT_EQ(screen->Row(3), "plain");
    EXPECT_EQ(screen->At(10, 30).text, "X");
    EXPECT_EQ(screen->CursorRow(), 10);
    EXPECT_EQ(screen->CursorColumn(), 31);
  }
}

TEST_F(Sides, ClearScreenTakesTheCurrentBackground) {
  PrintText("old text");
  hostkit::SetColour(14, 1);
  hostkit::ClearScreen();
  PrintText("new");
  Look();
  EXPECT_EQ(caller.Row(1), "new");
  EXPECT_EQ(caller.At(1, 1).foreground, 14);
  EXPECT_EQ(caller.At(5, 40).background, 1);
  EXPECT_EQ(local.Row(1), "new");
  EXPECT_EQ(local.FindRow("old"), 0);
}

TEST(PlainCaller, ClearScreenIsOneFormFeed) {
  testing_support::FakeCall call;
  call.MakeRemote(0);
  hostkit::SetColour(14, 1);
  hostkit::ClearScreen();
  EXPECT_EQ(call.line().sent(), "\f");
}

// Texts printed between two waits leave in one local write and one send, the caller's first;
// the bytes are those of each text with whatever was pending in front of it, in order.
TEST(PrintCost, TextsBetweenTwoWaitsLeaveInOneWriteAndOneSend) {
  testing_support::FakeCall call;
  call.MakeRemote(1);
  auto& console = call.console();
  auto& line = call.line();
  hostkit::SetColour(15, 0);
  hostkit::LocateCursor(3, 4);
  int writes = console.writes(), sends = line.sends();
  PrintText("@X0EPress (Q) to quit", {.centre = true, .highlight = true});
  PrintText("and more");
  EXPECT_EQ(console.writes() - writes, 0);
  EXPECT_EQ(line.sends() - sends, 0);
  call.clock().io_order().clear();
  // The first poll after the output looks without waiting; the second waits, and sends first.
  hostkit::PollKey();
  EXPECT_EQ(line.sends() - sends, 0);
  hostkit::PollKey();
  EXPECT_EQ(console.writes() - writes, 1);
  EXPECT_EQ(line.sends() - sends, 1);
  EXPECT_EQ(call.clock().io_order(), "LC");
  EXPECT_EQ(line.sent().find("Press"), line.sent().rfind("Press"));
  EXPECT_LT(line.sent().find("Press"), line.sent().find("and more"));

  // A long run of texts without a wait leaves in pieces of a bounded size.
  line.ClearSent();
  console.ClearOutput();
  sends = line.sends();
  for (int i = 0; i < 100; ++i) PrintText(std::string(400, 'x'));
  EXPECT_GE(line.sends() - sends, 2);
  EXPECT_LE(line.sends() - sends, 6);
  hostkit::FlushOutput();
  const std::string long_run = line.sent();
  EXPECT_EQ(std::count(long_run.begin(), long_run.end(), 'x'), 40000);

  // The colour in effect prepares nothing; two changes between prints send only the last.
  line.ClearSent();
  hostkit::SetColour(15, 0);
  EXPECT_EQ(CurrentCall().output.pending_colour_seq, "");
  hostkit::SetColour(12, 0);
  hostkit::SetColour(14, 0);
  PrintText("x");
  const std::string sent = line.sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x1b'), 1);
  Screen caller(25, 80);
  caller.Feed(line.sent());
  EXPECT_EQ(caller.At(1, 1).foreground, 14);
}

// A print that finds the caller gone ends the call; its text has nobody to reach.
TEST(CarrierLoss, APrintAfterTheCallerHasGoneEndsTheCall) {
  testing_support::FakeCall call;
  call.MakeRemote(1);
  call.line().set_has_modem(false);
  PrintText("heard");
  call.line().DropCarrier();
  EXPECT_THROW(PrintText("last words"), hostkit::CallEnded);
  EXPECT_EQ(call.line().sent().find("last words"), std::string::npos);
}

// Gathered texts leave at the next wait; the send that finds the caller gone ends the call
// at the next print, before anything more is gathered for nobody.
TEST(CarrierLoss, TheFirstSendAfterTheLossIsWhereItIsNoticed) {
  testing_support::FakeCall call;
  call.MakeRemote(1);
  call.line().set_has_modem(false);
  call.line().DropCarrierAfterSending(1);
  PrintText("screen");
  EXPECT_EQ(call.line().sends(), 0);
  hostkit::PollKey();
  hostkit::PollKey();
  EXPECT_EQ(call.line().sends(), 1);
  EXPECT_THROW(PrintText("after"), hostkit::CallEnded);
  EXPECT_EQ(call.line().sent().find("after"), std::string::npos);
}

}  // namespace
