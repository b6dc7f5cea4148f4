/*
 * Draws the player's layer onto presented frames from two pieces of module state: the overlay last
 * set and a CP932 notice. OverlaidFrame returns the game frame untouched while neither shows.
 * Otherwise it copies the frame into the caller's scratch buffer, draws the overlay, then the
 * notice bar last so it sits on top.
 */
#include "platform/overlay.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/text_renderer.h"

namespace kb {
namespace {

ScreenOverlay* current = nullptr;
std::string notice;  // CP932

void DrawNotice(std::uint8_t* rgb) {
  constexpr int kBarHeight = 22;
  for (int y = kScreenHeight - kBarHeight; y < kScreenHeight; ++y) {
    std::uint8_t* row = rgb + static_cast<std::size_t>(y) * kScreenWidth * 3;
    // Dims the bottom bar to a fifth of its brightness (200 becomes 40) so the white notice text
    // stands out.
    for (int i = 0; i < kScreenWidth * 3; ++i) row[i] = static_cast<std::uint8_t>(row[i] / 5);
  }
  const PixelTarget target{rgb, kScreenWidth, kScreenHeight, kScreenWidth * 3, 3};
  DrawText(target, DefaultFont(), 6, kScreenHeight - kBarHeight + 3, notice, 0xFFFFFF);
}

}  // namespace

void SetScreenOverlay(ScreenOverlay* overlay) { current = overlay; }

// Converts only non-empty text, so an empty notice stays empty and hides the bar.
void SetOverlayNotice(const std::string& utf8) { notice = utf8.empty() ? std::string() : Utf8ToCp932(utf8); }

bool OverlayVisible() { return (current && current->Visible()) || !notice.empty(); }

const std::uint8_t* OverlaidFrame(const std::uint8_t* game, std::vector<std::uint8_t>& scratch) {
  const bool overlay = current && current->Visible();
  if (!overlay && notice.empty()) return game;
  const std::size_t size = static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3;
  scratch.resize(size);
  std::memcpy(scratch.data(), game, size);
  if (overlay) current->Draw(scratch.data());
  if (!notice.empty()) DrawNotice(scratch.data());
  return scratch.data();
}

}  // namespace kb
