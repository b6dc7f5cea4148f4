/*
 * Writes and reads saved games as line-based text. The text holds a section of numeric variables,
 * one of string variables, the call history and the program counter; each section opens with a
 * header line, and a footer line closes the whole file. HandleSave and HandleLoad take their
 * arguments from the following scenario lines and move programCounter themselves. SaveGame builds
 * the text with SaveText and writes it to the saves area. LoadGame checks the whole file with
 * ParseSave, and for a "復帰" load also with ParseHistory, before any state changes. It then
 * restores the game with RestoreVariables or RestoreWithHistory. When scrambledSaves is set, the
 * bytes pass through ScrambleBytes and a temporary file in the saves area.
 */
#include "vars/saved_games.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "platform/cp932.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "vars/variables.h"

namespace kb {
namespace {

constexpr std::string_view kSaveTemp = "SAV_D_DMY";
constexpr std::string_view kLoadTemp = "LOD_D_DMY";

// The path the messages show: the folder saves go to, "\", the name.
std::string SavePath(std::string_view name) {
  // When the game folder is not writable, the path uses the saves area folder, converted to CP932.
  std::string folder = GameFolderWritable() ? std::string(gameConfig.gameFolder.view())
                                            : Utf8ToCp932(AreaFolder(FileArea::Saves));
  return folder + "\\" + std::string(name);
}

void TraceFile(const char* op, std::string_view name) {
  Trace("file", {TraceField::Utf8("op", op), TraceField::Text("name", name)});
}

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  text.push_back('\n');
}

std::string SaveText() {
  std::string text;
  // With n numeric and h string variables, the lines fall as follows. The string header is at 2n+2
  // and its count at 2n+3. The history header is at 2n+2h+4 and the depth at 2n+2h+5. Each level k
  // takes a name line and a return line. The counter comes last, just before the footer.
  AppendLine(text, "－－－－－－－－－－－－カタリベドリ変数データ"_sj);
  AppendLine(text, std::to_string(numericVariables.count));
  for (int i = 0; i < numericVariables.count; ++i) {
    AppendLine(text, numericVariables.names[static_cast<std::size_t>(i)].view());
    AppendLine(text, std::to_string(numericVariables.values[static_cast<std::size_t>(i)]));
  }
  AppendLine(text, "－－－－－－－－－－－－カタリベドリ文字変数データ"_sj);
  AppendLine(text, std::to_string(stringVariables.count));
  for (int j = 0; j < stringVariables.count; ++j) {
    AppendLine(text, stringVariables.names[static_cast<std::size_t>(j)].view());
    AppendLine(text, stringVariables.values[static_cast<std::size_t>(j)].view());
  }
  AppendLine(text, "－－－－－－別シナリオ履歴"_sj);
  // A depth outside the call table writes level 0 only.
  const int depth = callStack.depth >= 0 && callStack.depth < kCallLevels ? callStack.depth : 0;
  AppendLine(text, std::to_string(depth));
  for (int k = 0; k <= depth; ++k) {
    AppendLine(text, callStack.names[static_cast<std::size_t>(k)].view());
    AppendLine(text, std::to_string(callStack.returnLines[static_cast<std::size_t>(k)]));
  }
  AppendLine(text, "－－－－－今の行数"_sj);
  AppendLine(text, std::to_string(programCounter));
  AppendLine(text, "－－－－－－－－－－－－カタリベドリデータ終了"_sj);
  return text;
}

// Reports a failed write in the words of the step that failed.
void ReportWriteFailure(WriteStatus status, std::string_view path) {
  if (status == WriteStatus::NotCreated)
    ReportError("ファイルのオープンに失敗しました"_sj, path);
  else if (status == WriteStatus::WriteFailed)
    ReportError("書き込みエラー発生"_sj, "何らかのマシントラブルが考えられます"_sj);
  else
    ReportError("ファイルをクローズできません"_sj, "何らかのマシントラブルと考えられます"_sj);
}

// Writes the game to `name` in the saves folder.  The old file stays
// until the new one is whole on disk.
void SaveGame(std::string_view name) {
  const std::string path = SavePath(name);
  std::string bytes = TextModeWrite(SaveText());
  if (gameConfig.scrambledSaves) {
    // The plain text goes through its temporary file, whose scrambled copy
    // is what replaces the save.
    const WriteStatus plain = WriteGameFileStatus(kSaveTemp, bytes, FileArea::Saves);
    if (plain != WriteStatus::Written) {
      ReportWriteFailure(plain, path);
      return;
    }
    // The read-back is limited to the size just written. The temporary file is deleted whether or
    // not the read succeeded.
    FileRead copy = ReadGameFileLimited(kSaveTemp, bytes.size(), FileArea::Saves);
    DeleteGameFile(kSaveTemp, FileArea::Saves);
    if (copy.status != ReadStatus::Read) {
      ReportWriteFailure(WriteStatus::WriteFailed, path);
      return;
    }
    bytes = std::move(copy.bytes);
    ScrambleBytes(bytes);
  }
  const WriteStatus status = WriteGameFileStatus(name, bytes, FileArea::Saves, true);
  if (status != WriteStatus::Written) {
    ReportWriteFailure(status, path);
    return;
  }
  TraceFile("write", name);
}

// Strict decimal numbers: what a saved game writes, nothing else.
bool ParseDecimal(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  bool negative = false;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  // This refuses an empty text, a lone "-" and anything over 11 digits. Eleven digits stay below
  // 10^11, far inside int64.
  if (i >= text.size() || text.size() - i > 11) return false;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = negative ? -value : value;
  // The range check comes after the sign, so "-0" reads as 0.
  return out >= low && out <= high;
}

// The restored call path and position of a "復帰" load, checked whole
// before anything changes.
struct History {
  int depth = 0;
  std::vector<std::string> names;
  std::vector<int> returnLines;
  int counter = 0;
};

struct LoadedFile {
  std::vector<std::string_view> lines;
  int numericCount = 0, stringCount = 0;
};

// Splits and checks the file's text.  False after the report.
bool ParseSave(const std::string& text, std::string_view path, LoadedFile& file) {
  std::vector<std::string_view>& lines = file.lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Each line is held to kSaveLineBytes and the file to kSaveFileLines, before any content is
    // checked.
    if (end - start > static_cast<std::size_t>(kSaveLineBytes)) {
      ReportError("１行のデータが長すぎます（データ破壊）"_sj, path);
      return false;
    }
    if (lines.size() >= static_cast<std::size_t>(kSaveFileLines)) {
      ReportError("データ行が長すぎます（データ破壊）"_sj, path);
      return false;
    }
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  // An index outside the file gives an empty line. A damaged count then only fails a header check
  // instead of reading past the lines.
  auto line = [&](std::int64_t i) -> std::string_view {
    return i >= 0 && i < static_cast<std::int64_t>(lines.size()) ? lines[static_cast<std::size_t>(i)]
                                                                   : std::string_view();
  };
  if (!ByteContains(line(0), "－カタリベドリ変数データ"_sj)) {
    ReportError("データ形式が 違います"_sj, path);
    return false;
  }
  if (lines.empty() || !ByteContains(lines.back(), "－カタリベドリデータ終了"_sj)) {
    ReportError("フッター が破壊されています"_sj, path);
    return false;
  }
  std::int64_t n = 0, h = 0;
  // n is bounded by kNumericSlots before it is used to place the string header at 2n+2.
  if (!ParseDecimal(line(1), 0, kNumericSlots, n) || !ByteContains(line(2 * n + 2), "－カタリベドリ文字変数データ"_sj)) {
    ReportError(" カタリベドリ文字変数データが破壊されています"_sj, path);
    return false;
  }
  // h is bounded the same way, and the history header must then sit at 2n+2h+4.
  if (!ParseDecimal(line(2 * n + 3), 0, kStringVariableLimit, h) ||
      !ByteContains(line(2 * n + 2 * h + 4), "－別シナリオ履歴"_sj)) {
    ReportError("シナリオ履歴データ が破壊されています"_sj, path);
    return false;
  }
  // The count must equal the declared count. A declared name may match any line of the file, not
  // only a name line.
  bool matches = n == numericVariables.count;
  if (matches) {
    // Every declared name must be a whole line somewhere in the file.
    const std::unordered_set<std::string_view> present(lines.begin(), lines.end());
    for (int i = 0; matches && i < numericVariables.count; ++i)
      matches = present.count(numericVariables.names[static_cast<std::size_t>(i)].view()) > 0;
  }
  if (!matches) {
    ReportError("このデータは現在のゲームデータではありません"_sj, path);
    return false;
  }
  // The values themselves: numbers that a damaged file could make into
  // anything are refused here, with the data header's message.
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t value = 0;
    if (!ParseDecimal(line(3 + 2 * i), INT32_MIN, INT32_MAX, value)) {
      ReportError("データ形式が 違います"_sj, path);
      return false;
    }
  }
  file.numericCount = static_cast<int>(n);
  file.stringCount = static_cast<int>(h);
  return true;
}

