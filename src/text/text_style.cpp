/*
 * Turns the colour and size words of a scenario line into the shared textStyle and keeps its font
 * handle in step with them. ParseColourWords and FontSizeWords each scan a fixed word table in
 * order. ApplyStyleLine sets both fields from one line, and RecreateTextFont then replaces the
 * font, deleting the previous handle first. ResetTextStyle releases the font before restoring the
 * start values.
 */
#include "text/text_style.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/game_config.h"
#include "text/fonts.h"

namespace kb {

TextStyle textStyle;

namespace {

struct ColourWord {
  const char* word;
  TextColour colour;
};

// First match wins, in this order.  Words are searched character-wise, so a
// word never matches across two characters of other text.
const ColourWord kColourWords[] = {
    {"オレンジ"_sj, {255, 128, 0}}, {"赤紫"_sj, {255, 0, 128}},   {"黄緑"_sj, {128, 255, 0}},
    {"青緑"_sj, {0, 255, 128}},     {"青紫"_sj, {128, 0, 255}},   {"マリン"_sj, {0, 128, 255}},
    {"赤"_sj, {255, 0, 0}},         {"緑"_sj, {0, 255, 0}},       {"青"_sj, {0, 0, 255}},
    {"黄"_sj, {255, 255, 0}},       {"シアン"_sj, {0, 255, 255}}, {"マゼン"_sj, {255, 0, 255}},
    {"紫"_sj, {128, 0, 128}},       {"茶"_sj, {128, 0, 0}},       {"ピンク"_sj, {255, 128, 128}},
    {"レッド"_sj, {255, 0, 0}},     {"イエロ"_sj, {255, 255, 0}}, {"グリーン"_sj, {0, 255, 0}},
    {"ブル"_sj, {0, 0, 255}},       {"黒"_sj, {0, 0, 0}},         {"グレ"_sj, {128, 128, 128}},
    {"灰"_sj, {128, 128, 128}},
};

struct SizeWord {
  const char* word;
  int size;
};

// Longer words stand before the shorter ones they contain: a line with "やや大" would otherwise match
// "大" and get 38 instead of 23.
const SizeWord kSizeWords[] = {
    {"極大"_sj, 80},   {"特大"_sj, 80}, {"極小"_sj, 8}, {"やや大"_sj, 23},
    {"やや小"_sj, 14}, {"大"_sj, 38},   {"小"_sj, 11},
};

}  // namespace

TextColour ParseColourWords(std::string_view line) {
  TextColour c;
  for (const ColourWord& w : kColourWords) {
    if (SjisContains(line, w.word)) {
      c = w.colour;
      break;
    }
  }
  auto apply = [&](auto f) {
    c.r = std::clamp(f(c.r), 0, 255);
    c.g = std::clamp(f(c.g), 0, 255);
    c.b = std::clamp(f(c.b), 0, 255);
  };
  // The compound brightness words are tested before "暗" and "明" for the same reason. They also act
  // on the default grey: "暗" alone gives 247 / 2 = 123 per channel, and "やや明" on red gives 255 * 3
  // / 4 + 64 = 255 and 0 * 3 / 4 + 64 = 64.
  if (SjisContains(line, "やや暗"_sj))
    apply([](int v) { return v * 3 / 4; });
  else if (SjisContains(line, "やや明"_sj))
    apply([](int v) { return v * 3 / 4 + 64; });
  else if (SjisContains(line, "かなり暗"_sj))
    apply([](int v) { return v / 4; });
  else if (SjisContains(line, "かなり明"_sj))
    apply([](int v) { return v / 4 + 192; });
  else if (SjisContains(line, "暗"_sj))
    apply([](int v) { return v / 2; });
  else if (SjisContains(line, "明"_sj) || SjisContains(line, "ライト"_sj))
    apply([](int v) { return v / 2 + 128; });
  return c;
}

int FontSizeWords(std::string_view line) {
  for (const SizeWord& w : kSizeWords)
    if (SjisContains(line, w.word)) return w.size;
  return 18;
}

void RecreateTextFont() {
  if (textStyle.font != kNoFont) DeleteFont(textStyle.font);
  // The text face is the one "＃フォント" chose (the start-up default until
  // then).
  textStyle.face =
      gameConfig.textFace.empty() ? std::string_view("ＭＳ Ｐゴシック"_sj) : gameConfig.textFace.view();
  textStyle.font = CreateFontOr(textStyle.face.view(), "ＭＳ Ｐゴシック"_sj, textStyle.size);
}

void ResetTextStyle() {
  if (textStyle.font != kNoFont) DeleteFont(textStyle.font);
  textStyle = TextStyle{};
}

void ApplyStyleLine(std::string_view line) {
  // Both fields are replaced by every style line, so a line that names only a size also puts the
  // colour back to the default grey.
  textStyle.colour = ParseColourWords(line);
  textStyle.size = FontSizeWords(line);
  RecreateTextFont();
}

}  // namespace kb
