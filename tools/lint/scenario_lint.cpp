#include "lint/scenario_lint.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/utf8_text.h"
#include "script/branches.h"
#include "script/labels.h"
#include "shell/command_table.h"
#include "shell/font_folder.h"
#include "shell/startup.h"
#include "text/message_window.h"
#include "text/text_output.h"
#include "text/text_style.h"
#include "vars/references.h"
#include "vars/variables.h"

namespace kb {
namespace {

// Row numbers of the command table that the checker treats by hand: their
// argument lines depend on the line or on what follows.
constexpr int kRowBranchRange = 1, kRowBranchMaximum = 2, kRowBranchText = 3, kRowLabel = 4, kRowGo = 5,
              kRowAssignment = 6, kRowPictureFolder = 8, kRowSoundFolder = 9, kRowScenarioFolder = 10,
              kRowBackScreenChoice = 46, kRowChoicePosition = 47, kRowTextChoice = 51, kRowCall = 91,
              kRowRightClick = 92, kRowNumberLabel = 95, kRowTyping = 109, kRowUnknown = 111;

enum class FileKind { None, Picture, Sound, Midi, Mp3, Movie };

// The rows whose handlers the checker does not run, because what they do
// reaches beyond the screen (sound, music, movies, saved games, the end of
// the game) or depends on variables declared anywhere in the game: how
// each reads the lines after it, and which file it names.  A row missing
// here and from the rows treated by hand is run with the game's own
// handler on the checker's screen (see RunOnScreen), which reads its
// argument lines and looks for its files as the game does.
struct ArgRule {
  int row;
  int lines;                 // argument lines; the file, if any, is the first
  FileKind kind = FileKind::None;
  const char* missing = "";  // the game's message for a missing file (CP932)
  bool folderWord = false;   // with "のパス" the one line sets the kind's folder
  bool stopWord = false;     // with "止め" there is no argument
};

// clang-format off
const ArgRule kArgRules[] = {
    {55, 1, FileKind::Sound, "音ループのファイルがありません"_sj},
    {56, 0},
    {57, 1, FileKind::Sound, "音のファイルがありません"_sj},
    {58, 0},
    {60, 1, FileKind::Midi, "ＭＩＤＩファイルがありません"_sj, true, true},
    {61, 1, FileKind::Mp3, "ＭＰ３ファイルがありません"_sj, true, true},
    {98, 0}, {104, 2}, {105, 0}, {106, 0},  // ＃クリック位置 reads its variables after the click
    {108, 1, FileKind::Movie, "ムービーのファイル名が違います"_sj, true},
};
// clang-format on

// Rows not run whose argument lines vary: passed over up to the next
// command, comment or empty line.  Variables: ＃ランダム, ＃変数表示位置,
// ＃変数表示フォント, ＃変数表示, ＃切り直し, ＃マシンチェック; beyond the
// screen: ＃セーブ, ＃ロード, ＃音設定, ＃ＣＤ, ＃フォント, ＃タイピング.
constexpr int kRowsPassedOver[] = {37, 38, 39, 40, 41, 101, 52, 53, 54, 59, 94, 109};

const ArgRule* RuleOf(int row) {
  for (const ArgRule& r : kArgRules)
    if (r.row == row) return &r;
  return nullptr;
}

// Errors that depend on the values variables hold while the game runs, not
// on the text: the checker, whose variables are all 0, passes them over.
bool DependsOnValues(std::string_view message) {
  for (std::string_view word : {"０で割っています"_sj, "０では剰余できません"_sj, "絶対値が１千万を超しました"_sj,
                                "配列変数の中身が間違っています"_sj, "計算結果？"_sj})
    if (SjisContains(message, word)) return true;
  return false;
}

// Errors that depend on what the game did before the line (an animation
// prepared, a wipe pattern set, a scroll running), which the order of the
// lines in a file does not tell.
bool DependsOnState(std::string_view message) {
  for (std::string_view word : {"準備がされていません"_sj, "ワイプパターンが定義されていません"_sj, "使用時には"_sj,
                                "（通常の）＃疑似カーソルを"_sj, "スクロールしていません"_sj})
    if (SjisContains(message, word)) return true;
  return false;
}

std::string ShownName(std::string_view cp932) {
  std::string name = Cp932ToUtf8(cp932);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// The line with its half-width "#" made full-width, when that makes it a
// command the game knows ("#セリフ" -> "＃セリフ"); else "".
std::string HalfWidthCommand(std::string_view line) {
  if (line.empty() || line[0] != '#') return {};
  const std::string_view sharp = "＃"_sj;
  std::string full(sharp);
  full += line.substr(1);
  const int row = ClassifyLine(full);
  return row != kRowUnknown && row != kRowAssignment && row != kRowNumberLabel ? full : std::string();
}

// The characters of CP932 text, one code each.
std::vector<unsigned> Characters(std::string_view text) {
  std::vector<unsigned> out;
  for (std::size_t at = 0; at < text.size();) {
    const Cp932Char c = DecodeCp932(text, at);
    out.push_back(c.code);
    at += static_cast<std::size_t>(c.bytes);
  }
  return out;
}

// The edit distance from each of a's first 0 .. aLength characters to b,
// into `out`: one table walk gives them all.  Distances above `limit` are
// of no interest: once every cell of a row is above it, so is every later
// prefix, and the walk stops there with limit + 1 for the rest.  `row` is
// the walk's working row, kept by the caller from one keyword to the next.
void PrefixEditDistances(const std::vector<unsigned>& a, std::size_t aLength, const std::vector<unsigned>& b,
                         std::size_t limit, std::vector<std::size_t>& row, std::vector<std::size_t>& out) {
  const std::size_t n = b.size();
  row.resize(n + 1);
  out.assign(aLength + 1, limit + 1);
  std::size_t* r = row.data();
  const unsigned* bc = b.data();
  for (std::size_t j = 0; j <= n; ++j) r[j] = j;
  out[0] = n;
  for (std::size_t i = 1; i <= aLength; ++i) {
    const unsigned ai = a[i - 1];
    std::size_t diagonal = r[0];
    r[0] = i;
    std::size_t rowLeast = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const std::size_t above = r[j];
      const std::size_t cell = std::min({above + 1, r[j - 1] + 1, diagonal + (ai == bc[j - 1] ? 0 : 1)});
      r[j] = cell;
      diagonal = above;
      if (cell < rowLeast) rowLeast = cell;
    }
    out[i] = r[n];
    if (rowLeast > limit) return;
  }
}

// What an unknown line most likely meant, for its finding (CP932): the
// command with a full-width "#", or the keyword nearest to the line's start
// by edit distance (at most a third of the keyword's characters).
std::string Hint(std::string_view line) {
  const std::string command = HalfWidthCommand(line);
  if (!command.empty()) return Utf8ToCp932(" (a half-width \"#\": did you mean ") + command + ")";
  if (!StartsWith(line, "＃"_sj)) return {};
  // The keywords as characters, made once: the table never changes.
  static const std::vector<std::pair<std::string_view, std::vector<unsigned>>> keywords = [] {
    std::vector<std::pair<std::string_view, std::vector<unsigned>>> out;
    for (std::string_view keyword : CommandKeywords()) out.emplace_back(keyword, Characters(keyword));
    return out;
  }();
  const std::vector<unsigned> chars = Characters(line.substr(0, 64));
  // The line's characters as a set of codes: a keyword's characters that
  // the line has nowhere can only be changed or dropped, so their count is
  // a floor under every distance to it, found without the table walk.
  // The set is one bit a code (codes above it count as present, which
  // keeps the floor a floor), emptied again when the hint is found.
  constexpr unsigned kCodes = 1u << 16;
  thread_local std::uint64_t present[kCodes / 64] = {};
  for (unsigned c : chars)
    if (c < kCodes) present[c >> 6] |= std::uint64_t{1} << (c & 63);
  struct Empty {
    const std::vector<unsigned>& chars;
    ~Empty() {
      for (unsigned c : chars)
        if (c < kCodes) present[c >> 6] = 0;
    }
  } empty{chars};
  const auto missing = [&](const std::vector<unsigned>& k) {
    std::size_t n = 0;
    for (unsigned c : k) n += c < kCodes && !((present[c >> 6] >> (c & 63)) & 1) ? 1 : 0;
    return n;
  };
  std::string_view best;
  std::size_t bestDistance = 0;
  std::vector<std::size_t> row;
  std::vector<std::size_t> distances;
  for (const auto& [keyword, k] : keywords) {
    const std::size_t allowed = (k.size() - 1) / 3;  // "＃" is not counted
    if (allowed == 0) continue;
    const std::size_t longest = std::min(chars.size(), k.size() + 2);
    const std::size_t shortest = k.size() > 2 ? k.size() - 2 : 1;
    if (shortest > longest) continue;
    // Only a keyword nearer than the best so far can take its place.
    if (!best.empty() && bestDistance == 0) break;
    const std::size_t limit = best.empty() ? allowed : std::min(allowed, bestDistance - 1);
    if (missing(k) > limit) continue;
    PrefixEditDistances(chars, longest, k, limit, row, distances);
    for (std::size_t length = shortest; length <= longest; ++length) {
      const std::size_t d = distances[length];
      if (d <= allowed && (best.empty() || d < bestDistance)) {
        best = keyword;
        bestDistance = d;
      }
    }
  }
  if (best.empty()) return {};
  return Utf8ToCp932(" (did you mean ") + std::string(best) + ")";
}

// The checker's surfaces, kept from one game to the next: a tool that
// checks many games (or the same one again and again) makes them once.
// What is drawn on them is never read back.
SurfaceSet keptSurfaces;

class Checker {
 public:
  std::vector<LintFinding> Run() {
    std::string start;
    if (ProbePath("start.st1") == 2) {
      EnterPackedMode();
      start = "start.st1";
    } else if (ProbePath("start.txt") == 2) {
      start = "start.txt";
    } else {
      Add("start.txt", 0, true, "startシナリオがありません"_sj, "");
      return findings_;
    }
    queue_.push_back({start, MediaPaths{}});
    seen_.insert(start);
    while (!queue_.empty()) {
      Pending next = queue_.front();
      queue_.pop_front();
      CheckFile(next.file, next.paths);
    }
    // Labels asked for by calls into other files, once every call is known.
    for (const auto& [path, wants] : wantedLabels_) {
      std::optional<std::string> bytes = ReadScenarioText(path, false);
      if (!bytes) continue;
      FillStore(*bytes);
      for (const WantedLabel& w : wants)
        if (FindLabel(w.label) < 0) Add(w.fromFile, w.line, true, "該当するラベルが見つかりません"_sj, w.label);
    }
    // Variables are declared for the whole game, wherever the declaration
    // stands: expressions are checked once every file has been read.
    for (const Deferred& d : deferred_) d.check();
    std::stable_sort(findings_.begin(), findings_.end(), [this](const LintFinding& a, const LintFinding& b) {
      const int fa = order_[a.file], fb = order_[b.file];
      return fa != fb ? fa < fb : a.line < b.line;
    });
    return findings_;
  }