// The "復帰" part: history and position.  False after the report.
bool ParseHistory(const LoadedFile& file, std::string_view path, History& history) {
  const auto& lines = file.lines;
  // base is the index of the depth line, so base+1 is the first call name. That line must contain
  // "start".
  const std::int64_t base = 2 * std::int64_t{file.numericCount} + 2 * std::int64_t{file.stringCount} + 5;
  auto line = [&](std::int64_t i) -> std::string_view {
    return i >= 0 && i < static_cast<std::int64_t>(lines.size()) ? lines[static_cast<std::size_t>(i)]
                                                                   : std::string_view();
  };
  auto broken = [&] {
    ReportError("シナリオ復帰データが破壊されています"_sj, path);
    return false;
  };
  if (!SjisContains(line(base + 1), "start"_sj)) return broken();
  std::int64_t d = 0;
  // The depth must be a valid call level, from 0 to kCallLevels - 1.
  if (!ParseDecimal(line(base), 0, kCallLevels - 1, d)) return broken();
  history.depth = static_cast<int>(d);
  for (std::int64_t k = 0; k <= d; ++k) {
    const std::string_view name = line(base + 1 + 2 * k);
    std::int64_t returnLine = 0;
    // A return line of -1 is accepted, along with the lines of the store.
    if (name.empty() || name.size() >= static_cast<std::size_t>(kCallNameBytes) ||
        !ParseDecimal(line(base + 2 + 2 * k), -1, kStoreLines - 1, returnLine))
      return broken();
    history.names.emplace_back(name);
    history.returnLines.push_back(static_cast<int>(returnLine));
  }
  std::int64_t counter = 0;
  // The counter sits after the d+1 name and return pairs and the "今の行数" header line.
  if (!ParseDecimal(line(base + 2 * d + 4), 0, kStoreLines - 1, counter)) return broken();
  history.counter = static_cast<int>(counter);
  return true;
}

