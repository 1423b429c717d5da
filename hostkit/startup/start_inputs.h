// What start-up alone keeps of its inputs (the environment's placeholder values, the command
// line's words and the flags they set), how it reads the environment, and the number rule that
// the environment and the command line share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostkit/call.h"

namespace hostkit {

inline constexpr int kMostCommandWords = 15;

struct StartInputs {
  // NODE, DRIVE and DIRECTORY, for %NODE%, %DRIVE% and %DIRECTORY% in paths.
  std::string NodeEnv;
  std::string DriveEnv;
  std::string DirectoryEnv;
  // Slots 1-15 hold the command line's words, upper-cased; slot 0 is unused.
  std::array<std::string, kMostCommandWords + 1> CommandWords;
  int16_t CommandWordCount = 0;
  // Word 1, with the placeholders replaced.
  std::string ConfigPath;
  // 0 after LOCAL: the drop file is not read.
  int16_t UseDropFile = 1;
  int16_t MixedCaseNames = 0;
  // 1 after VTKEYS: the caller's keys are read as today's terminals send them.
  int16_t VtKeys = 0;
  // MAXMINS:n, the most minutes any caller gets whatever the drop file says; -1 when not given.
  int16_t MaxMinutes = -1;
  // DROP:path, the drop file named on the command line in place of configuration line 1; empty
  // when not given.
  std::string DropPathWord;
};

// The number at the start of a text (leading blanks skipped, optional sign and fraction; 0 when
// there is none), rounded with halves to the even neighbour. A value its field cannot hold is
// an overflow failure at the given place.
int16_t StartNumber16(std::string_view text, int32_t location);
int32_t StartNumber32(std::string_view text, int32_t location);

// NODE, DRIVE, DIRECTORY, FOSSIL, PORT and IRQ; an absent variable leaves its field as it is.
void ReadEnvironment(StartInputs& inputs, Call& call);

// The path with every %NODE%, %DRIVE% and %DIRECTORY% replaced by the environment's value.
std::string ReplacePathPlaceholders(std::string path, const StartInputs& inputs);

}  // namespace hostkit
