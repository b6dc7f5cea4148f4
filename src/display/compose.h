#pragma once
// The screen composition: every layer, in its fixed order, onto back.
// What keeps a waiting game cheap is that a waiting pass composes only
// after something marked the screen changed, and then only the part that
// was marked: back keeps the last frame, and each step is drawn clipped
// to the changed rectangles (back.clip), so the rest stays as it was.
//
// Two rules for every step drawn here, and for every later one (wipes,
// scrolls, partial pictures, the click mark and cursors, the variable
// display, the typing panel, blends and fades):
//  - Pixel work goes through the row routines of display/pixel_rows.h
//    (FillPixels, CopyRect, Darken, Lighten, or a new row routine beside
//    them with its portable and SIMD forms and a test against plain
//    arithmetic): never a per-pixel GetPixel/SetPixel in an inner loop.
//  - Whatever changes state that a step reads while the interpreter waits
//    (an effect tick that moved something, a typed key, a movie frame, a
//    pointer the screen follows, a redraw mark) calls MarkScreenChanged(),
//    with the screen rectangle it touched where it knows it (the old and
//    the new place of what moved).  Lines and input events are marked by
//    the frame step and the window procedure already.  The compose check
//    (--compose-check) finds a change that nobody marked, and a mark that
//    left out part of what changed.
//  - A step reads a layer's surface through SurfaceToRead: SurfaceOf
//    counts the surface as handed out to be drawn on, and a scrolled
//    layer then draws its whole window again instead of moving what it
//    already drew.
//  - Every step honours the clip of the surface it draws on: it draws
//    through the routines above, which cut to it, never straight into the
//    pixels (a text drawn onto back by the text renderer cannot be cut:
//    while one is shown the whole screen is composed).
#include "display/layers.h"
#include "display/screen_region.h"
#include "display/surface.h"

namespace kb {

// Composes all layers onto back and presents it.  Does nothing while the
// error page (or a notice) holds the screen.  The order:
//   1 backdrop (the picture layer over its MaskColour, or black)
//   2 partial pictures          3 figure group      4 foreground
//   5 hover picture of a picture choice             6 topmost
//   7 a running wipe or overlap                     8 dialogue box
//   9 variable display          10 text choice      11 typing panel
//   12 click mark               13 fade             14 pseudo-cursor
//   15 present
void ComposeScreen();
// Steps 1 to 14 alone: the screen composed onto back, not presented.
void ComposeBack();
// The same inside the region only; the rest of back is left as it is.
void ComposeBack(const ScreenRegion& region);
// Something other than the composition drew onto back (a movie frame, a
// notice) or showed another surface: the next composition is whole.
void ForgetComposedBack();

// Says that something the composition draws has changed outside the run
// of a scenario line: an effect tick that moved a picture, a fade level, a
// typed key, a movie frame, a pointer the screen follows.  Code that
// changes what is shown while the interpreter waits calls it, so that a
// waiting pass knows the next composition differs from the last one.
// Without an argument the whole screen; with one, the screen rectangle
// that changed.
void MarkScreenChanged();
void MarkScreenChanged(const Rect& area);
// Whether MarkScreenChanged was called since the last TakeScreenChanged;
// clears the mark.
bool TakeScreenChanged();

// The mark, and the check of it that tests switch on.  Reset with the rest
// of the game state (a fresh state counts as changed).
struct ScreenMarks {
  ScreenRegion changed = WholeScreenRegion();
  // Test mode: every waiting pass composes, and one that had no mark
  // compares its frame with the one shown before it; one that composed
  // only the marked part composes the whole screen as well, and the two
  // must be the same.
  bool checkEveryPass = false;
  long missed = 0;  // passes whose frame differed
  static ScreenRegion WholeScreenRegion() {
    ScreenRegion r;
    r.AddWhole();
    return r;
  }
  // No screen at all: the composition draws nothing and nothing is
  // presented (PresentScreen shows nothing either), while the state it reads is brought up to date as ever (the
  // variable display's text, and the error page it may raise).  For the
  // interpreter's fuzzing target, which is about lines, not pictures.
  bool composeOff = false;
};
extern ScreenMarks screenMarks;

// A waiting pass's screen: composes and presents what was marked (the
// back-screen view instead while that is on) when something marked it
// changed; otherwise the frame shown stays.  In check mode it composes
// anyway and counts a frame that differs from the one shown as a missed
// mark, and a marked part whose composition differs from the whole
// screen's (and says so on standard error).
void RefreshScreen();

// One layer group onto a target surface (back, or a work surface of the
// transitions), each copied with its colour key.
void DrawFigureGroup(Surface& target);      // the figure (or its animation frame), then the partial figures
void DrawForegroundLayer(Surface& target);  // the foreground (or its animation frame)
void DrawTopmostLayer(Surface& target);     // the topmost layer, unless the text page is hidden

// Steps drawn from the state of other parts of the game.  Each is defined
// by the code that owns that state; those of the floors above the display
// are reached through displayHooks (display/display_hooks.h).
void DrawPartialPictures(Surface& back);   // step 2: "＃部分絵１", "＃部分絵２"
void DrawPartialFigures(Surface& target);  // end of the figure group: "＃部分人物１", "＃部分人物２"
// A scrolling layer brings its surface to its window on the scroll
// picture before it is copied (steps 1, 3, 4): nothing to draw when the
// window did not move, the pixels moved and the uncovered strips drawn
// when it moved by a step (display/scroll.h).
void RedrawScrolledLayer(LayerId layer);
// Layer translucency (steps 3, 4, 6): src blended onto dest at the
// percentage, its MaskColour pixels left out.
void BlendSurface(Surface& dest, const Surface& src, int percentage);
void DrawTransition(Surface& back);        // step 7: the old screen mixed with the next one
void DrawClickMark(Surface& back);         // step 12
void DrawFade(Surface& back);              // step 13: Darken of the whole screen at the fade level
void DrawPseudoCursor(Surface& back);      // step 14

}  // namespace kb
