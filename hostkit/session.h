// Who is calling and how this session runs: the caller as the drop file gives them, the sysop's
// settings from the configuration and the command words, and the few values that only meant
// something on a DOS machine, kept apart so that the drop files can be read and written whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hostkit {

struct CallerInfo {
  std::string user_name;
  std::string sysop_name;
  std::string board_name;
  int16_t node_number = 0;
  int32_t baud_rate = 0;
  // No line to a caller: the sysop plays at the local screen.
  bool local_mode = false;
  // As the drop file gives it: 1 for ANSI; some formats hold other numbers, which the print
  // path reads as ANSI and the status bar does not.
  int16_t ansi_enabled = 0;
};

// A sysop's choice of colour, music or sound for the local screen: on, off, or (until start-up
// settles it) not set.
enum class SysopChoice : int16_t { kNotSet = -1, kOff = 0, kOn = 1 };

struct SessionSettings {
  // 0 for a local call; otherwise the caller's port, whose carrier the guards watch.
  int16_t com_port = 0;
  SysopChoice colour_option = SysopChoice::kOff;
  SysopChoice music_option = SysopChoice::kOff;
  SysopChoice sound_option = SysopChoice::kOff;
  bool music_enabled = false;
  bool sound_enabled = false;
  std::string drop_file_path;
  std::string prompt_line1;
  std::string prompt_file_path;
  std::string error_log_path;
  std::string score_file_path;
  std::string leader_file_path;
  std::string default_score_record;
  int16_t score_table_size = 0;
  bool show_closing_screen = false;
  // Lines 1-100 of the prompt-text file as they are fetched (line n at index n - 1); empty until
  // fetched.
  std::array<std::string, 100> prompt_line_cache;
};

// What only a DOS machine had. The drop files and the command words still name these, and the
// line request passes the port values on; Linux itself shares every open and always multitasks.
struct DosMachine {
  int16_t com_irq = 0;
  int16_t use_fossil = 0;
  int16_t flow_control = 0;
  bool file_sharing = false;
  bool multitasker_present = false;
};

}  // namespace hostkit
