// Hi-Lo's identity and the values it hands the kit, set in the call's record.
#include "kit_record.h"

#include "hostkit/call.h"
#include "hostkit/input/line_input.h"
#include "hostkit/output/output.h"
#include "hostkit/util/strings.h"

namespace hilo {

void SetDoorIdentity() {
  auto& shared = hostkit::Shared();
  shared.GameTitle = "Hi-Lo";
  shared.GameVersion = "v1.0";
  // HILO.SCR is the score table, HILO.HLP the help text.
  shared.GameBaseName = "HILO";
  // Rounds won, then rounds played, go with each score; the higher score ranks first.
  shared.ExtraScoreCount = 2;
  shared.ScoreOrder = 1;
  shared.ScoreKind = 1;
  shared.AuthorCredit = "the HOSTKIT developers";
  shared.CopyrightYearsText = "2026-";
  shared.OpeningText1 = "I think of a number from 1 to 100.";
  shared.OpeningText2 = "You have seven guesses; after each I say higher or lower.";
  shared.OpeningText3 = "A number found in one guess scores 70 points,";
  shared.OpeningText4 = "each further guess 10 fewer.";
  shared.ClosingCreditText = "the HOSTKIT developers";
}

std::string AskOneKey(std::string_view question) {
  auto& shared = hostkit::Shared();
  shared.CentreNextLine = 1;
  shared.HighlightNextLine = 1;
  shared.InputMaxLength = 1;
  hostkit::SetColour(15, 0);
  std::string answer;
  hostkit::InputLine(question, answer);
  return answer;
}

std::string AskLine(std::string_view prompt, int max_length) {
  hostkit::Shared().InputMaxLength = static_cast<int16_t>(max_length);
  std::string line;
  hostkit::InputLine(prompt, line);
  return line;
}

void SetGameResult(int score, int won, int rounds) {
  auto& shared = hostkit::Shared();
  shared.CallerScore = score;
  shared.ExtraScoreValue1 = hostkit::util::SignedNumberText(won);
  shared.ExtraScoreValue2 = hostkit::util::SignedNumberText(rounds);
}

}  // namespace hilo
