#include "text/variable_display.h"

#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "display/blend.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/surface_set.h"
#include "platform/platform.h"
#include "text/fonts.h"
#include "text/message_window.h"
#include "vars/references.h"

namespace kb {

VariableDisplay variableDisplay;

namespace {

constexpr int kTextR = 247, kTextG = 247, kTextB = 247;
constexpr int kBorder = 3;  // the blue border's width

bool LineHas(std::string_view word) { return SjisContains(CurrentLine(), word); }

int BoxHeight(const VariableDisplay& d) { return 2 * d.margin + kVariableDisplayRowHeight * d.lineCount; }

// "＃変数表示" with "半透明": the backing alone changes.
void SetBacking() {
  VariableDisplay& d = variableDisplay;
  d.backing = LineHas("オフ"_sj) ? 0 : 1;
  ReadBackingWords(d.backingWhite, d.backingLevel);
}

// One argument line of "＃変数表示位置"; false after a report.
bool ReadPositionArgument(std::string_view missing, int& value) {
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError(missing, line);
    return false;
  }
  return ComputeNumberOrReport(line, line, value);
}

void DrawTexts(Surface& s, const std::array<WorkingText, kMaxDisplayLines>& texts, int count) {
  const VariableDisplay& d = variableDisplay;
  const std::uint32_t ink = RgbToPixel(kTextR, kTextG, kTextB), paper = RgbToPixel(255, 255, 255);
  for (int i = 0; i < count; ++i)
    DrawText(TargetOf(s), d.font, d.margin, d.margin + kVariableDisplayRowHeight * i,
             texts[static_cast<std::size_t>(i)].view(), ink, true, paper);
}

}  // namespace

void ResetVariableDisplay() {
  DeleteVariableDisplayFont();
  variableDisplay = VariableDisplay{};
}

void DeleteVariableDisplayFont() {
  if (variableDisplay.font != kNoFont) DeleteFont(variableDisplay.font);
  variableDisplay.font = kNoFont;
}

void RedrawVariableDisplay() {
  VariableDisplay& d = variableDisplay;
  if (!d.on) return;
  // The line that asked for it, or the composition that draws it, shows
  // the result: nothing to mark here.
  DeleteVariableDisplayFont();
  d.font = CreateFontOr(d.face.view(), "ＭＳ ゴシック"_sj, kVariableDisplayFontHeight);

  // Numbers stand right-aligned in 8 columns, so a column of values lines
  // up in a fixed-pitch face.  A reference that fails is reported and its
  // line shows as written.
  const int count = std::clamp(d.lineCount, 0, kMaxDisplayLines);
  std::array<WorkingText, kMaxDisplayLines> texts;
  for (int i = 0; i < count; ++i)
    ExpandTextReferences(d.lines[static_cast<std::size_t>(i)].view(), NumberStyle::Columns8,
                         texts[static_cast<std::size_t>(i)]);

  Surface& s = SurfaceOf(SurfaceId::variableText);
  if (!s.Exists()) {
    ReportError("画面のメモリが確保されませんでした"_sj, CurrentLine());
    return;
  }
  int widest = 0;
  for (int i = 0; i < count; ++i)
    widest = std::max(widest, MeasureText(d.font, texts[static_cast<std::size_t>(i)].view()).width);
  d.width = widest + 2 * d.margin;
  // A blue box with a white inside: white is the surface's colour key, so
  // only the border and the glyphs show.
  FillWhite(s);
  FillRect(s, 0, 0, d.width, BoxHeight(d), 0, 0, 255);
  FillRect(s, kBorder, kBorder, d.width - 2 * kBorder, BoxHeight(d) - 2 * kBorder, 255, 255, 255);
  DrawTexts(s, texts, count);
}

void SetVariableDisplayDirty() {
  variableDisplay.dirty = 1;
  // A variable may change while the interpreter waits (a click position,
  // typed text): the box then differs on the next composition.
  if (variableDisplay.on) MarkScreenChanged(VariableDisplayArea());
}

