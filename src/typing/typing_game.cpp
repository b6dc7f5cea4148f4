/*
 * Runs the typing exercise started by "＃タイピング", with typingGame and waitState.typingGameRunning as
 * the state its steps share. HandleTyping either switches between kana and romaji mode, loads a
 * key or miss sound, or starts an exercise. Starting an exercise reads the question and answer
 * lines, converts the answer into a key sequence, lays out the window, draws the question into
 * choiceText and may begin timing. TypingKey then advances one correct key at a time and ends the
 * exercise on the last key, storing the elapsed ticks. DrawTyping composes the window from the
 * position while the flag is set.
 */
#include "typing/typing_game.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/wait_state.h"
#include "display/blend.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/surface_set.h"
#include "media/simple_sound.h"
#include "media/wave_image.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "text/fonts.h"
#include "text/variable_display.h"
#include "vars/variables.h"

namespace kb {

TypingGame typingGame;

namespace {

constexpr int kQuestionR = 255, kQuestionG = 255, kQuestionB = 0;
constexpr int kSequenceR = 247, kSequenceG = 247, kSequenceB = 247;
constexpr int kTypedR = 255, kTypedG = 0, kTypedB = 0;
constexpr int kQuestionY = 10;
// The sequence row starts 26 pixels below the 40-pixel question cell, at y = 66.
constexpr int kSequenceY = kTypingFontHeight + 26;

// The previous handle is deleted first, so each new exercise holds just one font.
void CreateTypingFont() {
  DeleteTypingFont();
  typingGame.font = CreateFontOr(gameConfig.typingFace.view(), "ＭＳ ゴシック"_sj, kTypingFontHeight);
}

void TraceSound(const TypingSound& sound, bool fromMemory) {
  Trace("sound", {TraceField::Utf8("op", "play"), TraceField::Utf8("by", "typing"),
                  TraceField::Text("file", sound.path.view()), TraceField("memory", fromMemory ? 1 : 0)});
}

void PlaySound(const TypingSound& sound) {
  if (!sound.enabled) return;
  // Once one sound has proved too large to hold, both sounds play by name, whatever image the
  // other one holds.
  if (typingGame.playByName) {
    PlayTypingSoundByName(sound.path.view());
    return;
  }
  if (PlayWaveImage(sound.image.data(), sound.image.size())) TraceSound(sound, true);
}

// "＃タイピング音": the key sound, or with "ミス" the miss sound, held in
// memory.  The counter moves onto the file name line.
void LoadTypingSound(bool miss) {
  TypingSound& sound = miss ? typingGame.missSound : typingGame.keySound;
  const std::string_view name = NextLine();
  const std::string path =
      std::string(mediaPaths.sound.view()) + std::string(name) + std::string(packedMode.waveExt.view());
  if (ProbePath(path) != 2) {
    ReportError("タイプ音のファイルがありません"_sj, CurrentLine());
    return;
  }
  // Read one byte past the limit, to tell a file that is too large.
  std::optional<std::string> bytes = ReadGameFileStart(path, kMaxHeldTypingSoundBytes + 1);
  if (!bytes) {
    ReportError("ファイルが開けませんでした"_sj, CurrentLine());
    return;
  }
  // The image may be playing: it is cut off before it is replaced.
  StopWaveImage();
  // Path and enabled are set before the size check, so a sound too large to hold still plays, by
  // name.
  sound.path.Set(path);
  sound.enabled = 1;
  if (bytes->size() > kMaxHeldTypingSoundBytes) {
    sound.image.clear();
    sound.image.shrink_to_fit();
    typingGame.playByName = 1;
    ReportError("＃タイプ音でメモリ不足がおきました。"_sj, "メモリの確保をお勧めします"_sj);
    return;
  }
  sound.image.assign(bytes->begin(), bytes->end());
}

// The window's size and place from the widths of the question and the
// sequence, and the question drawn into choiceText.
void LayOut() {
  // For a question 200 and a sequence 300 pixels wide: m = 300, windowWidth = 320, windowX = (620
  // - 300) / 2 = 160 and sequenceX = (320 - 300) / 2 = 10; the height is 2 * 40 + 36 = 116.
  TypingGame& g = typingGame;
  const int q = MeasureText(g.font, g.question.view()).width;
  const int w = MeasureText(g.font, g.sequence.view()).width;
  const int m = std::max(q, w);
  g.windowWidth = m + 20;
  g.windowX = (620 - m) / 2;
  g.windowHeight = 2 * kTypingFontHeight + 36;
  g.windowY = (kScreenHeight - g.windowHeight) / 2;
  g.sequenceX = (g.windowWidth - w) / 2;
  Surface& text = SurfaceOf(SurfaceId::choiceText);
  FillWhite(text);
  if (!text.Exists()) return;
  DrawText(TargetOf(text), g.font, (g.windowWidth - q) / 2, kQuestionY, g.question.view(),
           RgbToPixel(kQuestionR, kQuestionG, kQuestionB), true, RgbToPixel(255, 255, 255));
}

// The line after the answer may name the variable that receives the time.
void StartTiming() {
  const std::string_view name = LineAt(programCounter + 1);
  // An empty line means no timing, and the counter stays on the answer line; a named but
  // undeclared variable is still stepped over and reported.
  if (name.empty()) return;
  ++programCounter;
  const int slot = FindNumericVariable(name);
  if (slot < 0) {
    ReportError("該当する変数が宣言されていません"_sj, name);
    return;
  }
  typingGame.timing = 1;
  typingGame.variableSlot = slot;
  typingGame.startTick = GetPlatform().Ticks();
}

// An exercise: the question line, the answer line, and optionally the
// variable line.
void StartExercise() {
  TypingGame& g = typingGame;
  const std::string_view question = NextLine();
  // Each report returns before typingGameRunning is set, so a failed exercise never holds the
  // interpreter.
  if (question.empty()) {
    ReportError("タイピング問題がありません"_sj, "");
    return;
  }
  g.question.Set(question);
  const std::string_view answer = NextLine();
  if (answer.empty()) {
    ReportError("タイピングする文字がありません"_sj, "");
    return;
  }
  std::string sequence;
  const bool converted = g.kanaMode ? ToKanaKeys(answer, sequence) : ToRomaji(answer, sequence);
  // A sequence that does not fit the fixed sequence buffer is reported like an answer that cannot
  // be converted.
  if (!converted || !g.sequence.Set(sequence)) {
    ReportError("タイピング文字はひらがな指定してください"_sj, CurrentLine());
    return;
  }
  waitState.typingGameRunning = 1;
  g.position = 0;
  // Cleared before StartTiming, so a time started by the previous exercise is never written by
  // this one.
  g.timing = 0;
  CreateTypingFont();
  LayOut();
  StartTiming();
  MarkScreenChanged();
}

void EndExercise() {
  TypingGame& g = typingGame;
  waitState.typingGameRunning = 0;
  g.position = 0;
  // The slot is checked against the current variable count before the write; the unsigned tick
  // difference stays right across a wrap of the tick counter.
  if (g.timing && g.variableSlot >= 0 && g.variableSlot < numericVariables.count) {
    const std::uint32_t taken = GetPlatform().Ticks() - g.startTick;
    numericVariables.values[static_cast<std::size_t>(g.variableSlot)] = static_cast<std::int32_t>(taken);
    SetVariableDisplayDirty();
  }
  g.timing = 0;
}

}  // namespace

void ResetTypingGame() {
  StopWaveImage();
  DeleteTypingFont();
  typingGame = TypingGame{};
}

void FreeTypingSounds() {
  StopWaveImage();
  typingGame.keySound = TypingSound{};
  typingGame.missSound = TypingSound{};
}

void DeleteTypingFont() {
  if (typingGame.font != kNoFont) DeleteFont(typingGame.font);
  typingGame.font = kNoFont;
}

void HandleTyping() {
  const std::string_view line = CurrentLine();
  // The mode words are tested first, so any line holding them only switches the mode, even one
  // starting with "＃タイピング音".
  if (SjisContains(line, "かな"_sj)) {
    typingGame.kanaMode = 1;
    return;
  }
  if (SjisContains(line, "ローマ"_sj)) {
    typingGame.kanaMode = 0;
    return;
  }
  if (StartsWith(line, "＃タイピング音"_sj)) {
    LoadTypingSound(SjisContains(line, "ミス"_sj));
    return;
  }
  StartExercise();
}

void TypingKey(int key) {
  TypingGame& g = typingGame;
  if (!waitState.typingGameRunning) return;
  const std::string_view sequence = g.sequence.view();
  // A key with no exercise running, or past the end, is ignored. For the sequence "ka", 'K' equals
  // TypingKeyOf('k') and moves the position to 1; 'A' then reaches 2, the size, and ends the
  // exercise.
  if (g.position < 0 || static_cast<std::size_t>(g.position) >= sequence.size()) return;
  const auto next = static_cast<unsigned char>(sequence[static_cast<std::size_t>(g.position)]);
  if (key != TypingKeyOf(next)) {
    PlaySound(g.missSound);
    return;
  }
  PlaySound(g.keySound);
  ++g.position;
  // The screen is marked after the end as well, so the next composition drops the window.
  if (static_cast<std::size_t>(g.position) == sequence.size()) EndExercise();
  MarkScreenChanged();
}

void DrawTyping(Surface& back) {
  if (!waitState.typingGameRunning) return;
  const TypingGame& g = typingGame;
  if (layerState.translucencySwitch)
    Darken(back, g.windowX, g.windowY, g.windowWidth, g.windowHeight, 2);
  else
    FillRect(back, g.windowX, g.windowY, g.windowWidth, g.windowHeight, 0, 0, 0);
  Surface& text = SurfaceOf(SurfaceId::choiceText);
  if (!text.Exists()) return;
  const std::string_view sequence = g.sequence.view();
  // The whole sequence is drawn in light grey on white paper, wiping the red of the last draw, and
  // the typed prefix is then drawn in red over it; typed is clamped to between 0 and the sequence
  // size.
  const std::size_t typed = std::min(static_cast<std::size_t>(std::max(g.position, 0)), sequence.size());
  DrawText(TargetOf(text), g.font, g.sequenceX, kSequenceY, sequence,
           RgbToPixel(kSequenceR, kSequenceG, kSequenceB), true, RgbToPixel(255, 255, 255));
  DrawText(TargetOf(text), g.font, g.sequenceX, kSequenceY, sequence.substr(0, typed),
           RgbToPixel(kTypedR, kTypedG, kTypedB));
  CopyRectClipped(back, g.windowX, g.windowY, text, Rect{0, 0, g.windowWidth, g.windowHeight}, true);
}

void PlayTypingSoundByName(std::string_view path) {
  // The simple playback's own trace would not say "memory"; this one does.
  Trace("sound", {TraceField::Utf8("op", "play"), TraceField::Utf8("by", "typing"),
                  TraceField::Text("file", path), TraceField("memory", 0)});
  PlaySimpleSound(path, kSoundAsync);
}

}  // namespace kb
