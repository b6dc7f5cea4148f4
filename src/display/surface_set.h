#pragma once
// The screen: `back`, on which every frame is composed, `primary`, which
// holds a frame presented from elsewhere (the back-screen view) or one the
// window takes only as R, G, B, and 25 off-screen surfaces into which
// pictures, texts and effects are drawn before the composition copies them.
#include <array>
#include <cstdint>

#include "display/screen_region.h"
#include "display/surface.h"
#include "platform/text_renderer.h"

namespace kb {

enum class SurfaceId : int {
  picture = 0,
  figure,
  foreground,
  dialogueText,
  dialogueFrame,
  choiceText,
  choiceFrame,
  choiceBar,
  variableText,
  pictureBack,
  figureBack,
  foregroundBack,
  topmostBack,
  topmost,
  workA,
  workB,
  partPicture1,
  partPicture2,
  partFigure1,
  partFigure2,
  backScreen,
  clickMark,
  maskPicture,
  cursorFrames,
  backCursorFrames,
};
inline constexpr int kSurfaceCount = 25;

struct SurfaceSet {
  int created = 0;  // CreateSurfaces has run and ReleaseDisplay has not
  Surface primary;
  Surface back;
  std::array<Surface, kSurfaceCount> surfaces;
  // How often each surface was handed out by SurfaceOf, or created or
  // released: while the count stands, nothing outside the display's own
  // reading (SurfaceToRead) can have changed its pixels.  A scrolled layer
  // keeps the frame it drew while its count stands.
  std::array<std::uint32_t, kSurfaceCount> handedOut{};

  Surface& operator[](SurfaceId id) { return surfaces[static_cast<std::size_t>(id)]; }
};

// The transparent colour of the picture layers.
struct MaskColour {
  int r = 255, g = 255, b = 255;
};

struct DisplayState {
  PixelLayout layout = kLayout565;  // 5-6-5; 5-5-5 for tests; 8-8-8 at 24 bits
  PixelFormat pixelFormat;
  MaskColour maskColour;
  int backScreenView = 0;  // F1 in plain mode: show backScreen instead
};

extern SurfaceSet surfaceSet;
extern DisplayState displayState;

// A surface to draw on (or to read): counted as possibly changed.
inline Surface& SurfaceOf(SurfaceId id) {
  ++surfaceSet.handedOut[static_cast<std::size_t>(id)];
  return surfaceSet[id];
}
// A surface only read (the composition reading the layers).
inline const Surface& SurfaceToRead(SurfaceId id) { return surfaceSet[id]; }

// Creates back, primary and surfaces 0-24 in the display's layout and reads
// the pixel format from back.
bool StartDisplay();
bool CreateSurfaces();
// Releases surfaces 24 down to 0, then back and primary; a second call finds
// nothing to release.
void ReleaseSurfaces();
void ApplyColourKeys(int r, int g, int b);
void PrepareSurfaces();

std::uint32_t RgbToPixel(int r, int g, int b);
Rgb PixelToRgb(const Surface& surface, int x, int y);
void FillRect(Surface& surface, int x, int y, int w, int h, int r, int g, int b);
void FillWhite(Surface& surface);

// A surface as a target of the text renderer.
PixelTarget TargetOf(Surface& surface);

// What the surfaces ask of the dialogue box above them: its frame drawn
// into dialogueFrame (DrawDialogueFrame, text/message_window.h) when the
// surfaces are prepared.  The shell fills it in at start-up (ConnectFloors,
// shell/startup.h); empty, the frame surface is left as it is.
struct SurfaceHooks {
  void (*drawDialogueFrame)() = nullptr;
};
extern SurfaceHooks surfaceHooks;

// Shows back (or backScreen) in the window, or as a headless frame.
// PresentScreen is for what drew onto back itself (a movie frame, a
// notice): the next composition is then whole.
void PresentScreen();
void PresentBackScreen();
// Shows the parts of back inside region, the rest of the frame as it was
// last shown (the whole of back when the last frame shown was not back).
void PresentScreenParts(const ScreenRegion& region);
// The surface last handed to the window (back, or primary): between
// compositions, its pixels are the frame shown.
const Surface& ShownSurface();

}  // namespace kb
