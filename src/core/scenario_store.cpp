/*
 * Holds the loaded scenario as fixed-size lines, with the program counter that walks them, and
 * loads a file into that store. LoadScenario reads the file under a size cap and, in a plain game,
 * converts UTF-8 to CP932. It then hands the bytes through LoadScenarioBytes to FillStore, which
 * unscrambles packed bytes, drops tabs, splits lines, appends two empty lines and normalises
 * number labels. A limit hit in FillStore becomes three error pages and the end of the game.
 * ReportTextProblem and CheckBlockBalance move programCounter onto the line at fault only for the
 * report, so the page points there, and restore it afterwards.
 */
#include "core/scenario_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/core_hooks.h"
#include "core/error_reporter.h"
#include "core/packed_mode.h"
#include "core/wait_state.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/utf8_text.h"

namespace kb {

ScenarioStore scenarioStore;
int programCounter = 0;

// Reads up to the first zero byte of the buffer. Every buffer holds one, because the store starts
// zeroed and SetLine and FillStore always terminate what they write.
std::string_view LineAt(int i) {
  if (i < 0 || i >= kStoreLines) return {};
  return std::string_view(scenarioStore.lines[static_cast<std::size_t>(i)].data());
}

int FindLabel(std::string_view name) {
  for (int i = 1; i <= scenarioStore.lineCount; ++i)
    if (LineAt(i) == name && StartsWith(LineAt(i - 1), "＃ラベル"_sj)) return i;
  return -1;
}

void SetLine(int i, std::string_view text) {
  if (i < 0 || i >= kStoreLines) return;
  LineBuffer& line = scenarioStore.lines[static_cast<std::size_t>(i)];
  // SjisCutLength picks how much of text fits in 104 bytes, leaving room for the terminator.
  // memmove rather than memcpy stays correct if text views this same line.
  std::size_t n = SjisCutLength(text, kLineBufferBytes - 1);
  std::memmove(line.data(), text.data(), n);
  line[n] = '\0';
  // Raising filledLines keeps its rule that every line from it on is empty, so the next FillStore
  // clears this line as well.
  scenarioStore.filledLines = std::max(scenarioStore.filledLines, i + 1);
}

namespace {

// The three pages of a read that went past the store's limits, the pauses
// between them, and the end of the game.
void FailOverlongScenario(std::string_view fileName, const char* first, const char* second,
                          const char* third) {
  Platform& platform = GetPlatform();
  ReportError(first, fileName);
  // The three pages stay up 5, 3 and 5 seconds, blocking the caller for 13 seconds before the game
  // ends.
  platform.Sleep(5000);
  ReportError(second, third);
  platform.Sleep(3000);
  ReportError("メモリーが破壊される恐れがあるので"_sj, "安全の為、３秒後に強制終了します"_sj);
  platform.Sleep(5000);
  if (coreHooks.endGame) coreHooks.endGame();
}

}  // namespace

std::string_view TextProblemMessage(const Utf8Problem& problem) {
  // A nonzero codePoint means the text decoded but one character has no CP932 form; zero means the
  // bytes were not valid UTF-8.
  return problem.codePoint != 0 ? "ＣＰ９３２（シフトＪＩＳ）にない文字があります"_sj
                                : "ＵＴＦ－８として読めないバイトがあります"_sj;
}

std::string TextProblemDetail(std::string_view fileName, const Utf8Problem& problem) {
  return Format("%s の %d 行目: %s"_sj, {fileName, problem.line, problem.Name()});
}

void ReportTextProblem(std::string_view fileName, const Utf8Problem& problem) {
  // The page and the trace count the line in the refused file.
  const int counter = programCounter;
  programCounter = problem.line - 1;
  ReportError(TextProblemMessage(problem), TextProblemDetail(fileName, problem));
  programCounter = counter;
}

ScenarioLimit FillStore(std::string_view stored) {
  // The clamp keeps a filledLines outside 0 to 5000 from indexing past the store. Only lines below
  // it can hold text, so clearing them empties the whole store.
  const int filled = std::clamp(scenarioStore.filledLines, 0, kStoreLines);
  for (int i = 0; i < filled; ++i) scenarioStore.lines[static_cast<std::size_t>(i)][0] = '\0';
  scenarioStore.filledLines = 0;
  // Text mode works on the bytes as stored, before unscrambling.
  const std::string text = TextModeBytes(stored);
  int j = 0, c = 0;
  for (char raw : text) {
    auto b = static_cast<unsigned char>(raw);
    // Unscrambling comes before the tab test, so in a packed game the unscrambled byte is the one
    // dropped as a tab.
    if (packedMode.packed) b ^= kByteKey;
    if (b == '\t') continue;
    // c is at most 94 here, because the check below stops the load when it reaches 95, so the
    // write stays inside the 105-byte buffer.
    LineBuffer& line = scenarioStore.lines[static_cast<std::size_t>(j)];
    line[static_cast<std::size_t>(c)] = static_cast<char>(b);
    if (b == '\n') {
      line[static_cast<std::size_t>(c)] = '\0';
      ++j;
      c = 0;
      if (j >= kMaxLineFeeds + 1) {
        scenarioStore.lineCount = j;
        scenarioStore.filledLines = j + 1;
        return ScenarioLimit::TooManyLines;
      }
    } else if (++c >= kMaxLineBytes + 1) {
      // The overlong line stays cut after its first 94 bytes.
      line[static_cast<std::size_t>(kMaxLineBytes)] = '\0';
      // lineCount is the index of the cut line, so it counts only the complete lines before it.
      scenarioStore.lineCount = j;
      scenarioStore.filledLines = j + 1;
      return ScenarioLimit::LineTooLong;
    }
  }
  // Ends the last line, then adds two empty lines, which lineCount includes. Example: "A\nB"
  // leaves "A", "B", "", "" and lineCount 4. j is at most 4499 here, so j + 2 stays inside the
  // store.
  scenarioStore.lines[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] = '\0';
  scenarioStore.lines[static_cast<std::size_t>(j + 1)][0] = '\0';
  scenarioStore.lines[static_cast<std::size_t>(j + 2)][0] = '\0';
  scenarioStore.lineCount = j + 3;
  scenarioStore.filledLines = j + 3;
  // Number labels are normalised only after a load that hit no limit.
  NormalizeNumberLabels();
  return ScenarioLimit::None;
}

int LoadScenarioBytes(std::string_view stored, std::string_view fileName) {
  switch (FillStore(stored)) {
    case ScenarioLimit::None: return 1;
    case ScenarioLimit::TooManyLines:
      FailOverlongScenario(fileName, "シナリオが４５００行を超えています"_sj, "長いシナリオは＃別シナリオなどを使って"_sj,
                           "分割するようにしてください"_sj);
      return 0;
    case ScenarioLimit::LineTooLong:
      FailOverlongScenario(fileName, "シナリオに９５文字を超えた行が存在します"_sj,
                           "シナリオは１行９４（全角４７）文字までです"_sj, "無理に実行するはメモリー上、危険です"_sj);
      return 0;
  }
  return 0;
}

int LoadScenario(std::string_view fileName) {
  // A file above 4 MiB is refused unread as TooLarge and reported with the same pages as too many
  // lines.
  FileRead read = ReadGameFileLimited(fileName, kMaxScenarioFileBytes);
  if (read.status == ReadStatus::TooLarge) {
    // Far beyond what the store holds: refused before it is read.
    FailOverlongScenario(fileName, "シナリオが４５００行を超えています"_sj,
                         "長いシナリオは＃別シナリオなどを使って"_sj, "分割するようにしてください"_sj);
    return 0;
  }
  // refusedText is cleared only once the file is under the cap. A refusal for size leaves it as
  // the previous load set it.
  scenarioStore.refusedText = 0;
  if (read.status != ReadStatus::Read) {
    ReportError("ファイルがオープンできません"_sj, fileName);
    return 0;
  }
  // A packed game's bytes go to FillStore as stored, still scrambled and without UTF-8 conversion,
  // because FillStore does the unscrambling.
  if (packedMode.packed) return LoadScenarioBytes(read.bytes, fileName);
  const GameText text = DecodeGameText(read.bytes);
  // FillStore is not called on a refused conversion, so the store keeps the previous scenario's
  // lines.
  if (!text.ok) {
    ReportTextProblem(fileName, text.problem);
    scenarioStore.refusedText = 1;
    return 0;
  }
  return LoadScenarioBytes(text.cp932, fileName);
}

// Rewrites each number label as "＃" followed by half-width digits. Digits after ＃, half- or
// full-width, are taken in order until any other character, and the rest of the line is dropped.
// Example: "＃１2３ここ" becomes "＃123". A line with no digit right after ＃ stays as it is.
void NormalizeNumberLabels() {
  const std::string_view sharp = "＃"_sj;
  const std::string_view fullDigits = "０１２３４５６７８９"_sj;
  // Runs to lineCount inclusive; after a load that index lies at or past filledLines, so it is an
  // empty line.
  for (int i = 0; i <= scenarioStore.lineCount && i < kStoreLines; ++i) {
    std::string_view line = LineAt(i);
    if (!StartsWith(line, sharp)) continue;
    // These lines start with a digit after ＃ but are not number labels, so they are left whole.
    if (StartsWith(line, "＃１文字"_sj) || StartsWith(line, "＃1文字"_sj)) continue;
    // Any line starting with four ＃ becomes exactly the closer, whatever followed it.
    if (StartsWith(line, "＃＃＃＃"_sj)) {
      SetLine(i, "＃＃＃＃"_sj);
      continue;
    }
    std::string digits;
    std::size_t p = sharp.size();
    while (p < line.size()) {
      unsigned char b = static_cast<unsigned char>(line[p]);
      if (b >= '0' && b <= '9') {
        digits.push_back(static_cast<char>(b));
        p += 1;
        continue;
      }
      bool full = false;
      // Comparing one full-width digit needs two bytes; a single last byte can only end the scan.
      if (p + 1 < line.size()) {
        for (int d = 0; d < 10; ++d) {
          if (line.substr(p, 2) == fullDigits.substr(static_cast<std::size_t>(d) * 2, 2)) {
            digits.push_back(static_cast<char>('0' + d));
            full = true;
            break;
          }
        }
      }
      if (!full) break;
      p += 2;
    }
    if (!digits.empty()) SetLine(i, std::string(sharp) + digits);
  }
}

int BlockLevelStep(std::string_view line) {
  if (StartsWith(line, "＃選択"_sj) && !SjisContains(line, "位置"_sj) && !SjisContains(line, "選択枠"_sj) &&
      !SjisContains(line, "選択フォント"_sj) && !SjisContains(line, "＃選択反転"_sj))
    return 1;
  if (StartsWith(line, "＃分岐"_sj)) return 1;
  if (StartsWith(line, "＃＃＃＃"_sj)) return -1;
  return 0;
}

void CheckBlockBalance() {
  if (scenarioStore.lineCount < 0) return;
  // The page points at the line to look at: the closer too many, or the
  // first opener left open.
  const int counter = programCounter;
  std::vector<int> open;
  for (int i = 0; i <= scenarioStore.lineCount && i < kStoreLines; ++i) {
    const int step = BlockLevelStep(LineAt(i));
    if (step > 0) open.push_back(i);
    if (step < 0 && !open.empty()) {
      open.pop_back();
    } else if (step < 0) {
      programCounter = i;
      ReportError("「＃＃＃＃」が多いか位置が違います。"_sj,
                  Format("%d 行目の「＃＃＃＃」をチェックしてください"_sj, {i + 1}));
      programCounter = counter;
      // Set only when something was reported; a balanced scenario leaves it as it was.
      frameState.balanceChecked = 1;
      return;
    }
  }
  if (!open.empty()) {
    programCounter = open.front();
    ReportError(Format("「＃＃＃＃」が %d 個 足りません"_sj, {static_cast<int>(open.size())}),
                "シナリオを再チェックしてください"_sj);
    programCounter = counter;
    frameState.balanceChecked = 1;
  }
}

}  // namespace kb
