#include "display/scroll.h"

#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "platform/platform.h"
#include "vars/references.h"

namespace kb {

ScrollState scrollState;

namespace {

SurfaceId SurfaceOfLayer(LayerId layer) {
  switch (layer) {
    case LayerId::figure: return SurfaceId::figure;
    case LayerId::foreground: return SurfaceId::foreground;
    default: return SurfaceId::picture;
  }
}

// One distance line: false (reported) when it is missing or does not
// compute.
bool ReadDistance(std::string_view missing, int& value) {
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError(missing, "");
    return false;
  }
  std::int32_t n = 0;
  if (!ComputeNumberOrReport(line, line, n)) return false;
  value = n;
  return true;
}

// The picture as a surface in the display's format; false when it cannot
// be loaded.
bool LoadScrollPicture(std::string_view name, Surface& out) {
  RgbImage image;
  if (IsJpegPicture(name)) {
    if (LoadJpegBitmap(JpegPicturePath(name), image) != JpegLoad::Drawn) return false;
  } else if (!LoadBitmapFile(PicturePath(name), image)) {
    return false;
  }
  out.Create(image.width, image.height, displayState.layout);
  DrawRgbImage(out, 0, 0, image, 0, 0, image.width, image.height);
  return true;
}

struct ScrollTexts {
  std::string_view notScrolling, onlyWhileScrolling;
};

ScrollTexts TextsOf(LayerId layer) {
  switch (layer) {
    case LayerId::figure:
      return {"人物画面はスクロールしていません"_sj,
              "＃人物スクロールクリック命令はスクロール中に有効です"_sj};
    case LayerId::foreground:
      return {"前景画面はスクロールしていません"_sj,
              "＃前景スクロールクリック命令はスクロール中に有効です"_sj};
    default:
      return {"絵画面はスクロールしていません"_sj, "＃絵スクロールクリック命令はスクロール中に有効です"_sj};
  }
}

int& ShownFlagOf(LayerId layer) {
  switch (layer) {
    case LayerId::figure: return layerState.figureShown;
    case LayerId::foreground: return layerState.foregroundShown;
    default: return layerState.pictureShown;
  }
}

int& ClickWaitOf(LayerId layer) {
  switch (layer) {
    case LayerId::figure: return waitState.figureScrollClickWait;
    case LayerId::foreground: return waitState.foregroundScrollClickWait;
    default: return waitState.pictureScrollClickWait;
  }
}

void HandleScroll(LayerId layer) {
  const std::string_view command = CurrentLine();
  if (ByteContains(command, "クリック"_sj)) {
    if (!ScrollOf(layer).active) {
      const ScrollTexts t = TextsOf(layer);
      ReportError(t.notScrolling, t.onlyWhileScrolling);
      return;
    }
    ClickWaitOf(layer) = 1;
    return;
  }
  ScrollOf(layer).loop = ByteContains(command, "ループオフ"_sj) ? 0 : 1;
  StartScroll(layer);
  ShownFlagOf(layer) = 1;
  MarkScreenChanged();
}

// One axis of the wrap: a position before the picture's start comes in
// from its end, one beyond its end starts again.
int Wrap(int position, int size) {
  if (size <= 0) return position;
  if (position < 0) position = size + position % size;
  if (position > size) position %= size;
  return position;
}

}  // namespace

LayerScroll& ScrollOf(LayerId layer) {
  switch (layer) {
    case LayerId::figure: return scrollState.layers[1];
    case LayerId::foreground: return scrollState.layers[2];
    default: return scrollState.layers[0];
  }
}

void StartScroll(LayerId layer) {
  LayerScroll& s = ScrollOf(layer);
  s.picture.Release();
  const std::string_view name = NextLine();
  if (!LoadScrollPicture(name, s.picture)) {
    s.picture.Release();
    ReportError("スクロールのファイル名が違います"_sj, name);
    StopScroll(layer);
    return;
  }
  s.width = s.picture.width;
  s.height = s.picture.height;
  // A missing or wrong distance leaves the scroll as it was: a running
  // one goes on, with the new picture.
  int stepX = 0, stepY = 0;
  if (!ReadDistance("スクロールの移動距離（Ｘ）が指定されていません"_sj, stepX)) return;
  s.stepX = stepX;
  if (!ReadDistance("スクロールの移動距離（Ｙ）が指定されていません"_sj, stepY)) return;
  s.stepY = stepY;
  s.x = s.stepX < 0 ? s.width - kScreenWidth : 0;
  s.y = s.stepY < 0 ? s.height - kScreenHeight : 0;
  s.active = 1;
}

void StopScroll(LayerId layer) {
  LayerScroll& s = ScrollOf(layer);
  s.active = 0;
  s.picture.Release();
}

void StopLayerScroll(LayerId layer) { StopScroll(layer); }

