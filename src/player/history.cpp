#include "player/history.h"

#include <algorithm>
#include <map>
#include <utility>

#include "player/player_text.h"
#include "platform/platform.h"
#include "platform/text_renderer.h"
#include "base/fixed_text.h"

namespace kb {
namespace {

PixelTarget FrameTarget(std::uint8_t* rgb) {
  return PixelTarget{rgb, kScreenWidth, kScreenHeight, kScreenWidth * 3, 3};
}

// A pixel value of an R, G, B frame: its bytes in order, least significant
// first.
std::uint32_t FramePixel(int r, int g, int b) { return RgbTextColour(r & 0xFF, g & 0xFF, b & 0xFF); }

// The game's fonts, made once for each face and size the history shows.
FontHandle FontFor(const std::string& face, int size) {
  static std::map<std::pair<std::string, int>, FontHandle> fonts;
  auto [it, added] = fonts.try_emplace({face, size}, kNoFont);
  if (added) {
    it->second = CreateFont(face, size);
    if (it->second == kNoFont) it->second = CreateFont(Sj("ＭＳ Ｐゴシック"), size);
  }
  return it->second;
}

}  // namespace

int HistoryPage::Characters() const {
  int count = 0;
  for (const HistoryRun& run : runs)
    for (std::size_t i = 0; i < run.text.size(); ++count)
      i += IsSjisLeadByte(static_cast<unsigned char>(run.text[i])) ? 2 : 1;
  return count;
}

std::string HistoryPage::Text() const {
  std::string out;
  int lastY = -1;
  for (const HistoryRun& run : runs) {
    if (lastY >= 0 && run.y != lastY) out += '\n';
    // A segment of a row centred in a taller row sits lower: it is the
    // same row when it begins to the right of the last.
    lastY = run.y;
    out += run.text;
  }
  return out;
}

void TextHistory::NewPage(const HistoryPage& frame) {
  if (pages_.size() >= kHistoryPages) pages_.pop_front();
  pages_.push_back(frame);
  pages_.back().runs.clear();
}

void TextHistory::AddRun(const HistoryRun& run) {
  if (pages_.empty()) NewPage(HistoryPage{});
  pages_.back().runs.push_back(run);
}

void DarkenFrame(std::uint8_t* rgb) {
  const std::size_t size = static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3;
  for (std::size_t i = 0; i < size; ++i) rgb[i] = static_cast<std::uint8_t>(rgb[i] / 4);
}

void FillFrameRect(std::uint8_t* rgb, int x, int y, int w, int h, int r, int g, int b) {
  FillTarget(FrameTarget(rgb), x, y, w, h, FramePixel(r, g, b));
}

void DrawPlayerText(std::uint8_t* rgb, int x, int y, std::string_view cp932, int r, int g, int b) {
  DrawText(FrameTarget(rgb), DefaultFont(), x, y, cp932, FramePixel(r, g, b));
}

void DrawHistoryPage(std::uint8_t* rgb, const TextHistory& history, std::size_t back) {
  DarkenFrame(rgb);
  if (history.Empty()) return;
  back = std::min(back, history.Size() - 1);
  const HistoryPage& page = history.Back(back);
  // The page on a plain ground where it stood (the dialogue box's place,
  // outlined, or the whole screen), so the game's own text under it does
  // not show through.
  if (page.screenText || page.width <= 0 || page.height <= 0) {
    FillFrameRect(rgb, 0, 0, kScreenWidth, kScreenHeight, 8, 8, 16);
  } else {
    const int x = page.originX, y = page.originY, w = page.width, h = page.height;
    FillFrameRect(rgb, x, y, w, h, 8, 8, 32);
    FillFrameRect(rgb, x, y, w, 1, 160, 160, 160);
    FillFrameRect(rgb, x, y + h - 1, w, 1, 160, 160, 160);
    FillFrameRect(rgb, x, y, 1, h, 160, 160, 160);
    FillFrameRect(rgb, x + w - 1, y, 1, h, 160, 160, 160);
  }
  for (const HistoryRun& run : page.runs)
    DrawText(FrameTarget(rgb), FontFor(run.face, run.size), page.originX + run.x, page.originY + run.y, run.text,
             FramePixel(run.r, run.g, run.b));
  // The header: which page of how many, and how to move and leave.
  FillFrameRect(rgb, 0, 0, kScreenWidth, 20, 0, 0, 64);
  const std::string where = std::string(Sj("テキスト履歴 ")) + std::to_string(history.Size() - back) + " / " +
                            std::to_string(history.Size());
  DrawPlayerText(rgb, 6, 2, where, 255, 255, 255);
  DrawPlayerText(rgb, 250, 2, Sj("ホイール・↑↓：前後  クリック・Esc：戻る"), 200, 200, 200);
}

}  // namespace kb