void RestoreVariables(const LoadedFile& file) {
  // Everything is cleared first, so no variable that is missing from the file survives the load.
  ClearVariables();
  // The counts were checked against the tables when the file was parsed.
  numericVariables.count = file.numericCount;
  for (int i = 0; i < file.numericCount; ++i) {
    numericVariables.names[static_cast<std::size_t>(i)].Set(file.lines[static_cast<std::size_t>(2 + 2 * i)]);
    std::int64_t value = 0;
    // ParseSave already accepted this value, so its result is not checked again.
    ParseDecimal(file.lines[static_cast<std::size_t>(3 + 2 * i)], INT32_MIN, INT32_MAX, value);
    numericVariables.values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(value);
  }
  // The index is rebuilt only once all numeric names are in place.
  RebuildNameIndex();
  // 2n+4 is the first string name line, just after the string count.
  const int base = 2 * file.numericCount + 4;
  stringVariables.count = file.stringCount;
  for (int j = 0; j < file.stringCount; ++j) {
    stringVariables.names[static_cast<std::size_t>(j)].Set(file.lines[static_cast<std::size_t>(base + 2 * j)]);
    SetStringValue(j, file.lines[static_cast<std::size_t>(base + 2 * j + 1)]);
  }
}

// Loads the scenario of the restored level, then restores the variables
// and moves there.  The store is kept aside so that a counter beyond the
// loaded file is refused with nothing changed.  A missing scenario is
// reported after the variables were restored.
bool RestoreWithHistory(const LoadedFile& file, const History& history, std::string_view path) {
  const std::string& current = history.names[static_cast<std::size_t>(history.depth)];
  if (ProbePath(current) != 2) {
    RestoreVariables(file);
    ReportError("復帰先のシナリオが見つかりません"_sj, current);
    return false;
  }
  auto saved = std::make_unique<ScenarioStore>(scenarioStore);
  if (!LoadScenario(current)) {
    scenarioStore = *saved;
    RestoreVariables(file);
    return false;
  }
  // The counter is checked against the newly loaded scenario. On failure the old store comes back
  // and the variables are left untouched.
  if (history.counter >= scenarioStore.lineCount) {
    scenarioStore = *saved;
    ReportError("シナリオ復帰データが破壊されています"_sj, path);
    return false;
  }
  RestoreVariables(file);
  callStack.depth = history.depth;
  for (int k = 0; k <= history.depth; ++k) {
    callStack.names[static_cast<std::size_t>(k)].Set(history.names[static_cast<std::size_t>(k)]);
    callStack.returnLines[static_cast<std::size_t>(k)] = history.returnLines[static_cast<std::size_t>(k)];
  }
  // Execution continues from the saved counter in the restored scenario.
  programCounter = history.counter;
  return true;
}

