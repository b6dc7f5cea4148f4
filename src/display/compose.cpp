#include "display/compose.h"

#include <array>
#include <cstdio>
#include <vector>

#include "core/wait_state.h"
#include "display/blend.h"
#include "display/display_hooks.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "platform/platform.h"

namespace kb {

DisplayHooks displayHooks;
namespace {

// Animation frames 1 to 3 of the figure live in the back-screen surfaces.
constexpr SurfaceId kFigureFrames[] = {SurfaceId::figure, SurfaceId::pictureBack, SurfaceId::figureBack,
                                       SurfaceId::foregroundBack};

// The backdrop is the MaskColour itself, so the picture's transparent parts
// show that colour.  While a wipe runs its blue is moved by 10, so that the
// backdrop never matches the key the wipe draws with.
std::uint32_t BackdropPixel() {
  MaskColour c = displayState.maskColour;
  if (waitState.wipeRunning) c.b = c.b >= 10 ? c.b - 10 : c.b + 10;
  return RgbToPixel(c.r, c.g, c.b);
}

// Step 1.
void DrawBackdrop(Surface& back) {
  if (!layerState.pictureShown) {
    FillRect(back, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    return;
  }
  RedrawScrolledLayer(LayerId::picture);
  const Surface& picture = SurfaceToRead(SurfaceId::picture);
  const std::uint32_t backdrop = BackdropPixel();
  // Where the picture's key shows the backdrop, the backdrop is the key
  // itself: the picture copied whole gives the same pixels.
  if (picture.hasKey && picture.key == backdrop) {
    CopyAll(back, picture, false);
    return;
  }
  FillPixels(back, 0, 0, kScreenWidth, kScreenHeight, backdrop);
  CopyAll(back, picture, true);
}

// Steps 3, 4 and 6: a layer group drawn straight onto back, or, while the
// layer is translucent, drawn into workA (clipped as back is) and blended
// onto back.
void DrawLayerGroup(Surface& back, void (*draw)(Surface&), int translucent, int percent) {
  if (!translucent) {
    draw(back);
    return;
  }
  Surface& work = SurfaceOf(SurfaceId::workA);
  work.clipped = back.clipped;
  work.clip = back.clip;
  FillWithMaskColour(work, kScreenWidth, kScreenHeight);
  draw(work);
  work.clipped = false;
  BlendSurface(back, work, percent);
}

// Steps 1 to 3 at once in their most common form: the picture whose key
// is the backdrop, no partial picture or figure, and the figure opaque
// where it is not its key.  Each pixel is written once, the figure's where
// it shows and the picture's elsewhere, and the picture is read only where
// the figure does not cover it.  False, having drawn nothing, in any other
// form.
bool DrawPictureUnderFigure(Surface& back) {
  const LayerState& s = layerState;
  if (!s.pictureShown || !s.figureShown || s.figureTranslucent || s.partPicture1Shown || s.partPicture2Shown ||
      s.partFigure1Shown || s.partFigure2Shown || s.figureFrame < 0 || s.figureFrame >= 4)
    return false;
  const Surface& picture = SurfaceToRead(SurfaceId::picture);
  const Surface& figure = SurfaceToRead(kFigureFrames[s.figureFrame]);
  if (!picture.hasKey || picture.key != BackdropPixel()) return false;
  RedrawScrolledLayer(LayerId::picture);
  RedrawScrolledLayer(LayerId::figure);
  return CopyKeyedOver(back, figure, picture);
}

// Whether back holds the last composition outside what has been marked
// since: false until a whole composition, and after anything else drew
// onto back or was shown instead of it.
bool backIsComposed = false;

// Steps 1 to 14 inside one rectangle of back (the whole surface when
// clip is false).
void ComposeSteps(Surface& back) {
  const LayerState& s = layerState;
  if (!DrawPictureUnderFigure(back)) {
    DrawBackdrop(back);                                                                // 1
    DrawPartialPictures(back);                                                         // 2
    DrawLayerGroup(back, DrawFigureGroup, s.figureTranslucent, s.figurePercent);       // 3
  }
  DrawLayerGroup(back, DrawForegroundLayer, s.foregroundTranslucent, s.foregroundPercent);  // 4
  if (s.hoverPictureShown) CopyAll(back, SurfaceOf(SurfaceId::workB), true);               // 5
  DrawLayerGroup(back, DrawTopmostLayer, s.topmostTranslucent, s.topmostPercent);      // 6
  DrawTransition(back);                                                                // 7
  if (displayHooks.drawDialogueBox) displayHooks.drawDialogueBox(back);                // 8
  if (displayHooks.drawVariableDisplay) displayHooks.drawVariableDisplay(back);        // 9
  if (displayHooks.composeTextChoice) displayHooks.composeTextChoice(back, s.translucencySwitch);  // 10
  if (displayHooks.drawTyping) displayHooks.drawTyping(back);                          // 11
  DrawClickMark(back);                                                                 // 12
  DrawFade(back);                                                                      // 13
  DrawPseudoCursor(back);                                                              // 14
}

// What a composition of the region really draws: the whole screen while
// back does not hold the last composition, or while the text-input box is
// open (its text is drawn by the text renderer, which knows no clip).
ScreenRegion RegionToCompose(const ScreenRegion& region) {
  if (region.whole || !backIsComposed || waitState.textInputOpen) return ScreenMarks::WholeScreenRegion();
  return region;
}

void ComposeRegion(const ScreenRegion& region) {
  if (waitState.halted) return;
  if (!surfaceSet.back.Exists()) return;
  const ScreenRegion drawn = RegionToCompose(region);
  ComposeBack(drawn);
  if (waitState.halted) return;
  PresentScreenParts(drawn);                                                           // 15
}

void ComposeOrShowBackScreen(const ScreenRegion& region) {
  if (displayState.backScreenView) {
    PresentBackScreen();
    // What was marked meanwhile is not on back.
    backIsComposed = false;
  } else {
    ComposeRegion(region);
  }
}

void ReportMiss(const char* what) {
  ++screenMarks.missed;
  std::fprintf(stderr, "kataribedori: compose check: the frame at tick %u %s\n",
               static_cast<unsigned>(GetPlatform().Ticks()), what);
}

}  // namespace

ScreenMarks screenMarks;

void MarkScreenChanged() { screenMarks.changed.AddWhole(); }
void MarkScreenChanged(const Rect& area) { screenMarks.changed.Add(area); }

bool TakeScreenChanged() {
  const bool changed = !screenMarks.changed.Empty();
  screenMarks.changed.Clear();
  return changed;
}

void ForgetComposedBack() { backIsComposed = false; }

void RefreshScreen() {
  // A rebuilt variable display marks what its new size covers.
  if (!waitState.halted && displayHooks.updateVariableDisplay) displayHooks.updateVariableDisplay();
  const ScreenRegion region = screenMarks.changed;
  screenMarks.changed.Clear();
  if (!region.Empty()) {
    const bool partial = !RegionToCompose(region).whole && !displayState.backScreenView;
    if (!screenMarks.checkEveryPass || !partial) {
      ComposeOrShowBackScreen(region);
      return;
    }
    // The marked part composed on the last frame must give what the whole
    // screen composed gives.
    ComposeBack(region);
    if (waitState.halted) return;
    const std::vector<std::uint8_t> part = surfaceSet.back.pixels;
    ComposeRegion(ScreenMarks::WholeScreenRegion());
    if (!waitState.halted && surfaceSet.back.pixels != part)
      ReportMiss("changed outside the part that was marked");
    return;
  }
  if (!screenMarks.checkEveryPass) return;
  const std::vector<std::uint8_t> shown = ShownSurface().pixels;
  ComposeOrShowBackScreen(ScreenMarks::WholeScreenRegion());
  if (ShownSurface().pixels == shown) return;
  ReportMiss("changed without a mark");
}

void DrawFigureGroup(Surface& target) {
  const LayerState& s = layerState;
  if (s.figureShown) {
    RedrawScrolledLayer(LayerId::figure);
    if (s.figureFrame >= 0 && s.figureFrame < 4)
      CopyAll(target, SurfaceToRead(kFigureFrames[s.figureFrame]), true);
  }
  // The partial figures belong to the group whether or not the figure shows.
  DrawPartialFigures(target);
}

void DrawForegroundLayer(Surface& target) {
  const LayerState& s = layerState;
  if (!s.foregroundShown) return;
  RedrawScrolledLayer(LayerId::foreground);
  if (s.foregroundFrame == 0) CopyAll(target, SurfaceToRead(SurfaceId::foreground), true);
  if (s.foregroundFrame == 1) CopyAll(target, SurfaceToRead(SurfaceId::topmostBack), true);
}

void DrawTopmostLayer(Surface& target) {
  if (!layerState.topmostShown || frameState.textPageHidden) return;
  // The darkening always falls on back, also when the group is drawn into
  // a work surface.
  if (displayHooks.textPageDarkensScreen && displayHooks.textPageDarkensScreen() && layerState.translucencySwitch == 1)
    Darken(surfaceSet.back, 0, 0, kScreenWidth, kScreenHeight, 3);
  CopyAll(target, SurfaceOf(SurfaceId::topmost), true);
}

// A step that reported (a wipe's mask that cannot be loaded) leaves the
// error page on the screen.
void ComposeScreen() { ComposeRegion(ScreenMarks::WholeScreenRegion()); }

void ComposeBack() { ComposeBack(ScreenMarks::WholeScreenRegion()); }

void ComposeBack(const ScreenRegion& region) {
  Surface& back = surfaceSet.back;
  if (!back.Exists()) return;
  // The variable display's text is rebuilt before anything is drawn: a
  // reference it cannot expand puts up the error page, which then stays.
  if (displayHooks.updateVariableDisplay) displayHooks.updateVariableDisplay();
  if (waitState.halted || screenMarks.composeOff) return;
  const ScreenRegion drawn = RegionToCompose(region);
  backIsComposed = false;
  std::array<Rect, ScreenRegion::kMaxRects> parts;
  const int count = drawn.Parts(parts);
  for (int i = 0; i < count; ++i) {
    back.clipped = !drawn.whole;
    back.clip = parts[static_cast<std::size_t>(i)];
    ComposeSteps(back);
    back.clipped = false;
    if (waitState.halted) return;
  }
  if (displayHooks.drawTextInputBox) displayHooks.drawTextInputBox(back);  // the input box, a window of its own over the game
  backIsComposed = true;
}

}  // namespace kb
