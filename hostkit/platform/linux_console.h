// The sysop's local screen and keyboard on Linux: the terminal on standard output (and its
// keyboard on standard input), or nothing at all.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "hostkit/platform/console.h"
#include "hostkit/platform/key_decoder.h"
#include "hostkit/platform/screen_fit.h"

namespace hostkit::platform {

// Who the terminal belongs to when the console is made.
enum class ConsoleStart {
  kLocalScreen,  // the sysop's: set up at once
  kHeadless,     // another part owns it
  kUntilSettled  // not known yet: nothing touches the terminal before Settle
};

class LinuxConsole : public LocalConsole {
 public:
  // The terminal on output_fd becomes the local screen (raw keyboard on input_fd when that is a
  // terminal too, rows 1-24 as the scroll region, row 25 for the status bar). When output_fd is
  // not a terminal, or headless is asked for (another part owns the terminal), the console is
  // headless. The descriptors stay open: the console never closes them.
  LinuxConsole(int input_fd, int output_fd, ConsoleStart start = ConsoleStart::kLocalScreen);
  ~LinuxConsole() override;
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  std::string ReadKey() override;
  bool KeyWaiting() override;
  int KeyboardFd() const override { return keyboard_fd_; }
  bool Holding() const override { return decoder_.Holding(); }
  bool Headless() const override { return headless_; }
  void Settle(bool headless) override;
  bool Settled() const override { return settled_; }
  // Terminal settings back, scroll region reset, attributes reset, cursor shown; the keyboard
  // is let go. Output still reaches the terminal afterwards. A console still waiting for its
  // owner becomes headless: what it held may have been meant for the caller's terminal.
  void Restore() override;

  // True when CP437 output is translated to UTF-8 for the terminal's locale.
  bool Utf8() const { return utf8_; }
  // The status bar's text in the window title, on a terminal without a row 25.
  const std::string& Title() const { return fit_.Title(); }

 protected:
  void WriteBytes(std::string_view bytes) override;

 private:
  // Raw keyboard, output without post-processing, and the restore armed for every end.
  void TakeTerminal(int input_fd);
  // Moves what the keyboard has sent into the decoder, and a finished key into ready_.
  void Pump();
  void WriteAll(std::string_view bytes);

  int input_fd_;
  int output_fd_;
  int keyboard_fd_ = -1;
  bool headless_;
  bool settled_ = true;
  // Writes made before the console was settled, for the sysop's screen once it is.
  std::string held_;
  bool utf8_ = false;
  bool output_failed_ = false;
  int restore_token_ = 0;
  KeyDecoder decoder_;
  std::deque<std::string> ready_;
  ScreenFit fit_;
  std::string fitted_;
  std::string translated_;
};

// The local console of the program: standard input and output, waiting for start-up to settle
// who owns them.
std::unique_ptr<LocalConsole> MakeLinuxConsole();

}  // namespace hostkit::platform
