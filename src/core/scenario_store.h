#pragma once
// The loaded scenario: one file at a time, as fixed lines.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kb {

inline constexpr int kStoreLines = 5000;
inline constexpr int kLineBufferBytes = 105;
inline constexpr int kMaxLineBytes = 94;
inline constexpr int kMaxLineFeeds = 4499;
// A scenario file above this size is refused unread.  The store holds
// under half a megabyte; the rest is room for tab indentation, which the
// loader drops.
inline constexpr std::size_t kMaxScenarioFileBytes = std::size_t{4} << 20;

using LineBuffer = std::array<char, kLineBufferBytes>;

struct ScenarioStore {
  std::array<LineBuffer, kStoreLines> lines{};
  int lineCount = 0;  // lines of the last load, the two added empty lines included
  // The last LoadScenario refused a UTF-8 file it could not convert: the
  // page names the file, line and character, the store keeps the lines it
  // held, and callers leave the page as it is.
  int refusedText = 0;
  // Every line from this index on is empty: a load clears the lines below
  // it only, not the whole store.
  int filledLines = 0;
};

extern ScenarioStore scenarioStore;
// The index of the line that the next frame step executes.
extern int programCounter;

// Line i of the store; "" outside the store, so a handler that reads past
// the end of its arguments reads empty lines, never other memory.
std::string_view LineAt(int i);
// Replaces line i (inside the store) by text, cut to fit.
void SetLine(int i, std::string_view text);
// The index of the name line of the first label called name ("＃ラベル",
// then the name on the line after it), or -1.  The search always starts at
// the top of the scenario.
int FindLabel(std::string_view name);
// The line at the program counter.
inline std::string_view CurrentLine() { return LineAt(programCounter); }
// Moves the counter onto the next line and returns it.
inline std::string_view NextLine() { return LineAt(++programCounter); }

// Reads a scenario file into the store: 1 on success, 0 when it cannot be
// opened (reported) or is too long (reported, and the game ends).  In a
// plain game a UTF-8 file is converted to CP932 first; one holding a
// character without a CP932 form is refused (reported, refusedText set).
int LoadScenario(std::string_view fileName);
void NormalizeNumberLabels();
void CheckBlockBalance();
// How a line changes the block level: +1 for a choice or branch opener
// ("＃選択", "＃選択裏画面", "＃分岐…"; not "＃選択位置", "＃選択枠",
// "＃選択フォント", "＃選択反転色"), -1 for the closer "＃＃＃＃", else 0.
int BlockLevelStep(std::string_view line);

struct Utf8Problem;
// The page for a UTF-8 text file that could not be converted: its name,
// the line and the character (or bytes) that stopped it.  The message and
// the detail (CP932) serve the configuration file's box as well.
void ReportTextProblem(std::string_view fileName, const Utf8Problem& problem);
std::string_view TextProblemMessage(const Utf8Problem& problem);
std::string TextProblemDetail(std::string_view fileName, const Utf8Problem& problem);

enum class ScenarioLimit {
  None,
  TooManyLines,  // the 4500th line feed; the line count is 4500
  LineTooLong,   // a line of 95 bytes; the line count is its index
};
// Fills the store from the bytes of a scenario file as stored, by the
// loader's rules (text mode, unscrambling in a packed game, tabs dropped),
// and normalises the number labels.  On a limit it stops there and says
// which, without reporting: the scenario checker uses it as it is.
ScenarioLimit FillStore(std::string_view stored);

// Loads scenario text already in memory (the bytes as stored in the file);
// used by LoadScenario and by tests.  Returns 1, or 0 after a limit
// failure (which has been reported and has ended the game).
int LoadScenarioBytes(std::string_view stored, std::string_view fileName);

}  // namespace kb
