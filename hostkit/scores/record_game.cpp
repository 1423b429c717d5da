// Loading the caller's entry and recording a game. The table is read again for every game, so
// that the games of other nodes since the last read are kept, and the caller's row is looked up
// again in what was read, because those games may have moved it.
#include "hostkit/scores/record_game.h"

#include <optional>
#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/line_input.h"
#include "hostkit/output/output.h"
#include "hostkit/prompt_file.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/bulletins.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/scores/score_table.h"
#include "hostkit/util/counters.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int32_t kLocPlayCount = 61700;

constexpr int16_t kScoreMessageLine = 29;
constexpr int16_t kScoreListQuestion = 30;
constexpr int16_t kLeaderListQuestion = 31;

// The number of a score text, which may carry a "$" in front.
double ScoreOfText(std::string text) {
  text = util::TrimBlanks(text);
  if (!text.empty() && text.front() == '$') text.erase(0, 1);
  return util::LeadingNumber(text);
}

// The game counted and stored, then its score shown. Stored before anything is printed: a
// print can end the call (the caller hangs up right after quitting), and the game must be in
// the table by then.
void StoreAndShowGameScore(const RecordExtras& extras) {
  auto& call = CurrentCall();
  StoreGameResult();
  if (extras.stored) extras.stored();

  PrintText("");
  // The bracketed score shows in light red, without its brackets.
  std::string message = FetchPromptLine(kScoreMessageLine);
  util::ReplaceAll(message, "@OPTEXT@", ScoreText(call.result.score));
  SetColour(10, 0);
  PrintText(message, {.highlight = true, .bracket_colour = "FF", .override_colour = "0C"});
}

// Field 9 of a record, the games played.
int16_t PlayCountOf(const std::string& record) {
  return ToInt16(util::LeadingNumber(util::GetField(record, ",", 9)), kLocPlayCount);
}

}  // namespace

void LoadCallerScore() {
  auto& call = CurrentCall();
  auto& scores = Scores();
  if (call.identity.score_kind == ScoreKind::kNone) return;
  ReadScoreFile(TableFilePath());
  scores.CallerScoreSlot = FindScoreEntry(call.caller.user_name);

  call.result.score = 0;
  call.result.extra_values[0].clear();
  call.result.extra_values[1].clear();
  call.result.extra_values[2].clear();
  scores.CallerGameFile.clear();
  scores.CallerPlayCount = 0;
  if (scores.CallerScoreSlot == 0) return;

  DecodeScoreRecord(scores.CallerScoreSlot);
  call.result.score = ScoreOfText(scores.RowScoreText);
  call.result.extra_values[0] = scores.RowExtra1;
  call.result.extra_values[1] = scores.RowExtra2;
  call.result.extra_values[2] = scores.RowExtra3;
  scores.CallerGameFile = scores.RowGameFile;
  scores.CallerPlayCount = scores.RowPlayCount;
}

void StoreGameResult() {
  auto& scores = Scores();
  const std::string path = TableFilePath();
  const ScoreFileHold hold(path);
  ReadScoreFile(path);
  if (scores.OneEntryPerName == 1)
    scores.CallerScoreSlot = FindScoreEntry(CurrentCall().caller.user_name);
  // The games played are counted on from the table as it is now: a game of the same name on
  // another node since this call read its entry is counted too.
  int16_t played = scores.CallerPlayCount;
  if (scores.OneEntryPerName == 1 && scores.CallerScoreSlot != 0)
    played = PlayCountOf(TableRow(scores.CallerScoreSlot, kLocPlayCount));
  scores.CallerPlayCount = util::AddSaturating(played, 1);
  UpdateScoreTable(CallerResult());
  // Every file the game writes is named first: a link that cannot be trusted leaves them all as
  // they were.
  const BulletinFiles bulletins = BulletinTargets();
  if (CurrentCall().dos.file_sharing)
    for (const std::string* bulletin : {&bulletins.plain, &bulletins.coded})
      if (!bulletin->empty()) RemoveLeftovers(*bulletin);
  // The bulletins show this table and go out before it replaces the old one, under the same
  // lock: the next node can only open the new table once its bulletins are out, so no game can
  // fall between the two. A bulletin that cannot be written still leaves the game recorded.
  std::optional<DoorFailure> bulletin_failure;
  try {
    WriteBulletins(bulletins);
  } catch (const DoorFailure& failure) {
    bulletin_failure = failure;
  }
  WriteScoreFile(path);
  if (bulletin_failure) throw *bulletin_failure;
}

void RecordGameScore(const RecordExtras& extras) {
  auto& call = CurrentCall();
  const int16_t foreground = call.output.current_foreground;
  const int16_t background = call.output.current_background;
  StoreAndShowGameScore(extras);

  const std::string question =
      FetchPromptLine(call.identity.score_kind == ScoreKind::kLeaderList ? kLeaderListQuestion
                                                                         : kScoreListQuestion);
  SetColour(10, 0);
  std::string answer;
  InputLine(question, answer, {.max_length = 1, .print = {.highlight = true}});
  if (answer != "N") {
    ShowScoreList();
    if (extras.after_list) extras.after_list();
  }
  SetColour(foreground, background);
}

void RecordGameScoreAtEnd(const RecordExtras& extras) {
  StoreAndShowGameScore(extras);
}

}  // namespace hostkit
