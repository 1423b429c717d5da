// The prompt-text file: which requests read the file and which the cache answers, line ends,
// DOS-style names, and the failures of a missing file or line.
#include "hostkit/prompt_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"

namespace {

using hostkit::CurrentCall;
using hostkit::DoorFailure;
using hostkit::FetchPromptLine;

class PromptFile : public ::testing::Test {
 protected:
  // The failure a fetch raises; fails the test when there is none.
  DoorFailure FailureOf(int16_t n) {
    try {
      FetchPromptLine(n);
    } catch (const DoorFailure& failure) {
      return failure;
    }
    ADD_FAILURE() << "line " << n << " was fetched";
    return {};
  }

  testing_support::FakeCall call;
  testing_support::PromptFixture prompts;
};

TEST_F(PromptFile, ReadingALineCachesEveryLineBeforeIt) {
  EXPECT_EQ(FetchPromptLine(17), "Line 17");
  const auto& cache = CurrentCall().settings.prompt_line_cache;
  for (int i = 1; i <= 17; ++i)
    EXPECT_EQ(cache[static_cast<size_t>(i - 1)], "Line " + std::to_string(i));
  EXPECT_EQ(cache[17], "");

  // The file is not read again for a cached line: it may even be gone.
  std::filesystem::remove(prompts.prompt_path());
  EXPECT_EQ(FetchPromptLine(5), "Line 5");
  EXPECT_EQ(FetchPromptLine(17), "Line 17");
  EXPECT_EQ(FailureOf(18).error_number, hostkit::kErrFileNotFound);
}

TEST_F(PromptFile, LaterChangesShowOnlyForLinesNotYetCached) {
  FetchPromptLine(3);
  prompts.SetLine(2, "changed");
  prompts.SetLine(9, "new nine");
  EXPECT_EQ(FetchPromptLine(2), "Line 2");
  EXPECT_EQ(FetchPromptLine(9), "new nine");
}

TEST_F(PromptFile, AnEmptyLineIsReadAgainEachTime) {
  prompts.SetLine(4, "");
  EXPECT_EQ(FetchPromptLine(4), "");
  prompts.SetLine(4, "filled in");
  EXPECT_EQ(FetchPromptLine(4), "filled in");
}

TEST_F(PromptFile, LinesMayEndInCarriageReturnAndLineFeedOrLineFeedAlone) {
  {
    std::ofstream file(prompts.prompt_path(), std::ios::binary | std::ios::trunc);
    file << "first\r\nsecond\n\r\nfourth\r\r\nlast";
  }
  EXPECT_EQ(FetchPromptLine(5), "last");
  EXPECT_EQ(FetchPromptLine(1), "first");
  EXPECT_EQ(FetchPromptLine(2), "second");
  EXPECT_EQ(FetchPromptLine(3), "");
  // Only the line end's own carriage return goes.
  EXPECT_EQ(FetchPromptLine(4), "fourth\r");
}

TEST_F(PromptFile, DosStyleNameFindsTheFile) {
  CurrentCall().settings.prompt_file_path = prompts.dir() + "\\hostkit.txt";
  EXPECT_EQ(FetchPromptLine(1), "Line 1");
}

TEST_F(PromptFile, MissingFileLineOrNumberIsALibraryFailure) {
  prompts.KeepLines(10);
  EXPECT_EQ(FetchPromptLine(10), "Line 10");
  const DoorFailure past_end = FailureOf(11);
  EXPECT_EQ(past_end.error_number, hostkit::kErrPastEndOfFile);
  EXPECT_GE(past_end.location, 60000);

  for (int16_t n : {int16_t{0}, int16_t{101}}) EXPECT_EQ(FailureOf(n).error_number, 9);

  CurrentCall().settings.prompt_file_path = prompts.dir() + "/NOSUCH.TXT";
  const DoorFailure missing = FailureOf(20);
  EXPECT_EQ(missing.error_number, hostkit::kErrFileNotFound);
  EXPECT_GE(missing.location, 60000);
}

}  // namespace
