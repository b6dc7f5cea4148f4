#include "display/surface_set.h"

#include <array>
#include <span>
#include <vector>

#include "display/compose.h"
#include "display/pixel_rows.h"
#include "platform/platform.h"

namespace kb {

SurfaceSet surfaceSet;
DisplayState displayState;
SurfaceHooks surfaceHooks;

namespace {

struct SurfaceSpec {
  int w, h;
};

// Sizes in creation order.  variableText (the ninth) holds the largest
// variable display the screen can show: twenty rows need 420 pixels.
constexpr SurfaceSpec kSpecs[kSurfaceCount] = {
    {640, 480}, {640, 480}, {640, 480}, {640, 240}, {640, 480}, {640, 300}, {640, 480},
    {600, 50},  {640, 480}, {640, 480}, {640, 480}, {640, 480}, {640, 480}, {640, 480},
    {640, 480}, {640, 480}, {640, 160}, {640, 160}, {640, 160}, {640, 160}, {640, 480},
    {640, 160}, {640, 480}, {640, 160}, {640, 160},
};

std::vector<std::uint8_t> presentBuffer;
// Whether the frame last presented is back as it was then: back itself
// when the window takes its format, otherwise primary and presentBuffer.
bool presentHoldsBack = false;
// The surface last handed to the window as it is (back, or primary).
const Surface* lastShown = nullptr;

// The format in which the window takes a whole screen of s as it is, or
// Rgb24 when it has to be converted to R, G, B first (none the game makes).
FramePixels NativeFormat(const Surface& s) {
  if (s.width != kScreenWidth || s.height != kScreenHeight) return FramePixels::Rgb24;
  const PixelLayout& l = s.layout;
  if (l.bytesPerPixel == 2 && l.rMask == kLayout565.rMask && l.gMask == kLayout565.gMask && l.bMask == kLayout565.bMask)
    return FramePixels::Rgb565;
  if (l.bytesPerPixel == 2 && l.rMask == kLayout555.rMask && l.gMask == kLayout555.gMask &&
      l.bMask == kLayout555.bMask)
    return FramePixels::Rgb555;
  if (l.bytesPerPixel == 3 && l.rMask == kLayout888.rMask && l.gMask == kLayout888.gMask &&
      l.bMask == kLayout888.bMask)
    return FramePixels::Bgr24;
  return FramePixels::Rgb24;
}

// The screen is shown in its own pixel format; a layout the window cannot
// take as it is is converted to R, G, B first.
void PresentSurface(const Surface& s) {
  const FramePixels format = NativeFormat(s);
  lastShown = &s;
  if (format != FramePixels::Rgb24) {
    GetPlatform().Present(ScreenFrame{s.pixels.data(), s.pitch, format});
    return;
  }
  presentBuffer.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  SurfaceToRgb(s, displayState.pixelFormat, presentBuffer.data());
  GetPlatform().Present(presentBuffer.data());
}

// The conversion of the display's format, prepared once for it.
const RgbConversion& DisplayConversion() {
  static RgbConversion conversion;
  static bool prepared = false;
  const PixelFormat& f = displayState.pixelFormat;
  const PixelFormat& c = conversion.format;
  if (!prepared || c.rMask != f.rMask || c.gMask != f.gMask || c.bMask != f.bMask ||
      c.bytesPerPixel != f.bytesPerPixel) {
    conversion = PrepareRgbConversion(f);
    prepared = true;
  }
  return conversion;
}

bool SameFormat(const Surface& a, const Surface& b) {
  return a.width == b.width && a.height == b.height && a.bytesPerPixel == b.bytesPerPixel;
}

// The window reads a frame only while it is presented and keeps its own
// copy: back is handed over as it is.  Only a frame converted to R, G, B
// keeps its pixels in primary, against which the next frame's changes are
// found.
void PresentBack() {
  if (NativeFormat(surfaceSet.back) != FramePixels::Rgb24) {
    PresentSurface(surfaceSet.back);
  } else {
    CopyAll(surfaceSet.primary, surfaceSet.back, false);
    PresentSurface(surfaceSet.primary);
  }
  presentHoldsBack = true;
}

}  // namespace

bool StartDisplay() {
  presentHoldsBack = false;
  lastShown = nullptr;
  ForgetComposedBack();
  surfaceSet.back.Create(kScreenWidth, kScreenHeight, displayState.layout);
  surfaceSet.primary.Create(kScreenWidth, kScreenHeight, displayState.layout);
  displayState.pixelFormat = ReadPixelFormat(surfaceSet.back);
  return true;
}

bool CreateSurfaces() {
  for (int i = 0; i < kSurfaceCount; ++i) {
    surfaceSet.surfaces[static_cast<std::size_t>(i)].Create(kSpecs[i].w, kSpecs[i].h, displayState.layout);
    ++surfaceSet.handedOut[static_cast<std::size_t>(i)];
  }
  surfaceSet.created = 1;
  return true;
}

void ReleaseSurfaces() {
  for (int i = kSurfaceCount - 1; i >= 0; --i) {
    Surface& s = surfaceSet.surfaces[static_cast<std::size_t>(i)];
    if (s.Exists()) s.Release();
    ++surfaceSet.handedOut[static_cast<std::size_t>(i)];
  }
  if (surfaceSet.back.Exists()) surfaceSet.back.Release();
  if (surfaceSet.primary.Exists()) surfaceSet.primary.Release();
  surfaceSet.created = 0;
  presentHoldsBack = false;
  lastShown = nullptr;
}

const Surface& ShownSurface() { return lastShown ? *lastShown : surfaceSet.primary; }

std::uint32_t RgbToPixel(int r, int g, int b) { return RgbToPixel(displayState.pixelFormat, r, g, b); }

Rgb PixelToRgb(const Surface& surface, int x, int y) {
  return PixelValueToRgb(displayState.pixelFormat, surface.GetPixel(x, y));
}

void FillRect(Surface& surface, int x, int y, int w, int h, int r, int g, int b) {
  FillPixels(surface, x, y, w, h, RgbToPixel(r, g, b));
}

void FillWhite(Surface& surface) { FillRect(surface, 0, 0, surface.width, surface.height, 255, 255, 255); }

void ApplyColourKeys(int r, int g, int b) {
  const std::uint32_t key = RgbToPixel(r, g, b), white = RgbToPixel(255, 255, 255),
                      black = RgbToPixel(0, 0, 0);
  for (int i = 0; i < kSurfaceCount; ++i) {
    Surface& s = surfaceSet.surfaces[static_cast<std::size_t>(i)];
    auto id = static_cast<SurfaceId>(i);
    s.hasKey = true;
    switch (id) {
      case SurfaceId::dialogueText:
      case SurfaceId::dialogueFrame:
      case SurfaceId::choiceText:
      case SurfaceId::choiceFrame:
      case SurfaceId::variableText: s.key = white; break;
      case SurfaceId::maskPicture: s.key = black; break;
      case SurfaceId::choiceBar: s.hasKey = false; break;
      default: s.key = key; break;
    }
  }
}

PixelTarget TargetOf(Surface& s) { return {s.pixels.data(), s.width, s.height, s.pitch, s.bytesPerPixel}; }

void PrepareSurfaces() {
  const MaskColour& m = displayState.maskColour;
  ApplyColourKeys(m.r, m.g, m.b);
  if (surfaceHooks.drawDialogueFrame) surfaceHooks.drawDialogueFrame();
  FillRect(SurfaceOf(SurfaceId::choiceBar), 0, 0, 600, 50, 255, 0, 0);
  FillWhite(SurfaceOf(SurfaceId::figure));
}

void PresentScreen() {
  if (!surfaceSet.back.Exists() || screenMarks.composeOff) return;
  ForgetComposedBack();
  PresentBack();
}

void PresentBackScreen() {
  Surface& s = SurfaceOf(SurfaceId::backScreen);
  if (!s.Exists() || screenMarks.composeOff) return;
  CopyAll(surfaceSet.primary, s, false);
  PresentSurface(surfaceSet.primary);
  presentHoldsBack = false;
}

void PresentScreenParts(const ScreenRegion& region) {
  Surface& back = surfaceSet.back;
  if (!back.Exists() || region.Empty() || screenMarks.composeOff) return;
  Surface& primary = surfaceSet.primary;
  if (!presentHoldsBack || !SameFormat(primary, back)) {
    PresentBack();
    return;
  }
  std::array<Rect, ScreenRegion::kMaxRects> parts;
  const int count = region.Parts(parts);
  const int bpp = back.bytesPerPixel;
  const FramePixels format = NativeFormat(primary);
  if (format != FramePixels::Rgb24) {
    // The window takes back as it is, with the rectangles that changed
    // since it was last handed over.
    std::array<ScreenRect, ScreenRegion::kMaxRects> changed;
    std::size_t n = 0;
    for (int i = 0; i < count; ++i) {
      const Rect r = Intersect(parts[static_cast<std::size_t>(i)], Rect{0, 0, back.width, back.height});
      if (IsEmpty(r)) continue;
      changed[n++] = ScreenRect{r.x, r.y, r.w, r.h};
    }
    if (n == 0) return;
    lastShown = &back;
    GetPlatform().Present(ScreenFrame{back.pixels.data(), back.pitch, format},
                          std::span<const ScreenRect>(changed.data(), n));
    return;
  }
  // primary and presentBuffer hold the frame shown last: only what differs
  // from it is copied and converted.
  const RgbConversion& conversion = DisplayConversion();
  for (int i = 0; i < count; ++i) {
    const Rect r = Intersect(parts[static_cast<std::size_t>(i)], Rect{0, 0, back.width, back.height});
    if (IsEmpty(r)) continue;
    for (int y = r.y; y < r.y + r.h; ++y)
      PresentChangedRow(back.Row(y) + r.x * bpp, primary.Row(y) + r.x * bpp,
                        presentBuffer.data() + (static_cast<std::size_t>(y) * kScreenWidth + r.x) * 3, r.w,
                        conversion);
  }
  GetPlatform().Present(presentBuffer.data());
}

}  // namespace kb
