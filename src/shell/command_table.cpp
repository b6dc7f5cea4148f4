/*
 * Decides what each scenario line is and runs its handler, using two ordered tables of byte
 * prefixes. Leading entries are tried before anything else, even inside an open dialogue,
 * text-page or declaration block. The main table is tried only after empty lines, open blocks and
 * comments have been dealt with. ExecuteLine runs the current line and returns the number of what
 * it ran, ClassifyLine gives that number without running anything, RowHandler hands out a
 * main-table handler, and CommandKeywords lists every keyword. In both tables the first matching
 * row wins.
 */
#include "shell/command_table.h"

#include <cstring>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "display/animation.h"
#include "display/layers.h"
#include "display/machine_check.h"
#include "display/scroll.h"
#include "display/small_pictures.h"
#include "display/transitions.h"
#include "display/wipe.h"
#include "media/movie.h"
#include "media/sound.h"
#include "script/branches.h"
#include "script/choices.h"
#include "script/labels.h"
#include "script/waits.h"
#include "shell/shutdown.h"
#include "text/fonts.h"
#include "text/message_window.h"
#include "text/text_input.h"
#include "text/variable_display.h"
#include "typing/typing_game.h"
#include "vars/random_numbers.h"
#include "vars/saved_games.h"
#include "vars/variables.h"

