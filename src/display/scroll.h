#pragma once
// Scrolling layers: the picture, figure and foreground layers can each
// show a picture larger than the screen through a moving 640x480 window.
// Each tick of the effect step moves the window by the layer's step; it
// either wraps around (the picture repeats to the right and below) or, with
// "ループオフ", stops at the picture's edges.  The scroll draws straight into
// the layer's surface, so the layer's colour key, translucency and place in
// the composition apply unchanged.
#include <array>
#include <cstdint>

#include "display/layers.h"
#include "display/surface.h"

namespace kb {

// One scrolling layer.  The picture is kept in the display's pixel format,
// converted once when it is loaded, so that each composition only copies
// rows.
struct LayerScroll {
  int active = 0;
  Surface picture;  // none (empty) when no scroll picture is held
  int width = 0, height = 0;
  int x = 0, y = 0;  // top-left corner of the visible window on the picture
  int stepX = 10, stepY = 0;
  int loop = 0;
  // What the layer's surface holds: the window at (drawnX, drawnY), drawn
  // when the surface's hand-out count (surfaceSet.handedOut) was
  // drawnHandOut and its pixels were at drawnPixels.  A count or place
  // that differs means something else may have drawn there since.
  int drawn = 0;
  int drawnX = 0, drawnY = 0;
  std::uint32_t drawnHandOut = 0;
  const std::uint8_t* drawnPixels = nullptr;
};

// The picture, figure and foreground scrolls, in that order.
struct ScrollState {
  std::array<LayerScroll, 3> layers;
};

extern ScrollState scrollState;

// The scroll of a layer (picture, figure or foreground).
LayerScroll& ScrollOf(LayerId layer);

// Reads the picture line and the two distance lines after the command
// line, and loads the picture.  The counter ends on the last line read.
void StartScroll(LayerId layer);
// Not active any more; the scroll picture is released.  Positions and
// steps stay as they were; the layer's surface keeps the last drawn frame.
void StopScroll(LayerId layer);
// Redraws the layer's surface from its scroll picture at the window.
void DrawScrolledLayer(LayerId layer);
// What the composition calls (RedrawScrolledLayer, display/compose.h): the
// same frame as DrawScrolledLayer, drawn as little as it can.  While
// nothing else was handed the surface, a window that did not move draws
// nothing, and one that moved by less than the screen (a scroll's step)
// moves the pixels already drawn and draws only the strips it uncovered,
// where the picture is at least the screen's size (a smaller one leaves
// parts of the layer as they were, and is drawn whole).
// The effect step's rule: every active scroll moves by its step.
void AdvanceScrolls();

// Command handlers: "＃絵スクロール", "＃人物スクロール", "＃前景スクロール".
// What a click that ends a scroll's click wait asks of the scrolls: the
// scroll stops for good (not running, both steps 0, its picture released);
// the window's place on the scroll picture.
void StopScrollForClick(LayerId layer);
void ScrollWindowPosition(LayerId layer, int& x, int& y);

void HandlePictureScroll();
void HandleFigureScroll();
void HandleForegroundScroll();

}  // namespace kb