 private:
  struct Pending {
    std::string file;  // the game path (CP932), as the game builds it
    MediaPaths paths;  // the folders in force where it is first called
  };
  struct Deferred {
    std::function<void()> check;
  };
  struct WantedLabel {
    std::string label, fromFile;
    int line;
  };

  void Add(std::string_view file, int line, bool error, std::string_view message, std::string_view detail) {
    std::string text = Cp932ToUtf8(message);
    if (!detail.empty()) text += ": " + Cp932ToUtf8(detail);
    findings_.push_back({ShownName(file), line, error, text});
  }

  // Runs one of the game's own routines and turns what it puts on the
  // error page into a finding.
  void Capture(const std::string& file, int line, const std::function<void()>& run) {
    errorReporter.errorsOff = 0;
    errorReporter.lastLine = 0;
    run();
    if (errorReporter.lastLine != 0 && !DependsOnValues(errorReporter.lastMessage))
      Add(file, line, true, errorReporter.lastMessage, errorReporter.lastDetail);
  }

  void CheckExpression(const std::string& file, int line, std::string_view text) {
    const std::string copy(text);
    deferred_.push_back({[this, file, line, copy] {
      Capture(file, line, [&] {
        ComputedNumber n = ComputeNumber(copy);
        if (!n.ok && !DependsOnValues(n.error.view())) ReportError(n.error.view(), copy);
      });
    }});
  }

