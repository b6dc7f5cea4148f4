#include "display/transitions.h"

#include <cctype>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "display/blend.h"
#include "display/compose.h"
#include "display/display_hooks.h"
#include "display/layers.h"
#include "display/picture_loader.h"
#include "display/pixel_mix.h"
#include "display/surface_set.h"
#include "display/wipe.h"
#include "platform/platform.h"
#include "vars/references.h"

namespace kb {

FadeState fadeState;
OverlapState overlapState;

namespace {

// The message of a picture that cannot be loaded, by layer.
constexpr std::string_view kBadNames[4] = {"＃絵のファイル名が違います"_sj, "＃人物のファイル名が違います"_sj,
                                           "＃前景のファイル名が違います"_sj,
                                           "＃最前景のファイル名が違います"_sj};

constexpr std::string_view kFullWidthSpace = "　"_sj;

OverlapState::Layer& OverlapLayer(LayerId layer) {
  return overlapState.layers[static_cast<std::size_t>(static_cast<int>(layer) - 1)];
}

// The length of the blank (ASCII white space or a full-width space) at the
// start of text, 0 when there is none.
std::size_t BlankAt(std::string_view text) {
  if (text.empty()) return 0;
  if (std::isspace(static_cast<unsigned char>(text[0]))) return 1;
  return StartsWith(text, kFullWidthSpace) ? kFullWidthSpace.size() : 0;
}

// The expression between "＃Ｘ（" (or "＃Ｙ（") and the next "）＃" of rest,
// computed; the error text when it is not closed or does not compute.
void ReadCoordinate(std::string_view rest, std::string_view open, std::string_view notClosed, int& value,
                    WorkingText& error) {
  const std::size_t at = SjisFind(rest, open);
  if (at == kNotFound) return;
  const std::string_view after = rest.substr(at + open.size());
  const std::size_t close = SjisFind(after, "）＃"_sj);
  if (close == kNotFound) {
    error = notClosed;
    return;
  }
  const ComputedNumber n = ComputeNumber(after.substr(0, close));
  if (!n.ok) {
    error = n.error.view();
    return;
  }
  value = n.value;
}

// A translucency command: "オフ" anywhere in the line turns it off,
// otherwise the next line is the percentage.  Nothing is redrawn here.
void SetTranslucency(int& on, int& percent) {
  if (SjisContains(CurrentLine(), "オフ"_sj)) {
    on = 0;
    MarkScreenChanged();
    return;
  }
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError("半透明の半透明率（％）がありません"_sj, "");
    return;
  }
  std::int32_t value = 0;
  if (!ComputeNumberOrReport(line, line, value)) return;
  on = 1;
  percent = value;
  MarkScreenChanged();
}

// Reads one "位置" line of a single-layer overlap.
bool ReadOverlapPosition(std::string_view missing, std::int32_t& value) {
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError(missing, "");
    return false;
  }
  return ComputeNumberOrReport(line, line, value);
}

void StartOverlap() {
  fadeState.level = 0;
  waitState.clickWait = 1;
  waitState.overlapRunning = 1;
  MarkScreenChanged();
}

// "＃絵オーバーラップ" and its three siblings: a new picture for one layer,
// optionally placed by an X and a Y line ("位置").
void OverlapOneLayer(LayerId layer) {
  for (OverlapState::Layer& l : overlapState.layers) l.x = l.y = 0;
  const bool position = SjisContains(CurrentLine(), "位置"_sj);
  const std::string_view name = NextLine();
  OverlapState::Layer& target = OverlapLayer(layer);
  target.pasted.Release();
  if (LoadPictureBitmap(name, target.picture)) {
    for (OverlapState::Layer& l : overlapState.layers) l.replaces = &l == &target ? 1 : 0;
    StartOverlap();
  } else {
    ReportError(kBadNames[static_cast<int>(layer) - 1], name);
  }
  if (!position) return;
  // A started overlap runs on at (0, 0) when the position cannot be read.
  std::int32_t x = 0, y = 0;
  if (!ReadOverlapPosition("オーバーラップのＸ位置指定がありません"_sj, x)) return;
  if (!ReadOverlapPosition("オーバーラップのＹ位置指定がありません"_sj, y)) return;
  target.x = x;
  target.y = y;
}

// The layer's new picture as PasteBitmap places it on a screen, converted
// on the first composition of a transition and copied on the others.
const Surface& PastedPicture(OverlapState::Layer& l) {
  const MaskColour& m = displayState.maskColour;
  const std::uint32_t key = RgbToPixel(m.r, m.g, m.b);
  const PixelLayout& layout = displayState.layout;
  Surface& p = l.pasted;
  if (!p.Exists() || l.pastedX != l.x || l.pastedY != l.y || l.pastedKey != key ||
      p.bytesPerPixel != layout.bytesPerPixel || p.layout.rMask != layout.rMask ||
      p.layout.gMask != layout.gMask || p.layout.bMask != layout.bMask) {
    p.Create(kScreenWidth, kScreenHeight, layout);
    PasteBitmap(p, l.picture, l.x, l.y);
    l.pastedX = l.x;
    l.pastedY = l.y;
    l.pastedKey = key;
  }
  return p;
}

