// The ten board formats: the fixed byte layout of PCBOARD.SYS and AUNTIE.SYS, and the line
// tables of the eight text formats with their after-reading rules.
#include <string>

#include "hostkit/failure.h"
#include "hostkit/startup/dropfiles/dropfile_fields.h"

namespace hostkit::dropfile {
namespace {

constexpr size_t kBinaryLength = 126;
constexpr int32_t kLocBinaryShort = 60303;

// Several formats mark a local caller by a speed of 0 only.
void NoSpeedMeansLocal(SharedRecord& shared) {
  if (shared.BaudRate == 0) shared.ComPort = 0;
}

}  // namespace

// The fixed layout shared by PCBOARD.SYS and AUNTIE.SYS.
void ReadBinaryLayout(std::string_view bytes, SharedRecord& shared) {
  // Fields past the end of a shorter file would be guesses: such a file is not read.
  if (bytes.size() < kBinaryLength) throw DoorFailure{kErrPastEndOfFile, kLocBinaryShort};
  shared.AnsiEnabled = (bytes[11] == 'Y' || bytes[11] == 'R') ? 1 : 0;
  shared.BaudRate = Number32(bytes.substr(18, 5));
  std::string name = CleanName(bytes.substr(84, 25));
  name.erase(name.find_last_not_of(' ') + 1);
  shared.UserName = name;
  const auto minutes = static_cast<int16_t>(static_cast<uint8_t>(bytes[109]) |
                                            (static_cast<uint8_t>(bytes[110]) << 8));
  shared.TimeAllowedSeconds = int32_t{minutes} * 60;
  const auto node = static_cast<uint8_t>(bytes[111]);
  shared.NodeNumber = node == ' ' ? int16_t{1} : int16_t{node};
  shared.ComPort = Number16(bytes.substr(125, 1));
  NoSpeedMeansLocal(shared);
}

// DOOR.SYS: the port digit after "COM", speed, node, name, seconds and the graphics mode.
void ReadDoorSys(const DropLines& lines, SharedRecord& shared) {
  if (lines.Has(1)) shared.ComPort = NumberOfCharacter(lines.At(1), 4);
  if (lines.Has(2)) shared.BaudRate = Number32(lines.At(2));
  if (lines.Has(4)) shared.NodeNumber = Number16(lines.At(4));
  if (lines.Has(10)) shared.UserName = CleanName(lines.At(10));
  if (lines.Has(18)) shared.TimeAllowedSeconds = Number32(lines.At(18));
  if (lines.Has(20)) {
    int16_t ansi = TokenPosition(lines.At(20), "GR");
    if (ansi == 0) ansi = TokenPosition(lines.At(20), "RIP");
    shared.AnsiEnabled = ansi;
  }
}

// CALLINFO.BBS: the speed is a code, and line 28 says whether the caller is local.
void ReadCallinfoBbs(const DropLines& lines, SharedRecord& shared) {
  if (lines.Has(1)) shared.UserName = CleanName(lines.At(1));
  if (lines.Has(2)) shared.BaudRate = Number32(lines.At(2));
  if (lines.Has(5)) shared.TimeAllowedSeconds = MinutesAsSeconds(lines.At(5));
  if (lines.Has(6)) shared.AnsiEnabled = TokenPosition(lines.At(6), "COLOR");
  const int16_t local = lines.Has(28) ? TokenPosition(lines.At(28), "LOCAL") : int16_t{0};
  if (lines.Has(29)) shared.ComPort = NumberOfCharacter(lines.At(29), 4);
  if (lines.Has(35)) shared.NodeNumber = Number16(lines.At(35));

  if (local == 1) shared.ComPort = 0;
  switch (shared.BaudRate) {
    case 0:
      shared.BaudRate = 2400;
      break;
    case 1:
      shared.BaudRate = 300;
      break;
    case 2:
      shared.BaudRate = 1200;
      break;
    case 3:
      shared.BaudRate = 9600;
      break;
    case 4:
      shared.BaudRate = 19200;
      break;
    default:
      shared.BaudRate = 0;
      break;
  }
}

// SFDOORS.DAT.
void ReadSfdoorsDat(const DropLines& lines, SharedRecord& shared) {
  if (lines.Has(2)) shared.UserName = CleanName(lines.At(2));
  if (lines.Has(5)) shared.BaudRate = Number32(lines.At(5));
  if (lines.Has(6)) shared.ComPort = Number16(lines.At(6));
  if (lines.Has(7)) shared.TimeAllowedSeconds = MinutesAsSeconds(lines.At(7));
  if (lines.Has(10)) shared.AnsiEnabled = TokenPosition(lines.At(10), "TRUE");
  if (lines.Has(24)) shared.NodeNumber = Number16(lines.At(24));
  NoSpeedMeansLocal(shared);
}

// USERINFO.DAT: no port or node; those keep what start-up gave them.
void ReadUserinfoDat(const DropLines& lines, SharedRecord& shared) {
  if (lines.Has(1)) shared.UserName = CleanName(lines.At(1));
  if (lines.Has(2)) shared.BaudRate = Number32(lines.At(2));
  if (lines.Has(4)) shared.AnsiEnabled = TokenPosition(lines.At(4), "Y");
  if (lines.Has(8)) shared.TimeAllowedSeconds = MinutesAsSeconds(lines.At(8));
  NoSpeedMeansLocal(shared);
}

// TRIBBS.SYS.
void ReadTribbsSys(const DropLines& lines, SharedRecord& shared) {
  if (lines.Has(2)) shared.UserName = CleanName(lines.At(2));
  if (lines.Has(6)) shared.AnsiEnabled = TokenPosition(lines.At(6), "Y");
  if (lines.Has(7)) shared.TimeAllowedSeconds = MinutesAsSeconds(lines.At(7));
  if (lines.Has(11)) shared.NodeNumber = Number16(lines.At(11));
  if (lines.Has(12)) shared.ComPort = Number16(lines.At(12));
  if (lines.Has(13)) shared.BaudRate = Number32(lines.At(13));
}

// CHAIN.TXT: one node only, and a remote flag that a missing line leaves at "local".
void ReadChainTxt(const DropLines& lines, SharedRecord& shared) {
  if (lines.Has(3)) shared.UserName = CleanName(lines.At(3));
  if (lines.Has(14)) shared.AnsiEnabled = Number16(lines.At(14));
  const int16_t remote = lines.Has(15) ? Number16(lines.At(15)) : int16_t{0};
  if (lines.Has(16)) shared.TimeAllowedSeconds = Number32(lines.At(16));
  if (lines.Has(20)) shared.BaudRate = Number32(lines.At(20));
  if (lines.Has(21)) shared.ComPort = Number16(lines.At(21));

  shared.NodeNumber = 1;
  if (remote == 0) shared.ComPort = 0;
}

// DORINFOn.DEF: the name in two lines, and the node in the file's own name.
void ReadDorinfoDef(const DropLines& lines, std::string_view file_name, SharedRecord& shared) {
  if (lines.Has(4)) shared.ComPort = NumberOfCharacter(lines.At(4), 4);
  if (lines.Has(5)) shared.BaudRate = Number32(lines.At(5));
  if (lines.Has(7)) shared.UserName = CleanName(lines.At(7));
  if (lines.Has(8)) shared.UserName += " " + CleanName(lines.At(8));
  if (lines.Has(10)) shared.AnsiEnabled = Number16(lines.At(10));
  if (lines.Has(12)) shared.TimeAllowedSeconds = MinutesAsSeconds(lines.At(12));

  // The fifth character from the end: the "n" of DORINFOn.DEF.
  const int length = static_cast<int>(file_name.size());
  shared.NodeNumber = NumberOfCharacter(file_name, length - 4);
  if (shared.AnsiEnabled > 1) shared.AnsiEnabled = 0;
  NoSpeedMeansLocal(shared);
}

// JUMPERnn.DAT: the node is the two characters after "JUMPER".
void ReadJumperDat(const DropLines& lines, std::string_view file_name, SharedRecord& shared) {
  if (lines.Has(3)) shared.UserName = CleanName(lines.At(3));
  if (lines.Has(8)) shared.TimeAllowedSeconds = Number32(lines.At(8));
  if (lines.Has(9)) shared.ComPort = Number16(lines.At(9));
  if (lines.Has(10)) shared.BaudRate = Number32(lines.At(10));
  if (lines.Has(15)) shared.AnsiEnabled = TokenPosition(lines.At(15), "TRUE");

  const std::string_view node = file_name.size() > 6 ? file_name.substr(6, 2) : "";
  shared.NodeNumber = Number16(node);
  if (shared.NodeNumber == 0) shared.NodeNumber = 1;
}

}  // namespace hostkit::dropfile
