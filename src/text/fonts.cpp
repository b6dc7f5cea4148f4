#include "text/fonts.h"

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/scenario_store.h"
#include "display/choice_window.h"
#include "text/text_style.h"
#include "text/variable_display.h"

namespace kb {
namespace {

// The line after the command, with the counter moved onto it; an empty
// one is reported with `missing` and gives false.
bool ReadFaceLine(std::string_view missing, std::string& face) {
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError(missing, "");
    return false;
  }
  face = FaceFromLine(line);
  return true;
}

}  // namespace

std::string FaceFromLine(std::string_view line) {
  const bool fixed = SjisContains(line, "固定"_sj);
  if (StartsWith(line, "ゴシック"_sj)) return fixed ? "ＭＳ ゴシック"_sj : "ＭＳ Ｐゴシック"_sj;
  if (StartsWith(line, "明朝"_sj)) return fixed ? "ＭＳ 明朝"_sj : "ＭＳ Ｐ明朝"_sj;
  return std::string(line);
}

bool IsStandardFace(std::string_view face) {
  return face == "ＭＳ ゴシック"_sj || face == "ＭＳ Ｐゴシック"_sj || face == "ＭＳ 明朝"_sj ||
         face == "ＭＳ Ｐ明朝"_sj;
}

FontHandle CreateNamedFont(std::string_view face, int height, std::string_view failure) {
  const FontHandle font = CreateFont(face, height);
  if (font != kNoFont) return font;
  ReportError(failure, face);
  return CreateFont("", height);
}

FontHandle CreateFontOr(std::string_view face, std::string_view fallback, int height) {
  const FontHandle font = CreateFont(face, height);
  return font != kNoFont ? font : CreateFont(fallback, height);
}

// A standard face is only stored: the next style line makes the font.  Any
// other face is made at once in the current size, so a wrong name is
// reported where it is written.  The stored face stays even when it fails;
// each later style line tries it again and falls back on its own.
void HandleFont() {
  std::string face;
  if (!ReadFaceLine("＃フォントの指定がありません"_sj, face)) return;
  gameConfig.textFace.Set(face);
  if (IsStandardFace(face)) return;
  if (textStyle.font != kNoFont) DeleteFont(textStyle.font);
  textStyle.face.Set(face);
  textStyle.font = CreateNamedFont(face, textStyle.size, "フォント指定が間違っています"_sj);
}

// The same for the answers: the next "＃選択" makes their font anew anyway.
void HandleChoiceFont() {
  std::string face;
  if (!ReadFaceLine("＃選択フォントの指定がありません"_sj, face)) return;
  ChoiceWindow& w = choiceWindow;
  w.face.Set(face);
  if (IsStandardFace(face)) return;
  if (w.font != kNoFont) DeleteFont(w.font);
  w.font = CreateNamedFont(face, kChoiceFontHeight, "選択フォント指定が間違っています"_sj);
}

// The display's font is made at once whatever the face, and the box is
// drawn again in it at the next composition.
void HandleVariableDisplayFont() {
  std::string face;
  if (!ReadFaceLine("＃変数表示フォントの指定がありません"_sj, face)) return;
  VariableDisplay& d = variableDisplay;
  d.face.Set(face);
  if (d.font != kNoFont) DeleteFont(d.font);
  d.font = CreateNamedFont(face, kVariableDisplayFontHeight, "変数表示フォント指定が間違っています"_sj);
  SetVariableDisplayDirty();
}

}  // namespace kb
