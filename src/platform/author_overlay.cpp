/*
 * Keeps two panels of text lines and paints them onto a copy of the frame being shown, the
 * developer panel at the top left and the notice panel at the bottom left. SetOverlayLines
 * replaces a panel's lines, converting them to CP932 and keeping at most 24. PaintOverlay draws
 * only while some panel has lines. The platform-supplied repaint callback lets a panel change show
 * without a new game frame; SetOverlayLines does not call it itself.
 */
#include "platform/author_overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/text_renderer.h"

namespace kb {
namespace {

constexpr int kLineHeight = 18;  // the default font's 16-pixel cell and 2 between lines
constexpr int kMargin = 6;
constexpr std::size_t kMaxLines = 24;

struct Overlays {
  std::vector<std::string> notice, developer;  // CP932, ready to draw
  std::function<void()> repaint;
};

Overlays overlays;

std::vector<std::string>& Lines(OverlayPanel panel) {
  return panel == OverlayPanel::Notice ? overlays.notice : overlays.developer;
}

// A darkened box with the lines in white over it.
void PaintPanel(std::vector<std::uint8_t>& frame, const std::vector<std::string>& lines, bool atBottom) {
  if (lines.empty()) return;
  const FontHandle font = DefaultFont();
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, MeasureText(font, line).width);
  const int boxW = std::min(kScreenWidth, width + 2 * kMargin);
  // Clamped to the screen: 24 lines give 24 × 18 + 12 = 444 pixels, which fits in 480.
  const int boxH = std::min(kScreenHeight, static_cast<int>(lines.size()) * kLineHeight + 2 * kMargin);
  const int top = atBottom ? kScreenHeight - boxH : 0;
  for (int y = top; y < top + boxH; ++y) {
    std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * kScreenWidth * 3;
    // Dividing each R, G, B byte by 4 darkens the box to a quarter of its brightness; a row holds
    // 3 bytes per pixel.
    for (int x = 0; x < boxW * 3; ++x) row[x] = static_cast<std::uint8_t>(row[x] / 4);
  }
  PixelTarget target{frame.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3, 3};
  for (std::size_t i = 0; i < lines.size(); ++i)
    DrawText(target, font, kMargin, top + kMargin + static_cast<int>(i) * kLineHeight, lines[i], 0xFFFFFF, false, 0);
}

}  // namespace

void SetOverlayLines(OverlayPanel panel, std::vector<std::string> lines) {
  std::vector<std::string>& out = Lines(panel);
  out.clear();
  for (const std::string& line : lines) {
    // Lines past the 24th are dropped.
    if (out.size() == kMaxLines) break;
    out.push_back(Utf8ToCp932(line));
  }
}

bool OverlayShown(OverlayPanel panel) { return !Lines(panel).empty(); }

bool PaintOverlay(const std::uint8_t* rgb, std::vector<std::uint8_t>& out) {
  if (overlays.notice.empty() && overlays.developer.empty()) return false;
  out.assign(rgb, rgb + static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  PaintPanel(out, overlays.developer, false);
  // Painted last, so the notice covers the developer panel where the two boxes overlap.
  PaintPanel(out, overlays.notice, true);
  return true;
}

void SetOverlayRepaint(std::function<void()> repaint) { overlays.repaint = std::move(repaint); }

void RepaintOverlay() {
  if (overlays.repaint) overlays.repaint();
}

}  // namespace kb
