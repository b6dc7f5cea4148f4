#include "platform/overlay.h"

#include <cstring>

#include "platform/platform.h"

namespace kb {
namespace {
ScreenOverlay* current = nullptr;
}  // namespace

void SetScreenOverlay(ScreenOverlay* overlay) { current = overlay; }

const std::uint8_t* OverlaidFrame(const std::uint8_t* game, std::vector<std::uint8_t>& scratch) {
  if (!current || !current->Visible()) return game;
  const std::size_t size = static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3;
  scratch.resize(size);
  std::memcpy(scratch.data(), game, size);
  current->Draw(scratch.data());
  return scratch.data();
}

}  // namespace kb