  void CheckTextReferences(const std::string& file, int line, std::string_view text) {
    if (!SjisContains(text, "＃（"_sj) && !SjisContains(text, "”（"_sj)) return;
    const std::string copy(text);
    deferred_.push_back({[this, file, line, copy] {
      Capture(file, line, [&] {
        WorkingText out;
        programCounter = -1;  // the page's detail is the line itself
        ExpandTextReferences(copy, NumberStyle::Plain, out);
      });
    }});
  }

  void CheckAssignment(const std::string& file, int line, std::string_view text) {
    const std::string copy(text);
    deferred_.push_back({[this, file, line, copy] { Capture(file, line, [&] { ExecuteAssignment(copy); }); }});
  }

  void CheckStringVariable(const std::string& file, int line, std::string_view name) {
    const std::string copy(name);
    deferred_.push_back({[this, file, line, copy] {
      if (FindStringVariable(copy) < 0) Add(file, line, true, "該当する文字変数が宣言されていません"_sj, copy);
    }});
  }

  // Whether a file is there; one found only under another letter case
  // works here but not where names are compared exactly.
  bool FileThere(std::string_view path, std::string& caseHazard) {
    if (ProbePath(path) != 2) return false;
    std::optional<std::string> host = ResolveGamePath(path, true);
    const std::string wanted = ShownName(path);
    if (host && host->size() >= wanted.size() &&
        host->compare(host->size() - wanted.size(), wanted.size(), wanted) != 0)
      caseHazard = host->substr(host->size() - wanted.size());
    return true;
  }

