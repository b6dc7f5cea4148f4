/*
 * Runs the scenario commands for four partial pictures, four back-screens, the click mark and
 * three pseudo-cursor kinds, and draws them during composition. Each command reads its following
 * lines (name, then X and Y) and loads frames into a surface. It then sets the shared state:
 * partialPictures, backScreens, clickMarkState, pseudoCursor and the layer shown flags. The
 * Advance functions step frames once a tick and mark only the rectangles that change, and the Draw
 * functions copy the current frame cell with the key.
 */
#include "display/small_pictures.h"

#include <algorithm>
#include <string_view>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "display/choice_window.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "platform/platform.h"
#include "vars/references.h"

namespace kb {

PartialPictureState partialPictures;
BackScreenState backScreens;
ClickMarkState clickMarkState;
PseudoCursorState pseudoCursor;

namespace {

// Indexed by the template parameter N and by ShownOf's n: 0 and 1 are partial pictures drawn onto
// the back surface, 2 and 3 partial figures.
constexpr SurfaceId kPartialSurfaces[4] = {SurfaceId::partPicture1, SurfaceId::partPicture2,
                                           SurfaceId::partFigure1, SurfaceId::partFigure2};

// Any n other than 0, 1 or 2 maps to the second partial figure.
int& ShownOf(int n) {
  LayerState& s = layerState;
  switch (n) {
    case 0: return s.partPicture1Shown;
    case 1: return s.partPicture2Shown;
    case 2: return s.partFigure1Shown;
    default: return s.partFigure2Shown;
  }
}

// One X or Y argument line; false (reported) when it is missing or does
// not compute.  missing is reported with missingDetail.
bool ReadCoordinate(std::string_view missing, std::string_view missingDetail, int& value) {
  const std::string_view line = NextLine();
  if (line.empty()) {
    ReportError(missing, missingDetail);
    return false;
  }
  std::int32_t n = 0;
  if (!ComputeNumberOrReport(line, line, n)) return false;
  value = n;
  return true;
}

// Reads the name, X and Y lines of a partial picture command and loads the
// picture's frames.  x and y take each value as it is read.
void LoadPartialPicture(Surface& surface, int& x, int& y) {
  // Each failure returns at once and leaves the coordinates not yet read as they were; a bad Y
  // line leaves x already updated.
  const std::string_view name = NextLine();
  if (name.empty()) {
    ReportError("部分絵（又はアニメ）の"_sj, "ファイル名が指定されていません"_sj);
    return;
  }
  if (!LoadPicture(surface, name, kScreenWidth, kFrameCellHeight)) {
    ReportError("＃部分絵（又はアニメ）のファイル名が違います"_sj, name);
    return;
  }
  if (!ReadCoordinate("＃部分絵（又はアニメ）のＸ位置指定がありません"_sj, name, x)) return;
  ReadCoordinate("＃部分絵（又はアニメ）のＹ位置指定がありません"_sj, name, y);
}

// The current frame of a shown partial picture.  A picture that does not
// lie wholly within the target is not drawn at all.
void DrawPartial(Surface& target, int n) {
  if (!ShownOf(n)) return;
  const PartialPicture& p = partialPictures.items[static_cast<std::size_t>(n)];
  // Frames lie side by side in the surface, frame 1 at x 0: frame 3 of a 100-pixel cell starts at
  // 200, and frame 0 gives a negative x and draws nothing.
  const Rect frame{(p.frame - 1) * p.frameWidth, 0, p.frameWidth, p.frameHeight};
  if (frame.x < 0 || p.x < 0 || p.y < 0 || p.x + frame.w > target.width || p.y + frame.h > target.height)
    return;
  CopyRect(target, p.x, p.y, SurfaceOf(kPartialSurfaces[n]), frame, true);
}

// The bounce between frames 1 and 3 of the click mark and the
// pseudo-cursors.
void Bounce(int& frame, int& direction) {
  // Starting at frame 1 with direction 1, the frame runs 2, 3 (direction turns -1), 2, 1 (turns
  // 1), and so on.
  frame += direction;
  if (frame >= 3)
    direction = -1;
  else if (frame <= 1)
    direction = 1;
}

void HandleBackScreen(int& on, SurfaceId surface, std::string_view keyword, bool topmost) {
  // Back-screens other than the topmost are refused while the figure animation runs, and the
  // topmost one while the foreground animation runs; a refusal leaves on unchanged.
  if (!topmost && figureAnimation.on) {
    ReportError("人物アニメ使用時には＃絵裏画面～＃人物裏画面は使えません"_sj,
                "一度人物アニメをオフしてから使ってください"_sj);
    return;
  }
  if (topmost && foregroundAnimation.on) {
    ReportError("前景アニメ使用時には＃最前景裏画面は使えません"_sj,
                "一度前景アニメをオフしてから使ってください"_sj);
    return;
  }
  // オフ anywhere in the command line turns the back-screen off; otherwise its layer picture is
  // loaded.
  if (SjisContains(CurrentLine(), "オフ"_sj)) {
    on = 0;
  } else {
    on = 1;
    LoadLayerPicture(SurfaceOf(surface), keyword);
  }
  // Rebuilt in both cases, so turning one off removes it from the back-screen at once.
  BuildBackScreen();
}

}  // namespace

// --- partial pictures ---------------------------------------------------------

template <int N>
void HandlePartialStill() {
  PartialPicture& p = partialPictures.items[N];
  LoadPartialPicture(SurfaceOf(kPartialSurfaces[N]), p.x, p.y);
  // Frame 1 with no animation: the first cell is shown still.
  p.animationOn = 0;
  p.frame = 1;
  ShownOf(N) = 1;
  ComposeScreen();
}

template <int N>
void HandlePartialAnimated() {
  PartialPicture& p = partialPictures.items[N];
  const std::string_view line = CurrentLine();
  // ランダム takes precedence, so a command holding both ランダム and 音 sets only random.
  p.random = SjisContains(line, "ランダム"_sj) ? 1 : 0;
  p.sound = !p.random && SjisContains(line, "音"_sj) ? 1 : 0;
  LoadPartialPicture(SurfaceOf(kPartialSurfaces[N]), p.x, p.y);
  p.animationOn = 1;
  p.frame = 1;
  // An animated picture runs over three frames, starting forwards from frame 1.
  p.step = 1;
  p.frameCount = 3;
  ShownOf(N) = 1;
  ComposeScreen();
}

template <int N>
void HandlePartialOff() {
  // Hidden and stopped; the frame stays as it was until a still or animated command resets it to
  // 1.
  partialPictures.items[N].animationOn = 0;
  ShownOf(N) = 0;
}

template <int N>
void HandlePartialAnimationOff() {
  // The picture stays shown, frozen on its first frame.
  partialPictures.items[N].frame = 1;
  partialPictures.items[N].animationOn = 0;
}

// Explicit instantiations for the four indices, so that other files can call these templates
// defined here.
template void HandlePartialStill<0>();
template void HandlePartialStill<1>();
template void HandlePartialStill<2>();
template void HandlePartialStill<3>();
template void HandlePartialAnimated<0>();
template void HandlePartialAnimated<1>();
template void HandlePartialAnimated<2>();
template void HandlePartialAnimated<3>();
template void HandlePartialOff<0>();
template void HandlePartialOff<1>();
template void HandlePartialOff<2>();
template void HandlePartialOff<3>();
template void HandlePartialAnimationOff<0>();
template void HandlePartialAnimationOff<1>();
template void HandlePartialAnimationOff<2>();
template void HandlePartialAnimationOff<3>();

// Only the two partial pictures go onto the back surface; DrawPartialFigures draws the two figures
// onto the target it is given.
void DrawPartialPictures(Surface& back) {
  DrawPartial(back, 0);
  DrawPartial(back, 1);
}

void DrawPartialFigures(Surface& target) {
  DrawPartial(target, 2);
  DrawPartial(target, 3);
}

void AdvancePartialAnimations() {
  for (int n = 0; n < 4; ++n) {
    PartialPicture& p = partialPictures.items[static_cast<std::size_t>(n)];
    if (!p.animationOn) continue;
    int f = p.frame;
    // At frame 1, a random or sound picture gets its next step from FirstFrameStep.
    if (f == 1 && (p.random || p.sound)) p.step = FirstFrameStep(p.random, p.sound, p.step);
    f += p.step;
    // Only the picture's own rectangle changes.
    if (f != p.frame && ShownOf(n)) MarkScreenChanged(Rect{p.x, p.y, p.frameWidth, p.frameHeight});
    p.frame = f;
    // The direction turns at the ends: with frameCount 3, frames run 1, 2, 3, 2, 1.
    if (f >= p.frameCount)
      p.step = -1;
    else if (f <= 1)
      p.step = 1;
  }
}

// --- back-screens ---------------------------------------------------------------

void BuildBackScreen() {
  Surface& screen = SurfaceOf(SurfaceId::backScreen);
  // Starts from the mask colour and then lays the picture, figure, foreground and topmost back
  // surfaces in that order, each later one over the earlier.
  FillWithMaskColour(screen, kScreenWidth, kScreenHeight);
  const BackScreenState& b = backScreens;
  if (b.pictureOn) CopyAll(screen, SurfaceOf(SurfaceId::pictureBack), false);
  if (b.figureOn) CopyAll(screen, SurfaceOf(SurfaceId::figureBack), true);
  if (b.foregroundOn) CopyAll(screen, SurfaceOf(SurfaceId::foregroundBack), true);
  if (b.topmostOn) CopyAll(screen, SurfaceOf(SurfaceId::topmostBack), true);
}

void HandlePictureBackScreen() {
  HandleBackScreen(backScreens.pictureOn, SurfaceId::pictureBack, "＃絵裏画面"_sj, false);
}
void HandleFigureBackScreen() {
  HandleBackScreen(backScreens.figureOn, SurfaceId::figureBack, "＃人物裏画面"_sj, false);
}
void HandleForegroundBackScreen() {
  HandleBackScreen(backScreens.foregroundOn, SurfaceId::foregroundBack, "＃前景裏画面"_sj, false);
}
void HandleTopmostBackScreen() {
  HandleBackScreen(backScreens.topmostOn, SurfaceId::topmostBack, "＃最前景裏画面"_sj, true);
}

// --- the click mark -------------------------------------------------------------

void HandleClickMark() {
  ClickMarkState& m = clickMarkState;
  const std::string_view command = CurrentLine();
  // The off form clears the mark's frame and direction as well as hiding it.
  if (StartsWith(command, "＃クリックマークオフ"_sj)) {
    m.enabled = 0;
    m.frame = 0;
    m.direction = 0;
    frameState.clickMarkVisible = 0;
    return;
  }
  // 位置 in the command means X and Y lines follow; otherwise the mark sits at 530, 370.
  const bool position = ByteContains(command, "位置"_sj);
  const std::string_view name = NextLine();
  if (name.empty()) {
    ReportError("＃クリックマークの"_sj, "ファイル名が指定されていません"_sj);
    return;
  }
  if (!LoadPicture(SurfaceOf(SurfaceId::clickMark), name, kScreenWidth, kFrameCellHeight)) {
    ReportError("＃クリックマークのファイル名が違います"_sj, CurrentLine());
    return;
  }
  int x = 530, y = 370;
  if (position) {
    if (!ReadCoordinate("＃クリックマークのＸ位置指定がありません"_sj, name, x)) return;
    if (!ReadCoordinate("＃クリックマークのＹ位置指定がありません"_sj, name, y)) return;
  }
  m.homeX = m.drawX = x;
  m.homeY = m.drawY = y;
  m.enabled = 1;
  m.frame = 1;
  m.direction = 1;
  // Loading a click mark turns off the click-wait pseudo-cursor, which uses the same clickMark
  // surface; HandlePseudoCursor does the reverse.
  pseudoCursor.clickWait.on = 0;
}

void UpdateClickMarkVisible() {
  // The mark shows during a click wait not covered by a choice, a timed wait, a fade or an
  // overlap, and during any scroll click wait or click-position wait; the screen is marked only
  // when the flag changes.
  if (!clickMarkState.enabled && !pseudoCursor.clickWait.on) return;
  const WaitState& w = waitState;
  const int visible = (w.clickWait && !w.backChoiceActive && !w.choiceActive && !w.timeWait &&
                       !w.fadeInRunning && !w.fadeOutRunning && !w.overlapRunning) ||
                      w.pictureScrollClickWait || w.figureScrollClickWait || w.foregroundScrollClickWait ||
                      w.clickPositionWait;
  if (visible != frameState.clickMarkVisible) MarkScreenChanged();
  frameState.clickMarkVisible = visible;
}

void ClickMarkToHome() { MoveClickMark(clickMarkState.homeX, clickMarkState.homeY); }

void MoveClickMark(int x, int y) {
  ClickMarkState& m = clickMarkState;
  // The old and new places are marked only while the mark is shown and it actually moves.
  if (frameState.clickMarkVisible && (m.drawX != x || m.drawY != y)) {
    MarkScreenChanged(ClickMarkArea());
    MarkScreenChanged(Rect{x, y, kClickMarkSize, kClickMarkSize});
  }
  m.drawX = x;
  m.drawY = y;
}

Rect ClickMarkArea() {
  return Rect{clickMarkState.drawX, clickMarkState.drawY, kClickMarkSize, kClickMarkSize};
}

Rect PseudoCursorArea(const PseudoCursorState::Kind& kind) {
  // The cell's top-left is the pointer minus the hotspot: a pointer at 300, 200 with hotspot 10, 5
  // puts it at 290, 195.
  return Rect{pointerState.lastX - kind.hotX, pointerState.lastY - kind.hotY, kFrameCellWidth, kFrameCellHeight};
}

void AdvanceClickMark() {
  if (!clickMarkState.enabled && !pseudoCursor.clickWait.on) return;
  // The frame bounces even while the mark is hidden; only a visible mark marks a rectangle.
  Bounce(clickMarkState.frame, clickMarkState.direction);
  if (!frameState.clickMarkVisible) return;
  // The mark bounces in place, or as the pseudo-cursor at the pointer.
  MarkScreenChanged(pseudoCursor.clickWait.on ? PseudoCursorArea(pseudoCursor.clickWait) : ClickMarkArea());
}

// Composition step 12.
void DrawClickMark(Surface& back) {
  // While the click-wait pseudo-cursor is on, it replaces the mark and DrawPseudoCursor draws it
  // instead.
  if (!frameState.clickMarkVisible || pseudoCursor.clickWait.on) return;
  const ClickMarkState& m = clickMarkState;
  // Frames are kFrameCellWidth apart, but only a kClickMarkSize square of each is copied; frame 0
  // gives a negative x and nothing is drawn.
  const Rect frame{(m.frame - 1) * kFrameCellWidth, 0, kClickMarkSize, kClickMarkSize};
  if (frame.x < 0) return;
  CopyRectClipped(back, m.drawX, m.drawY, SurfaceOf(SurfaceId::clickMark), frame, true);
}

// --- the pseudo-cursor ----------------------------------------------------------

bool NormalPseudoCursorOn() { return pseudoCursor.normal.on != 0; }

bool SmallPicturesMoving() {
  for (int n = 0; n < 4; ++n)
    if (partialPictures.items[static_cast<std::size_t>(n)].animationOn && ShownOf(n)) return true;
  // True when something here changes the screen on a later tick: a shown animated partial picture,
  // a visible mark, or an animated pseudo-cursor.
  if ((clickMarkState.enabled || pseudoCursor.clickWait.on) && frameState.clickMarkVisible) return true;
  return (pseudoCursor.normal.on && pseudoCursor.normal.animated) ||
         (pseudoCursor.backScreen.on && pseudoCursor.backScreen.animated);
}

void HandlePseudoCursor() {
  PseudoCursorState& c = pseudoCursor;
  const std::string_view command = CurrentLine();
  // アニメ takes precedence over オフ, so an animated command is never an off command.
  const bool animated = ByteContains(command, "アニメ"_sj);
  const bool off = !animated && ByteContains(command, "オフ"_sj);
  PseudoCursorState::Kind* kind = &c.normal;
  SurfaceId surface = SurfaceId::cursorFrames;
  // The 裏画面 and 待ち kinds need the normal pseudo-cursor on first, and their off forms clear only
  // their own kind; a plain off clears all three.
  if (ByteContains(command, "裏画面"_sj)) {
    if (off) {
      c.backScreen.on = 0;
      return;
    }
    if (!c.normal.on) {
      ReportError("＃疑似カーソル裏画面は、（通常の）＃疑似カーソルを"_sj, "指定した後に設定してください"_sj);
      return;
    }
    kind = &c.backScreen;
    surface = SurfaceId::backCursorFrames;
  } else if (ByteContains(command, "待ち"_sj)) {
    if (off) {
      c.clickWait.on = 0;
      return;
    }
    if (!c.normal.on) {
      ReportError("＃疑似カーソルクリック待ちは、（通常の）＃疑似カーソルを"_sj,
                  "指定した後に設定してください"_sj);
      return;
    }
    kind = &c.clickWait;
    surface = SurfaceId::clickMark;
  } else if (off) {
    c.normal.on = c.backScreen.on = c.clickWait.on = 0;
    MarkScreenChanged();
    return;
  }
  const std::string_view name = NextLine();
  if (name.empty()) {
    ReportError("＃疑似カーソルの"_sj, "ファイル名が指定されていません"_sj);
    return;
  }
  if (!LoadPicture(SurfaceOf(surface), name, kScreenWidth, kFrameCellHeight)) {
    ReportError("＃疑似カーソルのファイル名が違います"_sj, CurrentLine());
    return;
  }
  kind->on = 1;
  // An animated kind starts at frame 1 moving forwards; a still one has frame 0, which
  // DrawPseudoCursor does not use, drawing the first cell.
  kind->animated = kind->frame = kind->direction = animated ? 1 : 0;
  kind->hotX = kind->hotY = 0;
  // The click-wait kind takes its frame from the click mark's bounce, so the mark's frame and
  // direction are set here and the mark itself is turned off.
  if (kind == &c.clickWait) {
    clickMarkState.frame = clickMarkState.direction = kind->animated;
    clickMarkState.enabled = 0;
  }
  // An empty next line means no hotspot: it stays at 0, 0 and no line is read.
  if (LineAt(programCounter + 1).empty()) return;
  int x = 0, y = 0;
  if (!ReadCoordinate("", "", x)) return;
  if (!ReadCoordinate("＃疑似カーソルの中心Ｙ指定がありません"_sj, name, y)) return;
  // The hotspot changes only once both lines have computed.
  kind->hotX = x;
  kind->hotY = y;
}

void AdvanceBackScreenCursor() {
  PseudoCursorState::Kind& k = pseudoCursor.backScreen;
  if (!k.animated) return;
  Bounce(k.frame, k.direction);
  // Marked only during a back choice, when CursorToDraw can pick this kind.
  if (k.on && waitState.backChoiceActive) MarkScreenChanged(PseudoCursorArea(k));
}

void AdvancePseudoCursor() {
  PseudoCursorState::Kind& k = pseudoCursor.normal;
  if (!k.animated) return;
  Bounce(k.frame, k.direction);
  // Marked only while the pointer is inside, when it can be drawn.
  if (k.on && pointerState.pointerInside) MarkScreenChanged(PseudoCursorArea(k));
}

// Composition step 14, after the fade: a 210x160 cell with its hotspot on
// the pointer, cut at the screen edges.
namespace {

// The kind the composition draws now, with its frames and frame; none
// while the pointer is outside.
struct CursorDrawn {
  const PseudoCursorState::Kind* kind = nullptr;
  SurfaceId surface = SurfaceId::cursorFrames;
  int frame = 0;
};

CursorDrawn CursorToDraw() {
  if (!pointerState.pointerInside) return {};
  const PseudoCursorState& c = pseudoCursor;
  // The back-screen cursor wins while a back choice has a highlighted item, then the click-wait
  // cursor while the mark would show, then the normal one.
  if (c.backScreen.on && waitState.backChoiceActive && choiceWindow.highlighted > 0)
    return {&c.backScreen, SurfaceId::backCursorFrames, c.backScreen.frame};
  if (c.clickWait.on && frameState.clickMarkVisible) return {&c.clickWait, SurfaceId::clickMark, clickMarkState.frame};
  if (c.normal.on) return {&c.normal, SurfaceId::cursorFrames, c.normal.frame};
  return {};
}

}  // namespace

ShownPseudoCursor PseudoCursorShown() {
  const CursorDrawn d = CursorToDraw();
  // The same choice DrawPseudoCursor makes, with the rectangle it covers, so the composition can
  // mark the area it draws.
  if (!d.kind) return {};
  return {d.kind, d.frame, PseudoCursorArea(*d.kind)};
}

void DrawPseudoCursor(Surface& back) {
  const CursorDrawn d = CursorToDraw();
  const PseudoCursorState::Kind* kind = d.kind;
  const SurfaceId surface = d.surface;
  const int frame = d.frame;
  if (!kind) return;
  // A still cursor always uses the first cell, whatever its frame.
  const int x0 = kind->animated ? (frame - 1) * kFrameCellWidth : 0;
  if (x0 < 0) return;
  const int left = pointerState.lastX - kind->hotX, top = pointerState.lastY - kind->hotY;
  // The cell's own width, so that a cursor never shows its neighbour frame.
  CopyRectClipped(back, left, top, SurfaceOf(surface), Rect{x0, 0, kFrameCellWidth, kFrameCellHeight}, true);
}

}  // namespace kb
