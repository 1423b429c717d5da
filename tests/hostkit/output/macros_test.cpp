// Macro expansion of a shown line: the values of the call, the order in which the tokens are
// replaced, and the two case switches.
#include <gtest/gtest.h>

#include <string>

#include "hostkit/call.h"
#include "hostkit/output/macros.h"
#include "tests/support/fake_platform.h"

namespace {

TEST(Macros, ReplaceTokensInOrderAndSwitchCase) {
  struct Case {
    std::string text;
    std::string expanded;
  };
  const Case cases[] = {
      {"Welcome to @BBSNAME@, @NAME@!", "Welcome to The Lantern BBS, JOHN SMITH!"},
      {"Ask @SYSOPNAME@.", "Ask Rita Vale."},
      {"@UCASE@Hello @NAME@", "HELLO JOHN SMITH"},
      {"@LCASE@Hello @NAME@", "hello john smith"},
      // Lower-casing comes first wherever the switches stand, and it also reaches the other
      // switch, which then stays in the line.
      {"@LCASE@@UCASE@Mixed", "@ucase@mixed"},
      {"@UCASE@@LCASE@Mixed", "@ucase@mixed"},
      // Colour codes are re-cased with the rest and stop being codes.
      {"@LCASE@@X0EHi", "@x0ehi"},
      {"@DATE@ and @DATE@", "03-14-1995 and 03-14-1995"},
      {"At @TIME@", "At 09:05"},
      // Tokens match exactly; anything else between "@" signs stays.
      {"@name@ @Name@ @NAME", "@name@ @Name@ @NAME"},
      {"a@b.c", "a@b.c"},
      {"no sign at all", "no sign at all"},
      {"", ""},
  };
  testing_support::FakeCall call;
  call.clock().SetTimeOfDay(9 * 3600 + 5 * 60 + 59);
  call.call().caller.user_name = "JOHN SMITH";
  call.call().caller.sysop_name = "Rita Vale";
  for (const Case& c : cases) {
    std::string text = c.text;
    hostkit::ExpandMacros(text);
    EXPECT_EQ(text, c.expanded) << "from '" << c.text << "'";
  }
}

TEST(Macros, ValuesAreSearchedByLaterTokensOnly) {
  struct Case {
    std::string board;
    std::string caller;
    std::string text;
    std::string expanded;
  };
  const Case cases[] = {
      // A value from an earlier token is searched by the later ones...
      {"Club @DATE@", "ANN", "@BBSNAME@", "Club 03-14-1995"},
      {"Club @NAME@", "ANN", "@BBSNAME@", "Club ANN"},
      // ...but never by its own token or an earlier one.
      {"B", "@NAME@", "@NAME@", "@NAME@"},
      {"B", "@BBSNAME@", "@NAME@", "@BBSNAME@"},
  };
  testing_support::FakeCall call;
  for (const Case& c : cases) {
    call.call().caller.board_name = c.board;
    call.call().caller.user_name = c.caller;
    std::string text = c.text;
    hostkit::ExpandMacros(text);
    EXPECT_EQ(text, c.expanded) << "board '" << c.board << "', caller '" << c.caller << "'";
  }
}

}  // namespace
