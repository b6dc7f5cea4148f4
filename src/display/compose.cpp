#include "display/compose.h"

#include <cstdio>
#include <vector>

#include "core/wait_state.h"
#include "display/blend.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "text/variable_display.h"
#include "vars/text_input.h"

namespace kb {
namespace {

// Step 1.  The backdrop is the MaskColour itself, so the picture's
// transparent parts show that colour.  While a wipe runs its blue is moved
// by 10, so that the backdrop never matches the key the wipe draws with.
void DrawBackdrop(Surface& back) {
  if (!layerState.pictureShown) {
    FillRect(back, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    return;
  }
  MaskColour c = displayState.maskColour;
  if (waitState.wipeRunning) c.b = c.b >= 10 ? c.b - 10 : c.b + 10;
  FillRect(back, 0, 0, kScreenWidth, kScreenHeight, c.r, c.g, c.b);
  RedrawScrolledLayer(LayerId::picture);
  CopyAll(back, SurfaceOf(SurfaceId::picture), true);
}

// Steps 3, 4 and 6: a layer group drawn straight onto back, or, while the
// layer is translucent, drawn into workA and blended onto back.
void DrawLayerGroup(Surface& back, void (*draw)(Surface&), int translucent, int percent) {
  if (!translucent) {
    draw(back);
    return;
  }
  Surface& work = SurfaceOf(SurfaceId::workA);
  FillWithMaskColour(work, kScreenWidth, kScreenHeight);
  draw(work);
  BlendSurface(back, work, percent);
}

void ComposeOrShowBackScreen() {
  if (displayState.backScreenView)
    PresentBackScreen();
  else
    ComposeScreen();
}

}  // namespace

ScreenMarks screenMarks;

void MarkScreenChanged() { screenMarks.changed = true; }

bool TakeScreenChanged() {
  const bool changed = screenMarks.changed;
  screenMarks.changed = false;
  return changed;
}

void RefreshScreen() {
  const bool changed = TakeScreenChanged();
  if (changed) {
    ComposeOrShowBackScreen();
    return;
  }
  if (!screenMarks.checkEveryPass) return;
  // primary holds the frame shown last.
  const std::vector<std::uint8_t> shown = surfaceSet.primary.pixels;
  ComposeOrShowBackScreen();
  if (surfaceSet.primary.pixels == shown) return;
  ++screenMarks.missed;
  std::fprintf(stderr, "kataribedori: compose check: the frame at tick %u changed without a mark\n",
               static_cast<unsigned>(GetPlatform().Ticks()));
}

void DrawFigureGroup(Surface& target) {
  const LayerState& s = layerState;
  if (s.figureShown) {
    RedrawScrolledLayer(LayerId::figure);
    // Animation frames 1 to 3 live in the back-screen surfaces.
    static constexpr SurfaceId kFrames[] = {SurfaceId::figure, SurfaceId::pictureBack, SurfaceId::figureBack,
                                            SurfaceId::foregroundBack};
    if (s.figureFrame >= 0 && s.figureFrame < 4) CopyAll(target, SurfaceOf(kFrames[s.figureFrame]), true);
  }
  // The partial figures belong to the group whether or not the figure shows.
  DrawPartialFigures(target);
}

void DrawForegroundLayer(Surface& target) {
  const LayerState& s = layerState;
  if (!s.foregroundShown) return;
  RedrawScrolledLayer(LayerId::foreground);
  if (s.foregroundFrame == 0) CopyAll(target, SurfaceOf(SurfaceId::foreground), true);
  if (s.foregroundFrame == 1) CopyAll(target, SurfaceOf(SurfaceId::topmostBack), true);
}

void DrawTopmostLayer(Surface& target) {
  if (!layerState.topmostShown || frameState.textPageHidden) return;
  // The darkening always falls on back, also when the group is drawn into
  // a work surface.
  if (TextPageDarkensScreen() && layerState.translucencySwitch == 1)
    Darken(surfaceSet.back, 0, 0, kScreenWidth, kScreenHeight, 3);
  CopyAll(target, SurfaceOf(SurfaceId::topmost), true);
}

void ComposeScreen() {
  if (waitState.halted) return;
  if (!surfaceSet.back.Exists()) return;
  ComposeBack();
  // A step that reported (a wipe's mask that cannot be loaded) leaves the
  // error page on the screen.
  if (waitState.halted) return;
  PresentScreen();                                                                     // 15
}

void ComposeBack() {
  Surface& back = surfaceSet.back;
  if (!back.Exists()) return;
  // The variable display's text is rebuilt before anything is drawn: a
  // reference it cannot expand puts up the error page, which then stays.
  UpdateVariableDisplay();
  if (waitState.halted || screenMarks.composeOff) return;
  const LayerState& s = layerState;
  DrawBackdrop(back);                                                                  // 1
  DrawPartialPictures(back);                                                           // 2
  DrawLayerGroup(back, DrawFigureGroup, s.figureTranslucent, s.figurePercent);         // 3
  DrawLayerGroup(back, DrawForegroundLayer, s.foregroundTranslucent, s.foregroundPercent);  // 4
  if (s.hoverPictureShown) CopyAll(back, SurfaceOf(SurfaceId::workB), true);               // 5
  DrawLayerGroup(back, DrawTopmostLayer, s.topmostTranslucent, s.topmostPercent);      // 6
  DrawTransition(back);                                                                // 7
  DrawDialogueBox(back);                                                               // 8
  DrawVariableDisplay(back);                                                           // 9
  ComposeTextChoice(back, s.translucencySwitch);                                       // 10
  DrawTyping(back);                                                                    // 11
  DrawClickMark(back);                                                                 // 12
  DrawFade(back);                                                                      // 13
  DrawPseudoCursor(back);                                                              // 14
  DrawTextInputBox(back);  // the input box, a window of its own over the game
}

}  // namespace kb