  void CheckFileArgument(const std::string& file, int line, FileKind kind, std::string_view name,
                         std::string_view missing) {
    std::vector<std::string> paths;
    switch (kind) {
      case FileKind::None: return;
      case FileKind::Picture:
        paths = {PicturePath(name), JpegPicturePath(name)};
        break;
      case FileKind::Sound:
        paths = {std::string(mediaPaths.sound.view()) + std::string(name) + std::string(packedMode.waveExt.view())};
        break;
      case FileKind::Midi:
        paths = {std::string(mediaPaths.midi.view()) + std::string(name) + std::string(packedMode.midiExt.view())};
        break;
      case FileKind::Mp3:
        paths = {std::string(mediaPaths.mp3.view()) + std::string(name) + std::string(packedMode.mp3Ext.view())};
        break;
      case FileKind::Movie:
        paths = {std::string(mediaPaths.movie.view()) + std::string(name) + std::string(packedMode.movieExt.view())};
        break;
    }
    CheckPaths(file, line, paths, missing, name);
  }

  void CheckPaths(const std::string& file, int line, const std::vector<std::string>& paths,
                  std::string_view missing, std::string_view name) {
    for (const std::string& path : paths) {
      std::string hazard;
      if (FileThere(path, hazard)) {
        if (!hazard.empty())
          Add(file, line, false, Utf8ToCp932("found only as \"" + hazard + "\" (letter case differs)"), "");
        return;
      }
    }
    Add(file, line, true, missing, name);
  }

  void SetFolder(FileKind kind, std::string_view folder) {
    switch (kind) {
      case FileKind::Midi: mediaPaths.midi.Set(folder); break;
      case FileKind::Mp3: mediaPaths.mp3.Set(folder); break;
      case FileKind::Movie: mediaPaths.movie.Set(folder); break;
      default: break;
    }
  }

  // Labels "＃from" … "＃to" of the block whose parameters end at `at`.
  void CheckBlockLabels(const std::string& file, int line, int at, int from, int to, std::string_view hint) {
    for (int k = from; k <= to; ++k) {
      programCounter = at;
      const std::string target = Format("＃%d"_sj, {k});
      if (FindInBlock(target, 0) < 0) Add(file, line, true, "該当ラベルがありません"_sj, target + " (" + std::string(hint) + ")");
    }
  }

  // Arguments of unknown shape: passed over up to the next command (one
  // written with a half-width "#" included), comment or empty line.
  // Returns the last line passed over.
  static int SkipUnknownArguments(int i) {
    while (i + 1 < scenarioStore.lineCount) {
      const std::string_view next = LineAt(i + 1);
      if (next.empty() || StartsWith(next, "＃"_sj) || ClassifyLine(next) == -5 || !HalfWidthCommand(next).empty())
        break;
      ++i;
    }
    return i;
  }

  // The lines from `i` + 1 up to the next empty line: their count.
  static int LinesUntilEmpty(int i) {
    int n = 0;
    while (i + 1 + n < scenarioStore.lineCount && !LineAt(i + 1 + n).empty()) ++n;
    return n;
  }

  void Queue(std::string_view path) {
    if (seen_.insert(std::string(path)).second) queue_.push_back({std::string(path), mediaPaths});
  }

