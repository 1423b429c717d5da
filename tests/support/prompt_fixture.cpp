// The test prompt-text file and its folder.
#include "tests/support/prompt_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "hostkit/call.h"

namespace testing_support {

PromptFixture::PromptFixture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hostkit-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  dir_ = pattern;
  for (int n = 1; n <= 100; ++n) lines_.push_back("Line " + std::to_string(n));
  Write();
  hostkit::CurrentCall().settings.prompt_file_path = prompt_path();
  hostkit::CurrentCall().settings.error_log_path = log_path();
}

PromptFixture::~PromptFixture() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void PromptFixture::SetLine(int n, std::string text) {
  if (n > static_cast<int>(lines_.size())) lines_.resize(static_cast<size_t>(n));
  lines_[static_cast<size_t>(n - 1)] = std::move(text);
  Write();
}

void PromptFixture::KeepLines(int count) {
  if (count < static_cast<int>(lines_.size())) lines_.resize(static_cast<size_t>(count));
  Write();
}

std::string PromptFixture::LogText() const {
  std::ifstream file(log_path(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void PromptFixture::Write() const {
  // Line ends as the door's own files have them.
  std::ofstream file(prompt_path(), std::ios::binary | std::ios::trunc);
  for (const auto& line : lines_) file << line << "\r\n";
}

}  // namespace testing_support
