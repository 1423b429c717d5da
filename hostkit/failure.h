// How a call ends and how a run-time failure travels to its error trap.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace hostkit {

// Thrown by EndCall once its closing work is done; only the program entry catches it.
// Deliberately not a std::exception, so that no handler for failures swallows the end of a call.
struct CallEnded {
  int exit_status = 0;
};

// A run-time failure: the door's error number and the number of the place that failed
// (library places 60000 and up, game places below 60000).
struct DoorFailure {
  DoorFailure() = default;
  DoorFailure(int16_t number, int32_t place, std::string about = {})
      : error_number(number), location(place), detail(std::move(about)) {}

  int16_t error_number = 0;
  int32_t location = 0;
  // What the failure concerns, for the sysop (for example the file that cannot be used); empty
  // when the number and place say it all.
  std::string detail;
};

// Error numbers for the system errors the door meets.
inline constexpr int16_t kErrOutOfMemory = 7;
inline constexpr int16_t kErrFileNotFound = 53;
inline constexpr int16_t kErrDeviceIo = 57;
inline constexpr int16_t kErrDiskFull = 61;
inline constexpr int16_t kErrPastEndOfFile = 62;
inline constexpr int16_t kErrTooManyFiles = 67;
inline constexpr int16_t kErrDeviceUnavailable = 68;
inline constexpr int16_t kErrPermissionDenied = 70;
inline constexpr int16_t kErrFileAccess = 75;
inline constexpr int16_t kErrPathNotFound = 76;

// The door's error number for an errno value.
int16_t ErrorNumberForErrno(int err);

// Throws the DoorFailure for errno at a location, with what it concerns.
[[noreturn]] void FailWithErrno(int err, int32_t location, std::string detail = {});

}  // namespace hostkit
