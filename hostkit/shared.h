// The shared record: the one set of named fields through which the game and every part of the
// door library exchange state during a call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hostkit {

// Every field starts as the program starts: numbers 0, texts empty. Start-up fills in its
// built-in values (SetBuiltInValues) before anything reads them.
struct SharedRecord {
  // Game identity, written by the game before start-up.
  std::string GameTitle;
  std::string GameVersion;
  std::string GameBaseName;
  int16_t ExtraScoreCount = 0;
  int16_t ScoreKind = 0;
  int16_t ScoreOrder = 0;
  // The game's author, named on the opening screen.
  std::string AuthorCredit;
  // The opening screen's copyright years up to the current one, which follows it ("1994-").
  std::string CopyrightYearsText;
  std::string OpeningText1;
  std::string OpeningText2;
  std::string OpeningText3;
  std::string OpeningText4;
  std::string ClosingCreditText;

  // Caller and configuration, written by start-up and the drop-file reader.
  std::string UserName;
  std::string SysopName;
  std::string BoardName;
  int16_t NodeNumber = 0;
  int32_t BaudRate = 0;
  int16_t ComPort = 0;
  int16_t ComIrq = 0;
  int16_t UseFossil = 0;
  int16_t FlowControl = 0;
  int16_t LocalMode = 0;
  int16_t AnsiEnabled = 0;
  int16_t ColourOption = 0;
  int16_t MusicOption = 0;
  int16_t SoundOption = 0;
  int16_t MusicEnabled = 0;
  int16_t SoundEnabled = 0;
  int16_t FileSharing = 0;
  int16_t MultitaskerPresent = 0;
  std::string DropFilePath;
  std::string PromptLine1;
  std::string PromptFilePath;
  std::string ErrorLogPath;
  std::string ScoreFilePath;
  std::string LeaderFilePath;
  std::string DefaultScoreRecord;
  int16_t ScoreTableSize = 0;
  int16_t ShowClosingScreen = 0;
  // Slots 1-100 hold prompt-text lines as they are fetched; slot 0 is unused.
  std::array<std::string, 101> PromptLineCache;

  // Fixed texts.
  std::string LineEnd;
  std::string EscapeChar;
  std::string FormFeedChar;
  std::string ClearScreenSeq;
  std::string BackspaceErase;

  // Time. StartSeconds is the time of day start-up ran at; the rules count elapsed time on the
  // monotonic clock (the call's TimeState).
  int32_t StartSeconds = 0;
  int32_t TimeAllowedSeconds = 0;
  int32_t SecondsLeft = 0;
  int16_t MinutesLeft = 0;
  int16_t LastWarnedMinutes = 0;
  int16_t IdleTimerArmed = 0;
  std::string StartTimeText;
  std::string StatusText40;
  std::string StatusText80;

  // Output state.
  int16_t CurrentForeground = 0;
  int16_t CurrentBackground = 0;
  std::string PendingColourSeq;
  std::string PendingCursorSeq;
  int16_t CursorRow = 0;
  int16_t CursorColumn = 0;
  int16_t ScreenWidth = 0;

  // One-shot requests, set just before the print or input they concern.
  int16_t SpacedCapsNextLine = 0;
  int16_t CentreNextLine = 0;
  int16_t HighlightNextLine = 0;
  std::string HighlightUpperColour;
  std::string HighlightLowerColour;
  std::string HighlightDigitColour;
  std::string HighlightBracketColour;
  std::string HighlightOverrideColour;
  int16_t InputMaxLength = 0;
  int16_t InputCase = 0;
  int16_t LineInputActive = 0;

  // Pause prompts.
  int16_t NonStop = 0;
  int16_t ContinueAnswer = 0;

  // Score values handed between the game and the score table.
  double CallerScore = 0;
  std::string ExtraScoreValue1;
  std::string ExtraScoreValue2;
  std::string ExtraScoreValue3;
};

// Start-up's first step: the built-in values every call begins with.
void SetBuiltInValues(SharedRecord& shared);

// The record of the call in progress.
SharedRecord& Shared();

}  // namespace hostkit