namespace kb {
namespace {

// Where a row's behaviour depends on the line (an option word) the handler
// decides; the table only decides which handler runs.
//
// The order is part of the language: the first keyword a line begins with
// wins, so longer keywords stand before the shorter ones they begin with
// ("＃絵オフ", "＃絵裏画面", "＃絵オーバーラップ", "＃絵スクロール" before
// "＃絵").  Row 6 is not a keyword: a line containing "＝" is an assignment.
const CommandEntry kLeadingEntries[] = {
    {-1, {"＃クリック待ち"_sj}, HandleClickWait},
    {-2, {"＃文字変数代入"_sj}, HandleStringAssignment},
    {-3, {"＃文字入力"_sj}, HandleTextInput},
    {-4, {"＃文字"_sj}, HandleStyleCommand},
};

// Row 6 matches any line holding "＝", so a line that begins with a keyword from row 7 onward and
// also holds "＝" is run as an assignment; only rows 1 to 5 win over it.
constexpr int kAssignmentRow = kAssignmentLine;

// The row number is what ClassifyLine and ExecuteLine return; the numbers run 1 to 110 in table
// order.
const CommandEntry kCommandTable[] = {
    {1, {"＃分岐範囲"_sj}, HandleBranchRange},
    {2, {"＃分岐最大"_sj}, HandleBranchMaximum},
    {3, {"＃分岐文字"_sj}, HandleBranchText},
    {4, {"＃ラベル"_sj}, HandleLabel},
    {5, {"＃ＧＯ"_sj, "＃GO"_sj}, HandleGo},
    {kAssignmentRow, {}, HandleAssignmentLine},
    {7, {"＃時間待ち"_sj}, HandleTimeWait},
    {8, {"＃絵のパス"_sj}, HandlePictureFolder},
    {9, {"＃音のパス"_sj}, HandleSoundFolder},
    {10, {"＃シナリオのパス"_sj}, HandleScenarioFolder},
    {11, {"＃絵オフ"_sj}, HandlePictureOff},
    {12, {"＃人物オフ"_sj}, HandleFigureOff},
    {13, {"＃人物アニメオフ"_sj}, HandleFigureAnimationOff},
    {14, {"＃前景オフ"_sj}, HandleForegroundOff},
    {15, {"＃前景アニメオフ"_sj}, HandleForegroundAnimationOff},
    {16, {"＃部分絵１オフ"_sj, "＃部分絵1オフ"_sj}, HandlePartialOff<0>},
    {17, {"＃部分アニメ絵１オフ"_sj, "＃部分アニメ絵1オフ"_sj}, HandlePartialAnimationOff<0>},
    {18, {"＃部分絵２オフ"_sj, "＃部分絵2オフ"_sj}, HandlePartialOff<1>},
    {19, {"＃部分アニメ絵２オフ"_sj, "＃部分アニメ絵2オフ"_sj}, HandlePartialAnimationOff<1>},
    {20, {"＃部分人物１オフ"_sj, "＃部分人物1オフ"_sj}, HandlePartialOff<2>},
    {21, {"＃部分アニメ人物１オフ"_sj, "＃部分アニメ人物1オフ"_sj}, HandlePartialAnimationOff<2>},
    {22, {"＃部分人物２オフ"_sj, "＃部分人物2オフ"_sj}, HandlePartialOff<3>},
    {23, {"＃部分アニメ人物２オフ"_sj, "＃部分アニメ人物2オフ"_sj}, HandlePartialAnimationOff<3>},
    {24, {"＃最前景オフ"_sj}, HandleTopmostOff},
    {25, {"＃文章オフ"_sj}, HandleScreenTextOff},
    {26, {"＃変数表示オフ"_sj}, HandleVariableDisplayOff},
    {27, {"＃セリフオフ"_sj}, HandleDialogueOff},
    {28, {"＃セリフ半透明"_sj}, HandleDialogueTranslucency},
    {29, {"＃セリフ位置"_sj}, HandleDialoguePosition},
    {30, {"＃セリフ枠"_sj}, HandleDialogueFrame},
    {31, {"＃セリフ"_sj}, HandleDialogue},
    {32, {"＃文章半透明オン"_sj}, HandleScreenTextDarkenOn},
    {33, {"＃文章半透明オフ"_sj}, HandleScreenTextDarkenOff},
    {34, {"＃文章"_sj}, HandleScreenText},
    {35, {"＃変数宣言文字"_sj}, OpenStringDeclarations},
    {36, {"＃変数宣言"_sj}, OpenNumericDeclarations},
    {37, {"＃ランダム"_sj}, HandleRandom},
    {38, {"＃変数表示位置"_sj}, HandleVariableDisplayPosition},
    {39, {"＃変数表示フォント"_sj}, HandleVariableDisplayFont},
    {40, {"＃変数表示"_sj}, HandleVariableDisplay},
    {41, {"＃切り直し"_sj}, HandleShuffle},
    {42, {"＃絵裏画面"_sj}, HandlePictureBackScreen},
    {43, {"＃人物裏画面"_sj}, HandleFigureBackScreen},
    {44, {"＃前景裏画面"_sj}, HandleForegroundBackScreen},
    {45, {"＃最前景裏画面"_sj}, HandleTopmostBackScreen},
    {46, {"＃選択裏画面"_sj}, HandleBackScreenChoice},
    {47, {"＃選択位置"_sj}, HandleChoicePosition},
    {48, {"＃選択枠"_sj}, HandleChoiceFrame},
    {49, {"＃選択フォント"_sj}, HandleChoiceFont},
    {50, {"＃選択反転色"_sj}, HandleChoiceHighlight},
    {51, {"＃選択"_sj}, HandleTextChoice},
    {52, {"＃セーブ"_sj}, HandleSave},
    {53, {"＃ロード"_sj}, HandleLoad},
    {54, {"＃音設定"_sj}, HandleSoundSetting},
    {55, {"＃音ループ"_sj}, HandleLoopSound},
    {56, {"＃音止め"_sj}, HandleStopSound},
    {57, {"＃音"_sj}, HandleWaveSound},
    {58, {"＃ＣＤ止め"_sj, "＃CD止め"_sj}, HandleStopCd},
    {59, {"＃ＣＤ"_sj, "＃CD"_sj}, HandleCd},
    {60, {"＃ＭＩＤＩ"_sj, "＃MIDI"_sj}, HandleMidi},
    {61, {"＃ＭＰ３"_sj, "＃MP3"_sj, "＃ＭＰ3"_sj}, HandleMp3},
    {62, {"＃人物半透明"_sj}, HandleFigureTranslucency},
    {63, {"＃前景半透明"_sj}, HandleForegroundTranslucency},
    {64, {"＃最前景半透明"_sj}, HandleTopmostTranslucency},
    {65, {"＃人物アニメ準備"_sj}, HandleFigureAnimationPrepare},
    {66, {"＃人物アニメオン"_sj}, HandleFigureAnimationOn},
    {67, {"＃前景アニメ準備"_sj}, HandleForegroundAnimationPrepare},
    {68, {"＃前景アニメオン"_sj}, HandleForegroundAnimationOn},
    {69, {"＃部分アニメ絵１"_sj, "＃部分アニメ絵1"_sj}, HandlePartialAnimated<0>},
    {70, {"＃部分アニメ絵２"_sj, "＃部分アニメ絵2"_sj}, HandlePartialAnimated<1>},
    {71, {"＃部分アニメ人物１"_sj, "＃部分アニメ人物1"_sj}, HandlePartialAnimated<2>},
    {72, {"＃部分アニメ人物２"_sj, "＃部分アニメ人物2"_sj}, HandlePartialAnimated<3>},
    {73, {"＃絵オーバーラップ"_sj}, HandlePictureOverlap},
    {74, {"＃人物オーバーラップ"_sj}, HandleFigureOverlap},
    {75, {"＃前景オーバーラップ"_sj}, HandleForegroundOverlap},
    {76, {"＃最前景オーバーラップ"_sj}, HandleTopmostOverlap},
    {77, {"＃全オーバーラップ"_sj}, HandleAllOverlap},
    {78, {"＃絵スクロール"_sj}, HandlePictureScroll},
    {79, {"＃人物スクロール"_sj}, HandleFigureScroll},
    {80, {"＃前景スクロール"_sj}, HandleForegroundScroll},
    {81, {"＃絵"_sj}, HandlePicture},
    {82, {"＃人物"_sj}, HandleFigure},
    {83, {"＃前景"_sj}, HandleForeground},
    {84, {"＃最前景"_sj}, HandleTopmost},
    {85, {"＃部分絵１"_sj, "＃部分絵1"_sj}, HandlePartialStill<0>},
    {86, {"＃部分絵２"_sj, "＃部分絵2"_sj}, HandlePartialStill<1>},
    {87, {"＃部分人物１"_sj, "＃部分人物1"_sj}, HandlePartialStill<2>},
    {88, {"＃部分人物２"_sj, "＃部分人物2"_sj}, HandlePartialStill<3>},
    {89, {"＃フェードアウト"_sj}, HandleFadeOut},
    {90, {"＃フェードイン"_sj}, HandleFadeIn},
    {91, {"＃別シナリオ"_sj}, HandleCallScenario},
    {92, {"＃右クリックシナリオ"_sj}, HandleRightClickScenario},
    {93, {"＃一文字"_sj, "＃１文字"_sj, "＃1文字"_sj}, HandleOneCharMode},
    {94, {"＃フォント"_sj}, HandleFont},
    {95, {}, HandleNumberLabel},  // "＃0" … "＃9": see MatchesRow
    {96, {"＃＃＃＃"_sj}, CommandNothing},
    {97, {"＃半透明"_sj}, HandleTranslucencySwitch},
    {98, {"＃終了"_sj}, HandleEndCommand},
    {99, {"＃マスクＲＧＢ"_sj}, HandleMaskColour},
    {100, {"＃アニメスピード"_sj}, HandleAnimationSpeed},
    {101, {"＃マシンチェック"_sj}, HandleMachineCheck},
    {102, {"＃クリックマーク"_sj}, HandleClickMark},
    {103, {"＃ワイプ"_sj}, HandleWipeCommand},
    {104, {"＃クリック位置"_sj}, HandleClickPosition},
    {105, {"＃スキップ"_sj}, HandleSkip},
    {106, {"＃エラー"_sj}, HandleErrorSwitch},
    {107, {"＃疑似カーソル"_sj, "＃擬似カーソル"_sj}, HandlePseudoCursor},
    {108, {"＃ムービー"_sj}, HandleMovie},
    {109, {"＃タイピング"_sj}, HandleTyping},
    {110, {"＃ホゲテスト"_sj}, CommandNothing},
};

// One past the last row: returned for a line that no row matches.
constexpr int kUnknownRow = 111;
constexpr int kNumberLabelRow = kNumberLabelLine;

// Rows 6 and 95 have no keywords and are matched by rule instead; every other row matches when the
// line begins with one of its keywords.
bool MatchesRow(const CommandEntry& entry, std::string_view line) {
  if (entry.number == kAssignmentRow) return SjisContains(line, "＝"_sj);
  if (entry.number == kNumberLabelRow) {
    // "＃" and a half-width digit: the loader has already made every
    // number label half-width.
    const std::string_view sharp = "＃"_sj;
    // Needs a byte after "＃", and that byte must be an ASCII digit: "＃3" matches, "＃" alone does
    // not.
    return StartsWith(line, sharp) && line.size() > sharp.size() && line[sharp.size()] >= '0' &&
           line[sharp.size()] <= '9';
  }
  // Every line is matched against the rows in turn: the bytes are
  // compared directly, as most rows differ from the line at once.
  for (std::string_view keyword : entry.keywords)
    if (!keyword.empty() && line.size() >= keyword.size() &&
        std::memcmp(line.data(), keyword.data(), keyword.size()) == 0)
      return true;
  return false;
}

// "＃文字" stands last of the four, so "＃文字変数代入" and "＃文字入力" are not taken as style commands.
const CommandEntry* FindLeading(std::string_view line) {
  for (const CommandEntry& e : kLeadingEntries)
    if (MatchesRow(e, line)) return &e;
  return nullptr;
}

// A linear scan of 110 rows for each line; the first match wins.
const CommandEntry* FindRow(std::string_view line) {
  for (const CommandEntry& e : kCommandTable)
    if (MatchesRow(e, line)) return &e;
  return nullptr;
}

// Both the ASCII "//" and the full-width form start a comment.
bool IsComment(std::string_view line) { return StartsWith(line, "//") || StartsWith(line, "／／"_sj); }

}  // namespace

// Views over the static tables, valid for the whole run.
std::span<const CommandEntry> LeadingCommands() { return kLeadingEntries; }
std::span<const CommandEntry> CommandRows() { return kCommandTable; }

void CommandNothing() {}

// Passes the current line with the message to the error report.
void CommandUnknown() { ReportError("シナリオ上のミスです。"_sj, CurrentLine()); }

// Follows ExecuteLine's order but ignores open blocks, so a line inside a dialogue block is still
// classed by its keyword: -4 to -1 leading, 0 empty, -5 comment, 1 to 110 rows, 111 unknown.
int ClassifyLine(std::string_view line) {
  if (const CommandEntry* e = FindLeading(line)) return e->number;
  if (line.empty()) return 0;
  if (IsComment(line)) return -5;
  if (const CommandEntry* e = FindRow(line)) return e->number;
  return kUnknownRow;
}

CommandHandler RowHandler(std::string_view line) {
  // Null for empty, leading, comment, assignment and unknown lines, so a caller gets a handler
  // only for a plain command row.
  if (line.empty() || FindLeading(line) || IsComment(line)) return nullptr;
  const CommandEntry* e = FindRow(line);
  return e && e->number != kAssignmentRow ? e->handler : nullptr;
}

// Leading keywords come first, then main-table order; rows 6 and 95 add nothing.
std::vector<std::string_view> CommandKeywords() {
  std::vector<std::string_view> words;
  const auto add = [&](const CommandEntry& e) {
    for (std::string_view k : e.keywords)
      if (!k.empty()) words.push_back(k);
  };
  for (const CommandEntry& e : kLeadingEntries) add(e);
  for (const CommandEntry& e : kCommandTable) add(e);
  return words;
}

int ExecuteLine() {
  const std::string_view line = CurrentLine();
  // Leading entries run before the empty-line and block checks, so "＃クリック待ち" works even inside an
  // open dialogue block.
  if (const CommandEntry* e = FindLeading(line)) {
    e->handler();
    return e->number;
  }
  if (line.empty()) {
    // An empty line ends open blocks and any declaration block.
    EndBlocksAtEmptyLine();
    EndDeclarationBlocks();
    return 0;
  }
  // While a block is open, every other non-empty line is its content, even one beginning with a
  // table keyword or "//": it is shown or declared, not run.
  if (dialogueBox.blockOpen) {
    ShowDialogueLine();
    return kBlockLine;
  }
  if (textPage.open) {
    ShowTextPageLine();
    return kBlockLine;
  }
  if (DeclarationBlockOpen()) {
    DeclareLine(line);
    return kBlockLine;
  }
  if (IsComment(line)) return kCommentLine;
  if (const CommandEntry* e = FindRow(line)) {
    e->handler();
    return e->number;
  }
  // No row matched: the mistake is reported and the line counts as unknown.
  CommandUnknown();
  return kUnknownRow;
}

}  // namespace kb