  // A line of text in a block: a half-width "#" where a command was
  // meant, and a dialogue line wider than the box, which the game cuts.
  void CheckTextLine(const std::string& file, int i) {
    const std::string_view line = LineAt(i);
    const std::string command = HalfWidthCommand(line);
    if (!command.empty()) {
      Add(file, i + 1, false,
          Utf8ToCp932("shown as text: a half-width \"#\" starts it; did you mean ") + command + "?", "");
      return;
    }
    if (!dialogue_ || SjisContains(line, "＃（"_sj) || SjisContains(line, "”（"_sj) ||
        IsContinuationLine(LineAt(i + 1)))
      return;
    if (textStyle.font == kNoFont) RecreateTextFont();
    const int width = MeasureText(textStyle.font, line).width;
    if (kTextMargin + width > dialogueBox.w)
      Add(file, i + 1, false,
          Utf8ToCp932("this dialogue line is " + std::to_string(width) + " pixels wide at size " +
                      std::to_string(textStyle.size) + "; the box shows " +
                      std::to_string(std::max(0, dialogueBox.w - kTextMargin)) + " and cuts the rest"),
          "");
  }

  void CheckFile(const std::string& file, const MediaPaths& paths) {
    mediaPaths = paths;
    order_.emplace(ShownName(file), static_cast<int>(order_.size()));
    std::optional<std::string> bytes = ReadScenarioText(file, true);
    if (!bytes) {
      Add(file, 0, true, "ファイルがオープンできません"_sj, file);
      return;
    }
    switch (FillStore(*bytes)) {
      case ScenarioLimit::None: break;
      case ScenarioLimit::TooManyLines:
        Add(file, scenarioStore.lineCount, true, "シナリオが４５００行を超えています"_sj, "");
        break;
      case ScenarioLimit::LineTooLong:
        Add(file, scenarioStore.lineCount + 1, true, "シナリオに９５文字を超えた行が存在します"_sj,
            "シナリオは１行９４（全角４７）文字までです"_sj);
        break;
    }
    const int count = scenarioStore.lineCount;

    CheckCp932Bytes(file, count);

    // Blocks, by the game's own check when the file starts: its page names
    // a closer too many at its line, an unclosed block at the line that
    // opened it.
    // The check halts the game on its page; the checker goes on.
    const WaitState waits = waitState;
    const FrameState frame = frameState;
    errorReporter.errorsOff = 0;
    errorReporter.lastLine = 0;
    CheckBlockBalance();
    waitState = waits;
    frameState = frame;
    if (errorReporter.lastLine != 0)
      Add(file, errorReporter.lastLine, true, errorReporter.lastMessage, errorReporter.lastDetail);

    WalkLines(file, count);
  }

  // A scenario's text as the game loads it: in a plain game a UTF-8 file
  // is converted to CP932, and each character without a CP932 form is
  // reported at its line (the game stops on the first).
  std::optional<std::string> ReadScenarioText(const std::string& file, bool report) {
    std::optional<std::string> bytes = ReadGameFile(file);
    if (!bytes || packedMode.packed || DetectTextEncoding(*bytes) == TextEncoding::Cp932) return bytes;
    Cp932FromUtf8 text = Utf8TextToCp932(*bytes);
    if (report) {
      for (const Utf8Problem& p : text.problems) {
        std::string what = Cp932ToUtf8(TextProblemMessage(p)) + ": ";
        what += p.codePoint != 0 ? p.bytes + " (" + p.Name() + ")" : p.Name();
        findings_.push_back({ShownName(file), p.line, true, what});
      }
      if (text.problemCount > text.problems.size())
        findings_.push_back({ShownName(file), text.problems.back().line, true,
                             std::to_string(text.problemCount - text.problems.size()) +
                                 " more characters of this file have no CP932 form"});
    }
    return std::move(text.text);
  }

  // Bytes that are no CP932 text, said once for the file at the first line
  // that holds them: such a file is neither CP932 nor UTF-8, and every line
  // of it would say the same.
  void CheckCp932Bytes(const std::string& file, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string_view line = LineAt(i);
      for (std::size_t at = 0; at < line.size();) {
        const Cp932Char c = DecodeCp932(line, at);
        if (c.unicode == 0) {
          Add(file, i + 1, true,
              Utf8ToCp932((packedMode.packed ? "not CP932 text" : "neither CP932 nor UTF-8 text") +
                          std::string(" from byte ") + std::to_string(at + 1) +
                          " of this line (said once for the file)"),
              "");
          return;
        }
        at += static_cast<std::size_t>(c.bytes);
      }
    }
  }