// The layer group drawn into workA goes onto workB: blended when the layer
// is translucent, else copied with its key.
void MergeLayer(Surface& next, const Surface& work, int translucent, int percent) {
  if (translucent)
    BlendSurface(next, work, percent);
  else
    CopyAll(next, work, true);
}

// workA := the layer's next picture: its new one, or the layer as it is
// when shown, or nothing (all MaskColour).
void DrawNextLayer(Surface& work, LayerId layer, int shown, SurfaceId surface) {
  const OverlapState::Layer& l = OverlapLayer(layer);
  if (!l.replaces) FillWithMaskColour(work, kScreenWidth, kScreenHeight);
  if (l.replaces)
    CopyAll(work, PastedPicture(OverlapLayer(layer)), false);
  else if (shown)
    CopyAll(work, SurfaceOf(surface), true);
}

}  // namespace

PictureLine ParsePictureLine(std::string_view line) {
  PictureLine picture;
  std::size_t i = 0;
  while (std::size_t n = BlankAt(line.substr(i))) i += n;
  // The name ends where an "＃Ｘ（" or "＃Ｙ（" begins; its trailing blanks
  // are dropped.
  const std::string_view xOpen = "＃Ｘ（"_sj, yOpen = "＃Ｙ（"_sj;
  constexpr std::size_t kCapacity = decltype(picture.name)::kCapacity;
  const std::size_t start = i;
  // `fits` is where the name ends when it must be cut to the buffer: the
  // last whole character that fits, its trailing blanks dropped too.
  std::size_t end = i, kept = i, fits = i;
  while (end < line.size()) {
    const std::string_view rest = line.substr(end);
    if (StartsWith(rest, xOpen) || StartsWith(rest, yOpen)) break;
    const std::size_t blank = BlankAt(rest);
    const std::size_t step = blank                                                                    ? blank
                             : IsSjisLeadByte(static_cast<unsigned char>(rest[0])) && rest.size() > 1 ? 2
                                                                                                      : 1;
    end += step;
    if (blank) continue;
    kept = end;
    if (kept - start <= kCapacity) fits = kept;
  }
  // A name that fills the buffer is cut there, and the line then has no
  // coordinates.
  picture.name = line.substr(start, (kept - start <= kCapacity ? kept : fits) - start);
  if (kept - start >= kCapacity) return picture;
  const std::string_view rest = line.substr(end);
  ReadCoordinate(rest, xOpen, "＃Ｘ の閉じ括弧がありません。"_sj, picture.x, picture.xError);
  ReadCoordinate(rest, yOpen, "＃Ｙ の閉じ括弧がありません。"_sj, picture.y, picture.yError);
  return picture;
}

void BlendSurface(Surface& dest, const Surface& src, int percentage) {
  if (percentage == 0) return;
  const MaskColour& m = displayState.maskColour;
  BlendPixels(dest, src, BlendSteps(percentage), RgbToPixel(m.r, m.g, m.b));
}

void ReadAllOverlap() {
  for (OverlapState::Layer& l : overlapState.layers) {
    l.replaces = 0;
    l.x = l.y = 0;
  }
  for (std::size_t i = 0; i < overlapState.layers.size(); ++i) {
    const std::string_view line = NextLine();
    if (StartsWith(line, "そのまま"_sj)) continue;
    if (i == 3 && line.empty()) break;
    const PictureLine picture = ParsePictureLine(line);
    if (!picture.xError.empty()) {
      ReportError(Format("Ｘの値 %s"_sj, {picture.xError.view()}), line);
      continue;
    }
    if (!picture.yError.empty()) {
      ReportError(Format("Ｙの値 %s"_sj, {picture.yError.view()}), line);
      continue;
    }
    OverlapState::Layer& l = overlapState.layers[i];
    l.pasted.Release();
    if (!LoadPictureBitmap(picture.name.view(), l.picture)) {
      ReportError(kBadNames[i], i < 2 ? picture.name.view() : line);
      continue;
    }
    l.replaces = 1;
    l.x = picture.x;
    l.y = picture.y;
  }
}