Rect VariableDisplayArea() {
  const VariableDisplay& d = variableDisplay;
  return Rect{d.x, d.y, d.width, BoxHeight(d)};
}

void UpdateVariableDisplay() {
  VariableDisplay& d = variableDisplay;
  if (!d.on || !d.dirty) return;
  // Cleared first: a redraw that reports a mistake is not repeated on every
  // pass behind the error page.
  d.dirty = 0;
  const Rect before = VariableDisplayArea();
  RedrawVariableDisplay();
  // A box that grew or shrank changed the screen around it too.
  const Rect after = VariableDisplayArea();
  if (after.w != before.w || after.h != before.h) MarkScreenChanged(BoundingBox(before, after));
}

void DrawVariableDisplay(Surface& back) {
  const VariableDisplay& d = variableDisplay;
  if (!d.on) return;
  const Surface& text = SurfaceOf(SurfaceId::variableText);
  const int w = std::min({d.width, kScreenWidth - d.x, text.width});
  const int h = std::min({BoxHeight(d), kScreenHeight - d.y, text.height});
  if (w <= 0 || h <= 0) return;
  if (d.backing) {
    if (!layerState.translucencySwitch || d.backingLevel == 0)
      FillRect(back, d.x, d.y, w, h, 0, 0, 0);
    else if (d.backingWhite)
      Lighten(back, d.x, d.y, w, h, d.backingLevel);
    else
      Darken(back, d.x, d.y, w, h, d.backingLevel);
  }
  CopyRect(back, d.x, d.y, text, Rect{0, 0, w, h}, true);
}

// ---------------------------------------------------------------------------
// "＃変数表示": the box is on whatever follows.  With "半透明" the line sets
// the backing only; otherwise the lines up to the next empty line are the
// display lines, and the counter is left on that empty line.
void HandleVariableDisplay() {
  VariableDisplay& d = variableDisplay;
  d.on = 1;
  if (LineHas("半透明"_sj)) {
    SetBacking();
    return;
  }
  const int first = programCounter + 1;
  int end = first;
  while (end < scenarioStore.lineCount && !LineAt(end).empty()) ++end;
  const int given = end - first;
  if (given == 0) {
    programCounter = end;
    ReportError("表示するべき変数がありません"_sj, "＃変数表示の後をチェックしてください"_sj);
    return;
  }
  for (int i = 0; i < std::min(given, kMaxDisplayLines); ++i)
    d.lines[static_cast<std::size_t>(i)].Set(LineAt(first + i));
  if (given > kMaxDisplayLines) {
    // The counter stands on the 21st line for the report, then skips the
    // rest of the block, whose lines are no commands.
    programCounter = first + kMaxDisplayLines;
    ReportError("表示する変数の行が多すぎます"_sj, CurrentLine());
    programCounter = end;
    return;
  }
  programCounter = end;
  d.lineCount = given;
  RedrawVariableDisplay();
}

// "＃変数表示位置": x and y on the next two lines; both are stored only when
// both fit on the screen.
void HandleVariableDisplayPosition() {
  int x = 0, y = 0;
  if (!ReadPositionArgument("＃変数表示位置のＸが指定されていません"_sj, x)) return;
  if (!ReadPositionArgument("＃変数表示位置のＹが指定されていません"_sj, y)) return;
  if (x < 0 || x > kScreenWidth) {
    ReportError("変数表示位置のＸが画面からはみ出ています"_sj, std::to_string(x));
    return;
  }
  if (y < 0 || y > kScreenHeight) {
    ReportError("変数表示位置のＹが画面からはみ出ています"_sj, std::to_string(y));
    return;
  }
  variableDisplay.x = x;
  variableDisplay.y = y;
}

void HandleVariableDisplayOff() { variableDisplay.on = 0; }

}  // namespace kb