namespace {

// The window of the scroll picture drawn onto dest (up to four copies where
// the window runs past the picture's right or bottom edge), inside dest's
// clip when it has one.
void DrawWindow(Surface& dest, const LayerScroll& s) {
  const int w = kScreenWidth, h = kScreenHeight;
  CopyRectClipped(dest, 0, 0, s.picture, Rect{s.x, s.y, w, h}, false);
  const bool right = s.width < s.x + w, below = s.height < s.y + h;
  if (right) CopyRectClipped(dest, s.width - s.x, 0, s.picture, Rect{0, s.y, w, h}, false);
  if (below) CopyRectClipped(dest, 0, s.height - s.y, s.picture, Rect{s.x, 0, w, h}, false);
  if (right && below)
    CopyRectClipped(dest, s.width - s.x, s.height - s.y, s.picture, Rect{0, 0, w, h}, false);
}

void NoteDrawn(LayerScroll& s, SurfaceId id) {
  s.drawn = 1;
  s.drawnX = s.x;
  s.drawnY = s.y;
  s.drawnHandOut = surfaceSet.handedOut[static_cast<std::size_t>(id)];
  s.drawnPixels = surfaceSet[id].pixels.data();
}

// The shortest move along one axis of a picture that repeats every `size`
// pixels.
int ShortestMove(int from, int to, int size) {
  int d = to - from;
  if (d > size / 2) d -= size;
  if (d < -size / 2) d += size;
  return d;
}

// The window at the scroll's place drawn onto a surface that holds it at
// (drawnX, drawnY): the pixels still shown moved, the uncovered strips
// drawn.  False, having drawn nothing, when the window moved too far.
bool MoveWindow(Surface& dest, const LayerScroll& s) {
  const int w = kScreenWidth, h = kScreenHeight;
  // Every pixel of the window is the picture's pixel at the window's place
  // plus its own, both axes wrapped once: a move by any multiple of the
  // picture's size shows the same pixels.
  const int dx = ShortestMove(s.drawnX, s.x, s.width), dy = ShortestMove(s.drawnY, s.y, s.height);
  if (dx <= -w || dx >= w || dy <= -h || dy >= h) return false;
  const bool clipped = dest.clipped;
  const Rect clip = dest.clip;
  dest.clipped = false;
  // What stays in view moves by (-dx, -dy).
  CopyRect(dest, std::max(-dx, 0), std::max(-dy, 0), dest,
           Rect{std::max(dx, 0), std::max(dy, 0), w - std::abs(dx), h - std::abs(dy)}, false);
  // The columns and the rows that came into view.
  const Rect strips[] = {dx > 0 ? Rect{w - dx, 0, dx, h} : Rect{0, 0, -dx, h},
                         dy > 0 ? Rect{0, h - dy, w, dy} : Rect{0, 0, w, -dy}};
  for (const Rect& strip : strips) {
    if (IsEmpty(strip)) continue;
    dest.clipped = true;
    dest.clip = strip;
    DrawWindow(dest, s);
  }
  dest.clipped = clipped;
  dest.clip = clip;
  return true;
}

}  // namespace

void DrawScrolledLayer(LayerId layer) {
  LayerScroll& s = ScrollOf(layer);
  if (!s.active || !s.picture.Exists()) return;
  const SurfaceId id = SurfaceOfLayer(layer);
  Surface& dest = surfaceSet[id];
  const bool clipped = dest.clipped;
  dest.clipped = false;
  DrawWindow(dest, s);
  dest.clipped = clipped;
  NoteDrawn(s, id);
}

void RedrawScrolledLayer(LayerId layer) {
  if (layer == LayerId::topmost) return;
  LayerScroll& s = ScrollOf(layer);
  if (!s.active || !s.picture.Exists()) return;
  const SurfaceId id = SurfaceOfLayer(layer);
  Surface& dest = surfaceSet[id];
  auto onPicture = [&s](int x, int y) { return x >= 0 && y >= 0 && x <= s.width && y <= s.height; };
  const bool kept = s.drawn && s.drawnHandOut == surfaceSet.handedOut[static_cast<std::size_t>(id)] &&
                    s.drawnPixels == dest.pixels.data() && dest.width == kScreenWidth &&
                    dest.height == kScreenHeight && s.width >= kScreenWidth && s.height >= kScreenHeight &&
                    onPicture(s.x, s.y) && onPicture(s.drawnX, s.drawnY);
  if (kept && s.drawnX == s.x && s.drawnY == s.y) return;
  if (kept && MoveWindow(dest, s)) {
    NoteDrawn(s, id);
    return;
  }
  DrawScrolledLayer(layer);
}

void AdvanceScrolls() {
  for (LayerScroll& s : scrollState.layers) {
    if (!s.active) continue;
    const int oldX = s.x, oldY = s.y;
    s.x += s.stepX;
    s.y += s.stepY;
    if (!s.loop) {
      int x = s.x < 0 ? 0 : s.x, y = s.y < 0 ? 0 : s.y;
      if (s.x + kScreenWidth > s.width) x = s.width - kScreenWidth;
      if (s.y + kScreenHeight > s.height) y = s.height - kScreenHeight;
      if (x != s.x || y != s.y) {
        s.x = x;
        s.y = y;
        s.stepX = s.stepY = 0;
      }
    }
    s.x = Wrap(s.x, s.width);
    s.y = Wrap(s.y, s.height);
    if (s.x != oldX || s.y != oldY) MarkScreenChanged();
  }
}

void HandlePictureScroll() { HandleScroll(LayerId::picture); }
void HandleFigureScroll() { HandleScroll(LayerId::figure); }
void HandleForegroundScroll() { HandleScroll(LayerId::foreground); }

// The click that ends a scroll's click wait: the scroll stops for good.
void StopScrollForClick(LayerId layer) {
  LayerScroll& s = ScrollOf(layer);
  s.stepX = s.stepY = 0;
  StopScroll(layer);
}

void ScrollWindowPosition(LayerId layer, int& x, int& y) {
  const LayerScroll& s = ScrollOf(layer);
  x = s.x;
  y = s.y;
}

}  // namespace kb
