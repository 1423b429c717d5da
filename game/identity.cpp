// The game's identity fields and the texts it hands the library for the opening and closing
// screens. The screen texts are kept shifted (see hostkit/scrambled.h), so they do not stand in
// the binary as plain text, and are restored here.
#include "game/identity.h"

#include <string_view>

#include "hostkit/call.h"
#include "hostkit/scrambled.h"
#include "twinclue_version.h"

namespace twinclue {
namespace {

// "Each puzzle is a pair of words that belong together."
constexpr std::string_view kOpeningText1 =
    "\x4c\x68\x6a\x6f\x27\x77\x7c\x81\x81\x73\x6c\x27\x70\x7a\x27\x68\x27\x77\x68\x70\x79\x27"
    "\x76\x6d\x27\x7e\x76\x79\x6b\x7a\x27\x7b\x6f\x68\x7b\x27\x69\x6c\x73\x76\x75\x6e\x27\x7b"
    "\x76\x6e\x6c\x7b\x6f\x6c\x79\x35";
// "One half is shown; the other hides behind stars."
constexpr std::string_view kOpeningText2 =
    "\x56\x75\x6c\x27\x6f\x68\x73\x6d\x27\x70\x7a\x27\x7a\x6f\x76\x7e\x75\x42\x27\x7b\x6f\x6c"
    "\x27\x76\x7b\x6f\x6c\x79\x27\x6f\x70\x6b\x6c\x7a\x27\x69\x6c\x6f\x70\x75\x6b\x27\x7a\x7b"
    "\x68\x79\x7a\x35";
// "Type the hidden half: a right answer scores 10 points,"
constexpr std::string_view kOpeningText3 =
    "\x5b\x80\x77\x6c\x27\x7b\x6f\x6c\x27\x6f\x70\x6b\x6b\x6c\x75\x27\x6f\x68\x73\x6d\x41\x27"
    "\x68\x27\x79\x70\x6e\x6f\x7b\x27\x68\x75\x7a\x7e\x6c\x79\x27\x7a\x6a\x76\x79\x6c\x7a\x27"
    "\x38\x37\x27\x77\x76\x70\x75\x7b\x7a\x33";
// "a wrong one costs 10, and every pair comes round twice."
constexpr std::string_view kOpeningText4 =
    "\x68\x27\x7e\x79\x76\x75\x6e\x27\x76\x75\x6c\x27\x6a\x76\x7a\x7b\x7a\x27\x38\x37\x33\x27"
    "\x68\x75\x6b\x27\x6c\x7d\x6c\x79\x80\x27\x77\x68\x70\x79\x27\x6a\x76\x74\x6c\x7a\x27\x79"
    "\x76\x7c\x75\x6b\x27\x7b\x7e\x70\x6a\x6c\x35";
// The author, named on the opening and the closing screen: "Ida Marlowe"
constexpr std::string_view kAuthorCredit = "\x50\x6b\x68\x27\x54\x68\x79\x73\x76\x7e\x6c";
// The first year of the copyright line, which the current year follows: "1994-"
constexpr std::string_view kCopyrightYears = "\x38\x40\x40\x3b\x34";

}  // namespace

void SetGameIdentity() {
  auto& call = hostkit::CurrentCall();
  call.identity.title = "Twin Clues";
  call.identity.version = TWINCLUE_SCREEN_VERSION;
  call.identity.base_name = "TWINCLUE";
  // Two extra values go with each score: puzzles answered right, then puzzles answered.
  call.identity.extra_score_count = 2;
  call.identity.score_order = hostkit::ScoreOrder::kHighestFirst;
  call.identity.score_kind = hostkit::ScoreKind::kNormal;
  call.identity.author_credit = hostkit::Unscramble(kAuthorCredit);
  call.identity.copyright_years = hostkit::Unscramble(kCopyrightYears);
  call.identity.opening_text[0] = hostkit::Unscramble(kOpeningText1);
  call.identity.opening_text[1] = hostkit::Unscramble(kOpeningText2);
  call.identity.opening_text[2] = hostkit::Unscramble(kOpeningText3);
  call.identity.opening_text[3] = hostkit::Unscramble(kOpeningText4);
  call.identity.closing_credit = hostkit::Unscramble(kAuthorCredit);
}

}  // namespace twinclue
