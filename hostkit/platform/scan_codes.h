// PC scan codes of the extended keys: what the door's key rules receive after a NUL for a key
// of the local keyboard or a caller's terminal.
#pragma once

namespace hostkit::platform {

inline constexpr int kScanF1 = 0x3B;  // F1-F10 are 0x3B-0x44
inline constexpr int kScanF11 = 0x85;
inline constexpr int kScanF12 = 0x86;
inline constexpr int kScanHome = 0x47;
inline constexpr int kScanUp = 0x48;
inline constexpr int kScanPageUp = 0x49;
inline constexpr int kScanLeft = 0x4B;
inline constexpr int kScanCentre = 0x4C;
inline constexpr int kScanRight = 0x4D;
inline constexpr int kScanEnd = 0x4F;
inline constexpr int kScanDown = 0x50;
inline constexpr int kScanPageDown = 0x51;
inline constexpr int kScanInsert = 0x52;
inline constexpr int kScanDelete = 0x53;
inline constexpr int kScanShiftTab = 0x0F;

}  // namespace hostkit::platform
