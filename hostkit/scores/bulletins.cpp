// Writing the bulletins. The coded one carries the colour lines of the prompt-text file as they
// stand there, codes and escape sequences included, so that the board shows it in colour. Each
// bulletin is replaced whole, so that a caller of another node never reads half of one.
#include "hostkit/scores/bulletins.h"

#include <sys/stat.h>

#include <string_view>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/prompt_file.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"

namespace hostkit {
namespace {

constexpr int32_t kLocPlain = 61600;
constexpr int32_t kLocCoded = 61601;
constexpr int32_t kLocTrust = 61602;

constexpr int16_t kCodedStartLine = 3;

// Whether a bulletin name from a table that others may write stays inside the door folder (the
// working folder): no absolute path or drive, no "..", and no link on the way, whoever made it.
bool InDoorFolder(std::string_view name) {
  std::string path = platform::ResolveDosPath(name);
  if (path.empty() || path.front() == '/' || name.find(':') != std::string_view::npos) return false;
  std::string reached;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const std::string part =
        path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      reached += reached.empty() ? part : "/" + part;
      struct stat info {};
      if (lstat(reached.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return false;
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return !reached.empty();
}

// The name as the coded bulletin shows it: the board takes "@X" as a colour code, so a name's
// "@X" is written "@x", which reads the same and colours nothing.
std::string CodedName(std::string name) {
  for (size_t at = name.find("@X"); at != std::string::npos; at = name.find("@X", at + 2))
    name[at + 1] = 'x';
  return name;
}

// The bulletin's lines, each ended by CR LF; prefix(n) goes in front of the part coloured by
// prompt line n, and name(shown) gives the name as that bulletin shows it.
template <typename Prefix, typename Name>
std::string BulletinText(Prefix prefix, Name name) {
  const auto& scores = Scores();
  const std::string end = "\r\n";
  std::string text = end;
  text += prefix(4) + scores.ScoreListTitle + end;
  text += prefix(5) + scores.ListDateLine + end;
  text += end;
  text += prefix(6) + scores.ListNumberLine + end;
  text += prefix(6) + scores.ListLeaderLine + end;
  text += end;
  text += prefix(7) + scores.ScoreListHeader1 + end;
  text += prefix(8) + scores.ScoreListHeader2 + end;
  for (int16_t r = 1; r <= CurrentCall().settings.score_table_size; ++r) {
    DecodeScoreRecord(r);
    text += prefix(9) + RowIndentAndRank(r) + prefix(10) + name(RowShownName()) + prefix(11) +
            RowPaddedScore() + RowExtraColumns() + end;
  }
  text += end;
  text += prefix(12) + scores.ScoreListFooter + end;
  return text;
}

}  // namespace

std::string PlainBulletinText() {
  return BulletinText([](int16_t) { return std::string(); },
                      [](const std::string& name) { return name; });
}

std::string CodedBulletinText() {
  return FetchPromptLine(kCodedStartLine) + "\r\n" +
         BulletinText([](int16_t line) { return FetchPromptLine(line); }, CodedName);
}

// An empty name turns that bulletin off.
BulletinFiles BulletinTargets() {
  const auto& scores = Scores();
  if (!scores.table_untrusted_because.empty()) {
    for (const std::string* name : {&scores.PlainBulletinPath, &scores.CodedBulletinPath})
      if (!name->empty() && !InDoorFolder(*name))
        throw DoorFailure{
            kErrPermissionDenied, kLocTrust,
            FileDetail(TableFilePath(), scores.table_untrusted_because +
                                            ", so its bulletin names must name files in the door "
                                            "folder, but one is \"" +
                                            *name + "\"")};
  }
  BulletinFiles files;
  if (!scores.PlainBulletinPath.empty())
    files.plain = FileLayerPath(scores.PlainBulletinPath, kLocPlain);
  if (!scores.CodedBulletinPath.empty())
    files.coded = FileLayerPath(scores.CodedBulletinPath, kLocCoded);
  return files;
}

void WriteBulletins() {
  WriteBulletins(BulletinTargets());
}

void WriteBulletins(const BulletinFiles& files) {
  const auto& scores = Scores();
  BuildListHeaderLines();
  if (!files.plain.empty())
    ReplaceFile(files.plain, scores.PlainBulletinPath, PlainBulletinText(), kLocPlain);
  if (!files.coded.empty())
    ReplaceFile(files.coded, scores.CodedBulletinPath, CodedBulletinText(), kLocCoded);
}

}  // namespace hostkit
