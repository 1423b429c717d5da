// Telling the sysop which file the door could not use, and why.
#include "hostkit/file_failures.h"

#include <cerrno>

#include "hostkit/failure.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

using Outcome = platform::DoorFileOpen::Outcome;

}  // namespace

bool FoundNothing(const platform::DoorFileOpen& opened) {
  if (opened.outcome == Outcome::kDirectory) return true;
  if (opened.outcome != Outcome::kFailed) return false;
  return opened.error == ENOENT || opened.error == ENOTDIR || opened.error == ENAMETOOLONG;
}

std::string FileDetail(std::string_view name, std::string_view what) {
  std::string shown = "File: ";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    shown += (byte < 32 || byte == 127 || (byte >= 0x80 && byte <= 0x9F)) ? '?' : c;
  }
  if (!what.empty()) {
    shown += ' ';
    shown += what;
  }
  return shown;
}

void FailOnFile(std::string_view name, const platform::DoorFileOpen& opened, int32_t location) {
  switch (opened.outcome) {
    case Outcome::kNotRegular:
      throw DoorFailure{kErrFileAccess, location, FileDetail(name, "is not a regular file")};
    case Outcome::kTooLarge:
      throw DoorFailure{
          kErrFileAccess, location,
          FileDetail(name, "is larger than " +
                               util::NumberText(platform::DoorFileLimit(opened.kind)) + " bytes")};
    case Outcome::kDirectory:
      throw DoorFailure{kErrFileAccess, location, FileDetail(name, "is a folder")};
    case Outcome::kUntrustedLink:
      throw DoorFailure{kErrPermissionDenied, location,
                        FileDetail(name, "is a link that neither the door's user nor root made")};
    case Outcome::kFailed:
    case Outcome::kOpened:
      break;
  }
  FailWithErrno(opened.error != 0 ? opened.error : EIO, location, FileDetail(name));
}

std::string ReadOpenedFile(std::string_view name, platform::DoorFileOpen& opened,
                           int32_t location) {
  std::string bytes;
  const int err = platform::ReadDoorFile(opened.file, opened.kind, bytes, opened.size);
  opened.file = platform::FileHandle();
  if (err == EFBIG) {
    opened.outcome = Outcome::kTooLarge;
    FailOnFile(name, opened, location);
  }
  if (err != 0) FailWithErrno(err, location, FileDetail(name));
  return bytes;
}

}  // namespace hostkit
