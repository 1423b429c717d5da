// The sysop's local screen and keyboard.
#pragma once

#include <string>
#include <string_view>

#include "hostkit/platform/cursor_model.h"

namespace hostkit::platform {

// Rows 1-24 are the text area; row 25 holds the status bar.
inline constexpr int kTextRows = 24;
inline constexpr int kStatusRow = 25;

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;

  // Takes door bytes (CP437 text and ANSI sequences) and keeps the cursor model up to date.
  // The bytes are gathered; Flush writes what has been gathered in one go.
  void Write(std::string_view bytes) {
    // A screen nobody sees takes nothing, not even the cursor's moves.
    if (Headless()) return;
    cursor_.Feed(bytes);
    gathered_.append(bytes);
  }

  // Writes the gathered bytes.
  void Flush() {
    if (gathered_.empty()) return;
    WriteBytes(gathered_);
    gathered_.clear();
  }

  // Bytes taken but not yet written.
  const std::string& Gathered() const { return gathered_; }

  // The next key without waiting: empty when none, one byte, or NUL + scan code for an
  // extended key.
  virtual std::string ReadKey() = 0;

  // True when a key can be read at once.
  virtual bool KeyWaiting() = 0;

  // Descriptor to wait on for keys, or -1 when the keyboard cannot be waited on.
  virtual int KeyboardFd() const { return -1; }

  // True when keyboard bytes are held back because they may start an escape sequence: the
  // keyboard must be looked at again within kEscapeWaitNanos even if nothing more comes.
  virtual bool Holding() const { return false; }

  // True when there is no local screen: output goes nowhere and no keys come.
  virtual bool Headless() const { return false; }

  // Start-up's one choice of the terminal's owner, made as soon as it knows the caller's
  // transport: the sysop's local screen, or headless because the caller is on it. A console
  // that waits for the choice touches nothing before it: its writes are held, and shown only
  // when the sysop owns the terminal. A later call changes nothing.
  virtual void Settle(bool /*headless*/) {}

  // False while the console waits for Settle.
  virtual bool Settled() const { return true; }

  // Puts the terminal back as the door found it. Safe to call more than once.
  virtual void Restore() {}

  const CursorModel& Cursor() const { return cursor_; }
  CursorModel& Cursor() { return cursor_; }

 protected:
  virtual void WriteBytes(std::string_view bytes) = 0;

 private:
  CursorModel cursor_;
  std::string gathered_;
};

}  // namespace hostkit::platform
