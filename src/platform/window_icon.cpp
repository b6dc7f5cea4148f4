#include "platform/window_icon.h"

#include <SDL.h>

#include "platform/window_icon_pixels.h"

namespace kb {

void SetWindowIcon(SDL_Window* window) {
  static_assert(sizeof(kWindowIconPixels) == kWindowIconSize * kWindowIconSize * 4);
  // SDL copies the pixels; the surface only lends them for the call.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(kWindowIconPixels),
                                                         kWindowIconSize, kWindowIconSize, 32,
                                                         kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace kb