  void WalkLines(const std::string& file, int count) {
    bool textBlock = false, declaring = false, strings = false;
    for (int i = 0; i < count; ++i) {
      const std::string_view line = LineAt(i);
      const int row = ClassifyLine(line);
      if (row == -4 && !SjisContains(line, "追加"_sj)) ApplyStyleLine(line);  // "＃文字": the text's style
      if (row == -1 || row == -4) continue;  // "＃クリック待ち", "＃文字": no arguments
      if (row == -2 || row == -3) {          // "＃文字変数代入", "＃文字入力"
        i = SkipUnknownArguments(i);
        continue;
      }
      if (line.empty()) {
        textBlock = declaring = false;
        continue;
      }
      if (textBlock) {
        CheckTextReferences(file, i + 1, line);
        CheckTextLine(file, i);
        continue;
      }
      if (declaring) {
        Capture(file, i + 1, [&] {
          if (strings)
            DeclareStringVariable(line);
          else
            DeclareNumericVariable(line);
        });
        continue;
      }
      if (row == -5) continue;  // a comment
      i = CheckCommand(file, i, row, textBlock, declaring, strings);
    }
  }

  // One command line; returns the index of the last line it consumes.
  int CheckCommand(const std::string& file, int i, int row, bool& textBlock, bool& declaring, bool& strings) {
    const std::string_view line = LineAt(i);
    const int n = i + 1;  // the line's number
    switch (row) {
      case kRowUnknown: {
        Add(file, n, true, "シナリオ上のミスです。"_sj, std::string(line) + Hint(line));
        // A command written with a half-width "#": the lines after it are
        // checked as that command's.
        const std::string command = HalfWidthCommand(line);
        if (command.empty()) return i;
        SetLine(i, command);
        return CheckCommand(file, i, ClassifyLine(command), textBlock, declaring, strings);
      }
      case kRowAssignment: CheckAssignment(file, n, line); return i;
      case kRowLabel: return i + 1;
      case kRowGo:
        if (FindLabel(LineAt(i + 1)) < 0) Add(file, n + 1, true, "該当するラベルが見つかりません"_sj, LineAt(i + 1));
        return i + 1;
      case kRowPictureFolder: mediaPaths.picture.Set(LineAt(i + 1)); return i + 1;
      case kRowSoundFolder: mediaPaths.sound.Set(LineAt(i + 1)); return i + 1;
      case kRowScenarioFolder: mediaPaths.scenario.Set(LineAt(i + 1)); return i + 1;
      case kRowNumberLabel:
        programCounter = i;
        if (FindInBlock("＃＃＃＃"_sj, -1) < 0)
          Add(file, n, true, "＃数の位置がおかしいです"_sj, "＃選択（又は分岐）～＃＃＃＃の間にありません"_sj);
        return i;
      case kRowBranchRange: {
        const int values = LinesUntilEmpty(i);
        for (int k = 1; k <= values; ++k) CheckExpression(file, i + 1 + k, LineAt(i + k));
        if (values >= 1 && OnlyExpressionChars(LineAt(i + 1)))
          Add(file, n, true, "＃分岐範囲の基準となる「変数」が「数」です"_sj, LineAt(i + 1));
        CheckBlockLabels(file, n, i + values + 1, 0, values - 1, "＃選択～＃＃＃＃をチェックしてください"_sj);
        return i + values;
      }
      case kRowBranchMaximum: {
        const int values = LinesUntilEmpty(i);
        for (int k = 1; k <= values; ++k) CheckExpression(file, i + 1 + k, LineAt(i + k));
        CheckBlockLabels(file, n, i + values + 1, 1, std::max(values, 1), "＃分岐最大～＃＃＃＃をチェックしてください"_sj);
        return i + values;
      }
      case kRowBranchText:
        CheckStringVariable(file, n + 1, LineAt(i + 1));
        CheckBlockLabels(file, n, i + 2, 0, 1, "＃分岐文字～＃＃＃＃をチェックしてください"_sj);
        return i + 2;
      case kRowTextChoice:
      case kRowBackScreenChoice: {
        int first = i + 1;
        if (row == kRowBackScreenChoice && !SjisContains(line, "合成"_sj)) {
          CheckFileArgument(file, n + 1, FileKind::Picture, LineAt(i + 1), "＃選択裏画面の「裏画面」ファイル名が違います"_sj);
          first = i + 2;
        }
        const int answers = LinesUntilEmpty(first - 1);
        for (int k = 0; k < answers; ++k) {
          const std::string_view answer = LineAt(first + k);
          if (row == kRowTextChoice) {
            CheckTextReferences(file, first + k + 1, answer);
            continue;
          }
          CheckEnclosedFile(file, first + k + 1, answer, "＃音（"_sj, FileKind::Sound, "音のファイルがありません"_sj);
          CheckEnclosedFile(file, first + k + 1, answer, "＃絵（"_sj, FileKind::Picture,
                            "＃選択裏画面の絵のファイル名が違います"_sj);
        }
        const bool timed = SjisContains(line, "＃時間（"_sj);
        CheckBlockLabels(file, n, first + answers - 1, timed ? 0 : 1, answers,
                         "＃選択～＃＃＃＃をチェックしてください"_sj);
        return first + answers - 1;
      }
      case kRowChoicePosition: {
        if (SjisContains(line, "セリフ"_sj)) return i;
        int at = i;
        for (int k = 0; k < 2; ++k) CheckExpression(file, at + 2, LineAt(at + 1)), ++at;
        for (int group = 0; group < 2; ++group) {
          if (LineAt(at + 1).empty()) return at + 1;
          const int lines = group == 0 ? 2 : 1;
          for (int k = 0; k < lines; ++k) CheckExpression(file, at + 2, LineAt(at + 1)), ++at;
        }
        return at;
      }
      case kRowCall:
      case kRowRightClick: {
        const std::string_view name = LineAt(i + 1);
        const std::string path = ScenarioFileName(name);
        std::string hazard;
        if (!FileThere(path, hazard)) {
          Add(file, n + 1, true,
              row == kRowCall ? "別シナリオのファイルがありません。"_sj : "右クリックシナリオのファイルがありません"_sj,
              name);
        } else {
          if (!hazard.empty())
            Add(file, n + 1, false, Utf8ToCp932("found only as \"" + hazard + "\" (letter case differs)"), "");
          Queue(path);
        }
        if (row == kRowCall && SjisContains(line, "ラベル"_sj)) {
          wantedLabels_[path].push_back({std::string(LineAt(i + 2)), file, n + 2});
          return i + 2;
        }
        return i + 1;
      }
      default: break;
    }
    if (row == 31 || row == 34) {  // ＃セリフ, ＃文章: the handler sets the text's style
      RunOnScreen(file, i);
      textBlock = true;
      dialogue_ = row == 31;
      return i;
    }
    if (row == 35 || row == 36) {  // ＃変数宣言文字, ＃変数宣言
      declaring = true;
      strings = row == 35;
      return i;
    }
    if (const ArgRule* rule = RuleOf(row)) {
      if (rule->stopWord && SjisContains(line, "止め"_sj)) return i;
      if (rule->folderWord && SjisContains(line, "のパス"_sj)) {
        SetFolder(rule->kind, LineAt(i + 1));
        return i + 1;
      }
      if (rule->kind != FileKind::None) CheckFileArgument(file, n + 1, rule->kind, LineAt(i + 1), rule->missing);
      return i + rule->lines;
    }
    // "＃タイピング音…" only loads the typing game's sound.
    if (row == kRowTyping && StartsWith(line, "＃タイピング音"_sj)) return RunOnScreen(file, i);
    if (std::find(std::begin(kRowsPassedOver), std::end(kRowsPassedOver), row) != std::end(kRowsPassedOver))
      return SkipUnknownArguments(i);
    return RunOnScreen(file, i);
  }

