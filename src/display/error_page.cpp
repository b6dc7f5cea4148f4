#include "display/error_page.h"

#include <string>

#include "base/format.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/platform.h"

namespace kb {
namespace {

// The texts of the page, written with a fresh drawing context's default
// font and colours: black on white cells.
void DrawPageTexts(Surface& back, std::string_view message, std::string_view detail, int lineNumber) {
  const MediaPaths& p = mediaPaths;
  const struct {
    int x, y;
    std::string text;
  } rows[] = {
      {100, 100, std::string(message)},
      {100, 150, std::string(detail)},
      {20, 250, "●詳しい情報---------------------------------------------"_sj},
      {50, 270, std::string(callStack.CurrentName())},
      {50, 290, Format("%d 行目が間違っています"_sj, {lineNumber})},
      {20, 330, "●現在のパス（ファイルの場所）"_sj},
      {50, 350, Format("シナリオのパス 「%s」"_sj, {p.scenario.view()})},
      {50, 370, Format("絵のパス       「%s」"_sj, {p.picture.view()})},
      {50, 390, Format("音のパス       「%s」"_sj, {p.sound.view()})},
      {50, 410, Format("MIDIのパス     「%s」"_sj, {p.midi.view()})},
  };
  const PixelTarget target = TargetOf(back);
  const std::uint32_t black = RgbToPixel(0, 0, 0), white = RgbToPixel(255, 255, 255);
  for (const auto& row : rows) DrawText(target, DefaultFont(), row.x, row.y, row.text, black, true, white);
}

}  // namespace

void ShowErrorPage(std::string_view message, std::string_view detail, int lineNumber) {
  Surface& back = surfaceSet.back;
  // Without a display (start-up has not made one) the page cannot be drawn;
  // the reporter's flags still change, as they do for a page that could not
  // be drawn.
  if (back.Exists()) {
    FillRect(back, 0, 0, back.width, back.height, 255, 0, 0);
    FillRect(back, 20, 250, 600, 210, 255, 255, 255);
    DrawPageTexts(back, message, detail, lineNumber);
    PresentScreen();
  }
  MarkScreenChanged();
}

}  // namespace kb
