#pragma once
// The scenario language: which line runs which handler.
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace kb {

using CommandHandler = void (*)();

struct CommandEntry {
  int number;                                // the row's number, 1 to 111
  std::array<std::string_view, 3> keywords;  // alternative spellings; empty ones unused
  CommandHandler handler;
};

// Runs the line at the program counter: the four leading commands, the
// block rules, comments, then the first matching row of the table.  The
// answer is the row it ran, numbered as ClassifyLine numbers them, or
// kBlockLine for a line taken as a block's text or name.
int ExecuteLine();

// The row a line outside any block runs (for tests and tools): the row's
// number from 1 to 111 (6 is an assignment, 111 an error); 0 for an empty
// line, -1 to -4 for the leading commands, -5 for a comment.
int ClassifyLine(std::string_view line);
// Some of its answers.
inline constexpr int kCommentLine = -5;
inline constexpr int kBlockLine = -6;      // text of a dialogue block or text page, a declared name
inline constexpr int kLabelRow = 4;        // "＃ラベル"
inline constexpr int kGoRow = 5;           // "＃ＧＯ"
inline constexpr int kAssignmentLine = 6;  // a line with "＝"
inline constexpr int kTimeWaitRow = 7;     // "＃時間待ち"
inline constexpr int kNumberLabelLine = 95;  // "＃0" … "＃9"
inline constexpr int kBlockEndRow = 96;    // "＃＃＃＃"
inline constexpr int kNothingRow = 110;    // "＃ホゲテスト"

// The table itself, read only (for tests and tools): the four leading
// commands, then the rows in their order.  Rows 6 (assignment) and 95 (the
// number labels "＃0" … "＃9") have no keyword.
std::span<const CommandEntry> LeadingCommands();
std::span<const CommandEntry> CommandRows();

// The handler of the row a line outside any block runs; null for the
// leading commands, an empty line, a comment, an assignment and an unknown
// line.  The scenario checker runs the screen's rows with it.
CommandHandler RowHandler(std::string_view line);

// Every keyword of the table, leading commands included, in table order.
std::vector<std::string_view> CommandKeywords();

// Row 110 "＃ホゲテスト": nothing.
void CommandNothing();
// Row 111: any other line.
void CommandUnknown();

}  // namespace kb