void BuildNextScreen() {
  Surface& work = SurfaceOf(SurfaceId::workA);
  Surface& next = SurfaceOf(SurfaceId::workB);
  const LayerState& s = layerState;
  FillRect(next, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  OverlapState::Layer& picture = OverlapLayer(LayerId::picture);
  if (picture.replaces) {
    CopyAll(work, PastedPicture(picture), false);
    CopyAll(next, work, false);
  } else if (s.pictureShown) {
    CopyAll(next, SurfaceOf(SurfaceId::picture), false);
  }
  DrawPartialPictures(next);
  // The figure layer itself, not an animation frame.
  DrawNextLayer(work, LayerId::figure, s.figureShown, SurfaceId::figure);
  DrawPartialFigures(work);
  MergeLayer(next, work, s.figureTranslucent, s.figurePercent);
  DrawNextLayer(work, LayerId::foreground, s.foregroundShown, SurfaceId::foreground);
  MergeLayer(next, work, s.foregroundTranslucent, s.foregroundPercent);
  DrawNextLayer(work, LayerId::topmost, s.topmostShown, SurfaceId::topmost);
  MergeLayer(next, work, s.topmostTranslucent, s.topmostPercent);
  // Scrolling layers are not redrawn: each shows its surface as last drawn.
  CopyAll(work, surfaceSet.back, false);
}

void CrossfadeStep(const Surface& old, const Surface& fresh, int level) {
  CrossfadePixels(surfaceSet.back, old, fresh, level);
}

void CommitOverlap() {
  static constexpr SurfaceId kSurfaces[4] = {SurfaceId::picture, SurfaceId::figure, SurfaceId::foreground,
                                             SurfaceId::topmost};
  for (int i = 0; i < 4; ++i) {
    OverlapState::Layer& l = overlapState.layers[static_cast<std::size_t>(i)];
    if (!l.replaces) continue;
    CopyAll(SurfaceOf(kSurfaces[i]), PastedPicture(l), false);
    l.picture = RgbImage{};
    l.pasted.Release();
    switch (static_cast<LayerId>(i + 1)) {
      case LayerId::picture:
        layerState.pictureShown = 1;
        StopLayerScroll(LayerId::picture);
        break;
      case LayerId::figure:
        layerState.figureShown = 1;
        StopLayerScroll(LayerId::figure);
        StopFigureAnimation();
        break;
      case LayerId::foreground:
        layerState.foregroundShown = 1;
        StopLayerScroll(LayerId::foreground);
        StopForegroundAnimation();
        break;
      case LayerId::topmost:
        layerState.topmostShown = 1;
        if (displayHooks.releaseTopmostFromTextPage) displayHooks.releaseTopmostFromTextPage();
        break;
    }
  }
  // The replaces flags stay: every command that starts a transition sets
  // or clears all four.
  MarkScreenChanged();
}

void TransitionTick() {
  WaitState& w = waitState;
  if (w.fadeInRunning) {
    if (++fadeState.level >= 4) {
      w.fadeInRunning = 0;
      w.clickWait = 0;
      fadeState.active = 0;
    }
    MarkScreenChanged();
  } else if (w.fadeOutRunning) {
    // Fade active stays set: the screen stays black until a fade-in.
    if (--fadeState.level <= 0) {
      w.fadeOutRunning = 0;
      w.clickWait = 0;
    }
    MarkScreenChanged();
  } else if (w.overlapRunning) {
    if (++fadeState.level >= 4) {
      w.clickWait = 0;
      w.overlapRunning = 0;
      CommitOverlap();
    }
    MarkScreenChanged();
  } else if (w.wipeRunning) {
    WipeTick();
  }
}

void ResetTransitionsForRestart() {
  fadeState.active = 0;
  fadeState.level = 0;
  waitState.fadeInRunning = waitState.fadeOutRunning = 0;
  waitState.overlapRunning = 0;
}

// Composition step 7: the old screen (back as composed so far) mixed with
// the next one.
void DrawTransition(Surface& back) {
  if (waitState.wipeRunning) {
    BuildNextScreen();
    DrawWipeStep(back);
  } else if (waitState.overlapRunning) {
    BuildNextScreen();
    CrossfadeStep(SurfaceOf(SurfaceId::workA), SurfaceOf(SurfaceId::workB), fadeState.level);
  }
}

// Composition step 13.
void DrawFade(Surface& back) {
  if (fadeState.active) Darken(back, 0, 0, kScreenWidth, kScreenHeight, fadeState.level);
}

void HandleFigureTranslucency() { SetTranslucency(layerState.figureTranslucent, layerState.figurePercent); }
void HandleForegroundTranslucency() {
  SetTranslucency(layerState.foregroundTranslucent, layerState.foregroundPercent);
}
void HandleTopmostTranslucency() {
  SetTranslucency(layerState.topmostTranslucent, layerState.topmostPercent);
}

void HandlePictureOverlap() { OverlapOneLayer(LayerId::picture); }
void HandleFigureOverlap() {
  StopFigureAnimation();
  OverlapOneLayer(LayerId::figure);
}
void HandleForegroundOverlap() {
  StopForegroundAnimation();
  OverlapOneLayer(LayerId::foreground);
}
void HandleTopmostOverlap() { OverlapOneLayer(LayerId::topmost); }

// Runs whatever the four lines gave: with no layer replaced it redraws the
// same screen in four steps.
void HandleAllOverlap() {
  ReadAllOverlap();
  StartOverlap();
}

void HandleFadeOut() {
  fadeState.active = 1;
  waitState.clickWait = 1;
  waitState.fadeOutRunning = 1;
  fadeState.level = 4;
  MarkScreenChanged();
}

void HandleFadeIn() {
  fadeState.active = 1;
  waitState.clickWait = 1;
  waitState.fadeInRunning = 1;
  fadeState.level = 0;
  MarkScreenChanged();
}

}  // namespace kb
