#pragma once
// The small pictures placed over the picture layers and the pointer: four
// partial pictures (two over the picture layer, two over the figure) of up
// to three frames each, still or animated; the back-screens, pictures that
// are never shown but are combined into backScreen, the colour map of a
// picture choice; the click mark, a small bouncing picture shown while the
// game waits for a click; and the pseudo-cursor, a picture drawn at the
// pointer in place of the system cursor.
//
// Their pictures are BMP pictures in 640x160 frame surfaces: frame n
// (from 1) starts at x = (n - 1) * 210.
#include <array>

#include "display/surface.h"

namespace kb {

inline constexpr int kFrameCellWidth = 210;
inline constexpr int kFrameCellHeight = 160;
inline constexpr int kClickMarkSize = 80;  // the click mark's frame, drawn from its cell

// One partial picture.  Its shown flag is the layer state's
// (partPicture1Shown …).
struct PartialPicture {
  int x = 0, y = 0;  // top-left corner on the screen
  int frame = 0;     // the frame shown, from 1
  int frameWidth = kFrameCellWidth, frameHeight = kFrameCellHeight;
  int animationOn = 0, step = 1, frameCount = 3, random = 0, sound = 0;
};

// Partial picture 1 and 2, partial figure 1 and 2, in that order.
struct PartialPictureState {
  std::array<PartialPicture, 4> items;
};

struct BackScreenState {
  int pictureOn = 0, figureOn = 0, foregroundOn = 0, topmostOn = 0;
};

struct ClickMarkState {
  int enabled = 0;
  int homeX = 530, homeY = 370;  // the place "＃クリックマーク" gave
  int drawX = 530, drawY = 370;  // where it is drawn now
  int frame = 0, direction = 1;  // bounces between frames 1 and 3
};

// The three kinds of pseudo-cursor.  The click-wait kind's frames are in
// clickMark and it uses the click mark's frame and direction.
struct PseudoCursorState {
  struct Kind {
    int on = 0;
    int animated = 0;
    int frame = 0, direction = 0;
    int hotX = 0, hotY = 0;  // the point of the picture that sits on the pointer
  };
  Kind normal, backScreen, clickWait;
};

extern PartialPictureState partialPictures;
extern BackScreenState backScreens;
extern ClickMarkState clickMarkState;
extern PseudoCursorState pseudoCursor;

// backScreen := the MaskColour, then the picture back-screen (plain) and
// the figure, foreground and topmost back-screens (keyed), each if on.
void BuildBackScreen();

// The frame step's part: whether the click mark (or the click-wait
// pseudo-cursor) shows now, from what the game waits for.
void UpdateClickMarkVisible();
// The end of a dialogue block puts the click mark back at its place; the
// end of a text page moves it below the page's last line.
void ClickMarkToHome();
void MoveClickMark(int x, int y);
// The screen rectangles they may cover: the click mark where it is drawn,
// and a pseudo-cursor's cell at the pointer.
Rect ClickMarkArea();
Rect PseudoCursorArea(const PseudoCursorState::Kind& kind);

// The pseudo-cursor the composition draws now: its kind (none while the
// pointer is outside or no kind shows), its frame and its cell on the
// screen.  What an event changed of it is the difference of two of these.
struct ShownPseudoCursor {
  const PseudoCursorState::Kind* kind = nullptr;
  int frame = 0;
  Rect area{};
  bool operator==(const ShownPseudoCursor& o) const {
    return kind == o.kind && frame == o.frame && area.x == o.area.x && area.y == o.area.y && area.w == o.area.w &&
           area.h == o.area.h;
  }
};
ShownPseudoCursor PseudoCursorShown();

// Whether the normal pseudo-cursor replaces the system cursor.
bool NormalPseudoCursorOn();
// Whether a tick of the effect step would move one of these pictures.
bool SmallPicturesMoving();

// Their movers in the effect step: the four partial-picture animations,
// the bouncing click mark, the back-screen pseudo-cursor and the
// pseudo-cursor.
void AdvancePartialAnimations();
void AdvanceClickMark();
void AdvanceBackScreenCursor();
void AdvancePseudoCursor();

// Command handlers.
template <int N> void HandlePartialStill();          // "＃部分絵１" … "＃部分人物２"
template <int N> void HandlePartialAnimated();       // "＃部分アニメ絵１" …
template <int N> void HandlePartialOff();            // "＃部分絵１オフ" …
template <int N> void HandlePartialAnimationOff();   // "＃部分アニメ絵１オフ" …
void HandlePictureBackScreen();     // "＃絵裏画面"
void HandleFigureBackScreen();      // "＃人物裏画面"
void HandleForegroundBackScreen();  // "＃前景裏画面"
void HandleTopmostBackScreen();     // "＃最前景裏画面"
void HandleClickMark();             // "＃クリックマーク", "＃クリックマークオフ"
void HandlePseudoCursor();          // "＃疑似カーソル", "＃擬似カーソル" and their forms

}  // namespace kb