// Reads the file named on the line after the "＃ロード" line and restores
// the game.  False when the load failed.
bool LoadGame() {
  // A "復帰" on the command line selects a load that also restores the history.
  const bool restore = SjisContains(CurrentLine(), "復帰"_sj);
  const std::string name(NextLine());
  const std::string path = SavePath(name);
  std::string_view source = name;
  if (gameConfig.scrambledSaves) {
    // The unscrambled bytes go to the temporary file. If the read fails for another reason, the
    // temporary file is gone, so the read below reports "ファイルが開けません".
    FileRead scrambled = ReadGameFileLimited(name, kMaxSaveFileBytes, FileArea::Saves);
    if (scrambled.status == ReadStatus::Read) {
      ScrambleBytes(scrambled.bytes);
      WriteGameFile(kLoadTemp, scrambled.bytes, FileArea::Saves);
    } else {
      DeleteGameFile(kLoadTemp, FileArea::Saves);  // never an older copy instead
      if (scrambled.status == ReadStatus::TooLarge) {
        ReportError("データ行が長すぎます（データ破壊）"_sj, path);
        return false;
      }
    }
    source = kLoadTemp;
  }
  FileRead read = ReadGameFileLimited(source, kMaxSaveFileBytes, FileArea::Saves);
  // The temporary file exists only between these two reads.
  if (gameConfig.scrambledSaves) DeleteGameFile(kLoadTemp, FileArea::Saves);
  if (read.status == ReadStatus::TooLarge) {
    ReportError("データ行が長すぎます（データ破壊）"_sj, path);
    return false;
  }
  if (read.status != ReadStatus::Read) {
    ReportError("ファイルが開けません"_sj, path);
    return false;
  }
  const std::string text = TextModeBytes(read.bytes);
  LoadedFile file;
  if (!ParseSave(text, path, file)) return false;
  History history;
  if (restore && !ParseHistory(file, path, history)) return false;
  // A plain load restores only the variables and counts as a success once the file has parsed.
  const bool restored = restore ? RestoreWithHistory(file, history, path) : (RestoreVariables(file), true);
  // The display is redrawn even when restoring with the history failed.
  RedrawVariablesShown();
  return restored;
}

}  // namespace

void HandleSave() {
  LockDeclarations();
  const bool confirm = SjisContains(CurrentLine(), "確認"_sj);
  const std::string name(NextLine());
  // Without "確認", the command takes a single argument line, the file name.
  if (!confirm) {
    if (name.empty()) {
      ReportError("＃セーブするファイル名がありません"_sj, "");
      return;
    }
    SaveGame(name);
    return;
  }
  const std::string label(NextLine());
  if (name.empty()) {
    ReportError("＃セーブ（上書き確認）する"_sj, "ファイル名がありません"_sj);
    return;
  }
  if (label.empty()) {
    ReportError("＃セーブ上書き確認時の"_sj, "ラベル名がありません"_sj);
    return;
  }
  // If the file is not there, the save goes ahead. If it already exists, nothing is written and
  // execution jumps to the label.
  if (ProbeGamePath(name, FileArea::Saves) == PathKind::Missing) {
    SaveGame(name);
    return;
  }
  const int i = FindLabel(label);
  if (i < 0) {
    ReportError("上書き確認時のラベルが見つかりません"_sj, label);
    return;
  }
  programCounter = i;
}

void HandleLoad() {
  LockDeclarations();
  if (!SjisContains(CurrentLine(), "確認"_sj)) {
    // The name line is only peeked here. When it is empty, the counter steps over it by hand,
    // since LoadGame, which would read it, is not called.
    if (LineAt(programCounter + 1).empty()) {
      ++programCounter;
      ReportError("＃ロードするファイル名がありません"_sj, "");
      return;
    }
    LoadGame();
    return;
  }
  // Both argument lines are peeked without moving the counter, so each branch below moves it
  // itself.
  const std::string name(LineAt(programCounter + 1));
  const std::string label(LineAt(programCounter + 2));
  if (name.empty()) {
    programCounter += 2;
    ReportError("＃ロード（ファイル確認）する"_sj, "ファイル名がありません"_sj);
    return;
  }
  if (label.empty()) {
    programCounter += 2;
    ReportError("＃ロード確認時（指定ファイルがない場合）の"_sj, "飛び先ラベル名がありません"_sj);
    return;
  }
  // LoadGame reads the name line itself with NextLine.
  if (ProbeGamePath(name, FileArea::Saves) == PathKind::File) {
    // The counter ends one line further: over the label line, or past the
    // restored position.
    LoadGame();
    ++programCounter;
    return;
  }
  // Both argument lines are skipped first, so a label that is not found leaves the counter after
  // them.
  programCounter += 2;
  const int i = FindLabel(label);
  if (i < 0) {
    ReportError("＃ロード確認時のラベルが見つかりません"_sj, label);
    return;
  }
  programCounter = i;
}

}  // namespace kb
