// Reading the board's drop file: the file's name alone chooses its format; the file is read
// whole and handed to that format's reader.
#include "hostkit/startup/dropfiles/dropfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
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

// The whole file, read through an open descriptor that is closed on every path.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      FailWithErrno(err, kLocRead);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

}  // namespace

bool DropFileChoosesTransport(std::string_view path) {
  return FormatOf(platform::FileNamePart(path)) == Format::kDoor32Sys;
}

void LoadDropFile() {
  auto& shared = Shared();
  RequireFile(shared.DropFilePath);
  const std::string name(platform::FileNamePart(shared.DropFilePath));
  const Format format = FormatOf(name);

  const std::string path = platform::ResolveDosPath(shared.DropFilePath);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) FailWithErrno(errno, kLocOpen);
  if (format == Format::kUnknown) {
    // A name of no known format: the file must be there, but nothing in it is taken.
    close(fd);
    return;
  }
  const std::string bytes = ReadAll(fd);

  using namespace dropfile;
  if (format == Format::kBinary) {
    ReadBinaryLayout(bytes, shared);
    return;
  }
  const DropLines lines(bytes);
  switch (format) {
    case Format::kDoorSys:
      ReadDoorSys(lines, shared);
      break;
    case Format::kCallinfoBbs:
      ReadCallinfoBbs(lines, shared);
      break;
    case Format::kSfdoorsDat:
      ReadSfdoorsDat(lines, shared);
      break;
    case Format::kUserinfoDat:
      ReadUserinfoDat(lines, shared);
      break;
    case Format::kTribbsSys:
      ReadTribbsSys(lines, shared);
      break;
    case Format::kChainTxt:
      ReadChainTxt(lines, shared);
      break;
    case Format::kDoor32Sys:
      ReadDoor32Sys(lines, shared, CurrentCall().transport);
      break;
    case Format::kDorinfoDef:
      ReadDorinfoDef(lines, name, shared);
      break;
    case Format::kJumperDat:
      ReadJumperDat(lines, name, shared);
      break;
    case Format::kBinary:
    case Format::kUnknown:
      break;
  }
}

}  // namespace hostkit
