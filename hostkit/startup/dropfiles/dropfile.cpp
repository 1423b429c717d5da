// Reading the board's drop file: the file's name alone chooses its format; the file is read
// whole and handed to that format's reader.
#include "hostkit/startup/dropfiles/dropfile.h"

#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/platform/dos_path.h"
#include "hostkit/startup/dropfiles/dropfile_fields.h"

namespace hostkit {
namespace {

constexpr int32_t kLocOpen = 60300;
constexpr int32_t kLocRead = 60301;

enum class Format {
  kBinary,
  kDoorSys,
  kCallinfoBbs,
  kSfdoorsDat,
  kUserinfoDat,
  kTribbsSys,
  kChainTxt,
  kDoor32Sys,
  kDorinfoDef,
  kJumperDat,
  kUnknown,
};

// The format a drop file's name stands for; names are compared exactly, as the configuration
// gave them after upper-casing.
Format FormatOf(std::string_view name) {
  if (name == "PCBOARD.SYS" || name == "AUNTIE.SYS") return Format::kBinary;
  if (name == "DOOR.SYS") return Format::kDoorSys;
  if (name == "CALLINFO.BBS") return Format::kCallinfoBbs;
  if (name == "SFDOORS.DAT") return Format::kSfdoorsDat;
  if (name == "USERINFO.DAT") return Format::kUserinfoDat;
  if (name == "TRIBBS.SYS") return Format::kTribbsSys;
  if (name == "CHAIN.TXT") return Format::kChainTxt;
  if (name == "DOOR32.SYS") return Format::kDoor32Sys;
  if (MatchFileName("DORINFO?.DEF", name)) return Format::kDorinfoDef;
  if (MatchFileName("JUMPER??.DAT", name)) return Format::kJumperDat;
  return Format::kUnknown;
}

// The fields the format takes from the file's bytes.
void ReadFormat(Format format, const std::string& bytes, const std::string& name, Call& call) {
  using namespace dropfile;
  if (format == Format::kBinary) {
    ReadBinaryLayout(bytes, call);
    return;
  }
  const DropLines lines(bytes);
  switch (format) {
    case Format::kDoorSys:
      ReadDoorSys(lines, call);
      break;
    case Format::kCallinfoBbs:
      ReadCallinfoBbs(lines, call);
      break;
    case Format::kSfdoorsDat:
      ReadSfdoorsDat(lines, call);
      break;
    case Format::kUserinfoDat:
      ReadUserinfoDat(lines, call);
      break;
    case Format::kTribbsSys:
      ReadTribbsSys(lines, call);
      break;
    case Format::kChainTxt:
      ReadChainTxt(lines, call);
      break;
    case Format::kDoor32Sys:
      ReadDoor32Sys(lines, call, CurrentCall().transport);
      break;
    case Format::kDorinfoDef:
      ReadDorinfoDef(lines, name, call);
      break;
    case Format::kJumperDat:
      ReadJumperDat(lines, name, call);
      break;
    case Format::kBinary:
    case Format::kUnknown:
      break;
  }
}

}  // namespace

bool DropFileChoosesTransport(std::string_view path) {
  return FormatOf(platform::FileNamePart(path)) == Format::kDoor32Sys;
}

void LoadDropFile() {
  auto& call = CurrentCall();
  // One open both finds the file and reads it.
  platform::DoorFileOpen opened =
      OpenRequiredFile(call.settings.drop_file_path, platform::DoorFileKind::kDropFile, kLocOpen);
  const std::string name(platform::FileNamePart(call.settings.drop_file_path));
  const Format format = FormatOf(name);
  // A name of no known format: the file must be there, but nothing in it is taken.
  if (format == Format::kUnknown) return;
  const std::string bytes = ReadOpenedFile(call.settings.drop_file_path, opened, kLocRead);

  // A value the file holds that its field cannot take is a failure that names the file.
  try {
    ReadFormat(format, bytes, name, call);
  } catch (DoorFailure& failure) {
    if (failure.detail.empty()) failure.detail = FileDetail(call.settings.drop_file_path);
    throw;
  }
}

}  // namespace hostkit
