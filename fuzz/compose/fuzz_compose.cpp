// The screen's composition over small generated states: which layers show,
// their translucency and animation frames, the mask colour, the fade, the
// pixel layout of the display, and a few rectangles drawn into the layers'
// surfaces.  Every state is one the game's commands can make; the composed
// screen keeps to back's pixels.  The interpreter that makes these states
// from lines is fuzz_scenario's.
//
// Input: 8 bytes of state, then 6 bytes a rectangle (surface, colour, x,
// y, width, height).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include "display/compose.h"
#include "display/layers.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "display/transitions.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "shell/startup.h"

namespace {

constexpr std::size_t kStateBytes = 8;
constexpr std::size_t kRectBytes = 6;
constexpr std::size_t kMaxRects = 16;

// The surfaces a layer shows from: the layers and the animation frames.
constexpr kb::SurfaceId kDrawn[] = {
    kb::SurfaceId::picture,     kb::SurfaceId::figure,      kb::SurfaceId::foreground,
    kb::SurfaceId::topmost,     kb::SurfaceId::pictureBack, kb::SurfaceId::figureBack,
    kb::SurfaceId::foregroundBack, kb::SurfaceId::workB,
};

const kb::PixelLayout* const kLayouts[] = {&kb::kLayout565, &kb::kLayout555, &kb::kLayout888};

// A display for each layout, made once; the one in use is in surfaceSet.
// A layer's surface is filled with the mask colour once, and afterwards
// only the rectangles drawn on it are filled again, while the colour
// stays: filling all of it took a sixth of the run.
struct Fill {
  std::uint32_t pixel = 0;
  bool filled = false;  // with pixel, save for the rectangles below
  std::size_t rects = 0;
  int drawn[kMaxRects][4] = {};  // x, y, width, height
};
struct Display {
  kb::SurfaceSet surfaces;
  kb::PixelFormat format;
  Fill fills[std::size(kDrawn)];
};
Display displays[std::size(kLayouts)];
std::size_t current = 0;

void UseDisplay(std::size_t layout) {
  if (layout == current) return;
  std::swap(kb::surfaceSet, displays[current].surfaces);
  displays[current].format = kb::displayState.pixelFormat;
  std::swap(kb::surfaceSet, displays[layout].surfaces);
  kb::displayState.layout = *kLayouts[layout];
  kb::displayState.pixelFormat = displays[layout].format;
  current = layout;
}

int Percent(std::uint8_t b) { return b % 101; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  kb::ResetAllState();
  for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
    kb::displayState.layout = *kLayouts[i];
    kb::StartDisplay();
    kb::CreateSurfaces();
    displays[i].format = kb::displayState.pixelFormat;
    std::swap(kb::surfaceSet, displays[i].surfaces);
  }
  std::swap(kb::surfaceSet, displays[0].surfaces);
  kb::displayState.layout = *kLayouts[0];
  kb::displayState.pixelFormat = displays[0].format;
  current = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kStateBytes) return 0;
  // Nothing but the layers, their translucency and the fade is set here;
  // the rest of the game's state stays as a fresh game has it, as the
  // composition only reads it.
  UseDisplay(data[0] % std::size(kLayouts));
  kb::displayState.maskColour = {data[1] & 0xE0, (data[1] << 3) & 0xE0, (data[1] << 6) & 0xC0};
  const kb::MaskColour& mask = kb::displayState.maskColour;
  kb::ApplyColourKeys(mask.r, mask.g, mask.b);
  // The layers' surfaces start as the layer commands leave them: filled
  // with the mask colour, which shows nothing.  What an input drew is
  // filled again; all of a surface when the colour changed.
  const std::uint32_t maskPixel = kb::RgbToPixel(mask.r, mask.g, mask.b);
  for (std::size_t i = 0; i < std::size(kDrawn); ++i) {
    Fill& fill = displays[current].fills[i];
    kb::Surface& surface = kb::SurfaceOf(kDrawn[i]);
    if (fill.filled && fill.pixel == maskPixel) {
      for (std::size_t r = 0; r < fill.rects; ++r)
        kb::FillRect(surface, fill.drawn[r][0], fill.drawn[r][1], fill.drawn[r][2], fill.drawn[r][3], mask.r, mask.g,
                     mask.b);
    } else {
      kb::FillWithMaskColour(surface, kb::kScreenWidth, kb::kScreenHeight);
      fill.pixel = maskPixel;
      fill.filled = true;
    }
    fill.rects = 0;
  }

  kb::LayerState& s = kb::layerState;
  s = kb::LayerState{};
  kb::fadeState = kb::FadeState{};
  const std::uint8_t shown = data[2];
  s.pictureShown = shown & 1;
  s.figureShown = (shown >> 1) & 1;
  s.foregroundShown = (shown >> 2) & 1;
  s.topmostShown = (shown >> 3) & 1;
  s.hoverPictureShown = (shown >> 4) & 1;
  s.translucencySwitch = (shown >> 5) & 1;
  s.figureFrame = (shown >> 6) & 3;
  s.foregroundFrame = data[3] & 3;
  s.figureTranslucent = (data[3] >> 2) & 1;
  s.foregroundTranslucent = (data[3] >> 3) & 1;
  s.topmostTranslucent = (data[3] >> 4) & 1;
  kb::fadeState.active = (data[3] >> 5) & 1;
  kb::fadeState.level = data[3] >> 6;
  s.figurePercent = Percent(data[4]);
  s.foregroundPercent = Percent(data[5]);
  s.topmostPercent = Percent(data[6]);
  kb::displayState.backScreenView = 0;

  // Rectangles anywhere, partly outside the surface too: drawing clips.
  const std::size_t rects = std::min((size - kStateBytes) / kRectBytes, kMaxRects);
  for (std::size_t i = 0; i < rects; ++i) {
    const std::uint8_t* r = data + kStateBytes + i * kRectBytes;
    const std::size_t drawn = r[0] % std::size(kDrawn);
    Fill& fill = displays[current].fills[drawn];
    const int x = r[2] * 3 - 64, y = r[3] * 2 - 32, w = r[4] * 3, h = r[5] * 2;
    int* at = fill.drawn[fill.rects++];
    at[0] = x;
    at[1] = y;
    at[2] = w;
    at[3] = h;
    const int grey = r[1];
    kb::FillRect(kb::SurfaceOf(kDrawn[drawn]), x, y, w, h, grey, 255 - grey, grey / 2);
  }
  kb::ComposeBack();
  if (kb::surfaceSet.back.pixels.size() !=
      static_cast<std::size_t>(kb::surfaceSet.back.pitch) * kb::kScreenHeight)
    std::abort();
  return 0;
}