  // Runs the line's own handler on the checker's screen, as the game would
  // at that line: it reads its argument lines and loads its pictures, and
  // what it would put on the error page becomes a finding at the page's
  // line.  Expressions wait for every declaration of the game; what depends
  // on what ran before (an animation prepared, a scroll running) is left
  // to the game.  Returns the last line the handler read.
  int RunOnScreen(const std::string& file, int i) {
    const CommandHandler handler = RowHandler(LineAt(i));
    if (!handler) return i;
    if (!screenReady_ || !surfaceSet.back.Exists()) {
      if (!screenReady_) RegisterGameFonts();  // the font commands name them
      if (!surfaceSet.back.Exists()) {
        // The screen is made anew, blank, in the memory of the last
        // game's screen.
        if (keptSurfaces.back.Exists() && keptSurfaces.primary.Exists()) {
          surfaceSet.back = Surface{};
          surfaceSet.primary = Surface{};
          surfaceSet.back.pixels = std::exchange(keptSurfaces.back.pixels, {});
          surfaceSet.primary.pixels = std::exchange(keptSurfaces.primary.pixels, {});
        }
        StartDisplay();
      }
      if (!surfaceSet.created) {
        if (keptSurfaces.created) {
          surfaceSet.surfaces = std::move(keptSurfaces.surfaces);
          keptSurfaces.created = 0;
          surfaceSet.created = 1;
        } else {
          CreateSurfaces();
        }
      }
      PrepareSurfaces();
      screenReady_ = true;
    }
    programCounter = i;
    waitState = WaitState{};
    errorReporter.errorsOff = 0;
    errorReporter.lastLine = 0;
    std::vector<std::pair<int, std::string>> caseHazards;
    SetCaseMatchObserver([&](const std::string&, const std::string& entry) {
      caseHazards.emplace_back(programCounter + 1, entry);
    });
    handler();
    SetCaseMatchObserver({});
    std::sort(caseHazards.begin(), caseHazards.end());
    caseHazards.erase(std::unique(caseHazards.begin(), caseHazards.end()), caseHazards.end());
    for (const auto& [at, entry] : caseHazards)
      Add(file, at, false, Utf8ToCp932("found only as \"" + entry + "\" (letter case differs)"), "");
    waitState = WaitState{};
    frameState.holdProgramCounter = 0;
    const int last = std::clamp(programCounter, i, std::max(i, scenarioStore.lineCount - 1));
    if (errorReporter.lastLine == 0) return last;
    const std::string message = errorReporter.lastMessage;
    if (StartsWith(message, "ERR:"_sj) || DependsOnValues(message)) {
      const int at = errorReporter.lastLine;
      CheckExpression(file, at, LineAt(at - 1));
    } else if (!DependsOnState(message)) {
      Add(file, errorReporter.lastLine, true, message, errorReporter.lastDetail);
    }
    // The game goes on after the page with the line after it; the checker
    // passes over the rest of the arguments instead of reading them as
    // commands.
    return SkipUnknownArguments(last);
  }

