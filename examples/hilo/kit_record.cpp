// Hi-Lo's identity and the values it hands the kit, set on the call.
#include "kit_record.h"

#include "hostkit/call.h"
#include "hostkit/input/line_input.h"
#include "hostkit/output/output.h"
#include "hostkit/util/strings.h"

namespace hilo {

void SetDoorIdentity() {
  auto& call = hostkit::CurrentCall();
  call.identity.title = "Hi-Lo";
  call.identity.version = "v1.0";
  // HILO.SCR is the score table, HILO.HLP the help text.
  call.identity.base_name = "HILO";
  // Rounds won, then rounds played, go with each score; the higher score ranks first.
  call.identity.extra_score_count = 2;
  call.identity.score_order = hostkit::ScoreOrder::kHighestFirst;
  call.identity.score_kind = hostkit::ScoreKind::kNormal;
  call.identity.author_credit = "the HOSTKIT developers";
  call.identity.copyright_years = "2026-";
  call.identity.opening_text[0] = "I think of a number from 1 to 100.";
  call.identity.opening_text[1] = "You have seven guesses; after each I say higher or lower.";
  call.identity.opening_text[2] = "A number found in one guess scores 70 points,";
  call.identity.opening_text[3] = "each further guess 10 fewer.";
  call.identity.closing_credit = "the HOSTKIT developers";
}

std::string AskOneKey(std::string_view question) {
  hostkit::SetColour(15, 0);
  std::string answer;
  hostkit::InputLine(question, answer,
                     {.max_length = 1, .print = {.centre = true, .highlight = true}});
  return answer;
}

std::string AskLine(std::string_view prompt, int max_length) {
  std::string line;
  hostkit::InputLine(prompt, line, {.max_length = max_length});
  return line;
}

void SetGameResult(int score, int won, int rounds) {
  auto& call = hostkit::CurrentCall();
  call.result.score = score;
  call.result.extra_values[0] = hostkit::util::SignedNumberText(won);
  call.result.extra_values[1] = hostkit::util::SignedNumberText(rounds);
}

}  // namespace hilo
