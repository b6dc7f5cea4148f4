#pragma once
// The three face commands: "＃フォント" (scenario text), "＃選択フォント"
// (the answers of a choice) and "＃変数表示フォント" (the variable display).
// Each reads the line after it as the face, by one rule, and leaves the
// counter on that line.
//
// The faces themselves live with what they draw: the text face in
// gameConfig.textFace, the answers' face in choiceWindow.face, the display's
// in variableDisplay.face.  Fonts of the game's own font folder are known
// to the text renderer by their family names from start-up on, so a game
// can name them here.
#include <string>
#include <string_view>

#include "platform/text_renderer.h"

namespace kb {

// The face an argument line names.  A line that begins with "ゴシック" or
// "明朝" names a standard face, its fixed-pitch form when the line holds
// "固定" anywhere: "ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ Ｐ明朝",
// "ＭＳ 明朝".  Any other line is a face name as it stands.
std::string FaceFromLine(std::string_view line);
// One of the four standard faces FaceFromLine gives.
bool IsStandardFace(std::string_view face);

// A font of the face at the height, made now.  When no font answers to the
// face, a font of the platform's default face is made in its place and
// `failure` is reported with the face as detail.
FontHandle CreateNamedFont(std::string_view face, int height, std::string_view failure);
// A font of the face at the height, made now; when no font answers to the
// face, one of `fallback` (a standard face) in its place, without a report.
// The fonts that a later line makes anew fall back through this.
FontHandle CreateFontOr(std::string_view face, std::string_view fallback, int height);

void HandleFont();                 // "＃フォント"
void HandleChoiceFont();           // "＃選択フォント"
void HandleVariableDisplayFont();  // "＃変数表示フォント"

}  // namespace kb