  // A file named between `open` and the following "）＃" on a line.
  void CheckEnclosedFile(const std::string& file, int line, std::string_view text, std::string_view open,
                         FileKind kind, std::string_view missing) {
    const std::size_t p = SjisFind(text, open);
    if (p == kNotFound) return;
    const std::string_view rest = text.substr(p + open.size());
    const std::size_t close = SjisFind(rest, "）＃"_sj);
    if (close == kNotFound) return;
    CheckFileArgument(file, line, kind, rest.substr(0, close), missing);
  }

  bool screenReady_ = false;  // the screen is made and the game's fonts are registered
  bool dialogue_ = false;  // the open text block is a dialogue block (else screen text)
  std::vector<LintFinding> findings_;
  std::deque<Pending> queue_;
  std::set<std::string> seen_;
  std::map<std::string, std::vector<WantedLabel>> wantedLabels_;
  std::vector<Deferred> deferred_;
  std::map<std::string, int> order_;  // files in the order they were read
};

}  // namespace

std::vector<LintFinding> LintGame(const std::string& hostGameFolder, std::set<std::string>* namedFiles) {
  // A fresh game; its screen is made in memory when the first of the
  // screen's rows runs.
  ResetAllState();
  SetGameFolder(hostGameFolder);
  errorReporter.pageOff = 1;
  if (namedFiles) SetFoundObserver([namedFiles](const std::string& path) { namedFiles->insert(path); });
  Checker checker;
  std::vector<LintFinding> findings = checker.Run();
  SetFoundObserver({});
  if (surfaceSet.back.Exists() && surfaceSet.primary.Exists()) {
    keptSurfaces.back = std::move(surfaceSet.back);
    keptSurfaces.primary = std::move(surfaceSet.primary);
    surfaceSet.back = Surface{};
    surfaceSet.primary = Surface{};
  }
  if (surfaceSet.created) {
    keptSurfaces.surfaces = std::move(surfaceSet.surfaces);
    keptSurfaces.created = 1;
    surfaceSet.created = 0;
  }
  ResetAllState();
  return findings;
}

}  // namespace kb
