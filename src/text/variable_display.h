#pragma once
// The variable display: a box of variable values that stays on the screen
// ("＃変数表示"), with a 3-pixel blue border, light text and an optional
// backing blended under it.  Its text is drawn into variableText, and the
// composition copies that at its step.
//
// Commands that change variables tell it here; the box itself is drawn at
// its step of the composition.  The state lives for the whole run;
// ResetVariableDisplay() puts it back to its start values (start-up and
// tests).
#include <array>

#include "base/fixed_text.h"
#include "base/sjis_literal.h"
#include "display/surface.h"
#include "platform/text_renderer.h"

namespace kb {

struct Surface;

inline constexpr int kMaxDisplayLines = 20;
// A display line is a scenario line: at most 104 bytes.
inline constexpr int kDisplayLineBytes = 105;
inline constexpr int kVariableDisplayFontHeight = 18;
inline constexpr int kVariableDisplayRowHeight = 20;

struct VariableDisplay {
  int on = 0;  // composed onto the screen
  // The display lines as written, references unexpanded.
  std::array<FixedText<kDisplayLineBytes>, kMaxDisplayLines> lines;
  int lineCount = 0;
  int x = 20, y = 20;                       // top-left corner on the screen
  int margin = 10;                          // inner margin in pixels
  int width = 0;                            // measured at each redraw: the widest text and both margins
  int backing = 1;                          // a backing is laid under the box
  int backingLevel = 2;                     // 0 solid, 1 strong, 2 normal, 3 weak
  int backingWhite = 0;                     // "白": the backing lightens instead of darkening
  int dirty = 0;                            // VariableDisplayDirty: the next composition redraws first
  FixedText<256> face{"ＭＳ ゴシック"_sj};  // "＃変数表示フォント"
  FontHandle font = kNoFont;                // remade at every redraw
};

extern VariableDisplay variableDisplay;

// Back to the start values, releasing the font.
void ResetVariableDisplay();
// Deletes the display's font (the end of the game).
void DeleteVariableDisplayFont();

// Builds the box's text afresh from the variables now (a load, "＃ランダム"
// and "＃切り直し" call it while the box is on).  Does nothing while the box
// is off.
void RedrawVariableDisplay();
// Asks the next composition to rebuild the box's text first (assignments,
// string assignment and text input).
void SetVariableDisplayDirty();
// Run by the composition (through display/display_hooks.h): before it
// draws anything, the box rebuilt from the variables when a change marked
// it (a reference it cannot expand puts up the error page); at step 9, the
// box drawn.
void UpdateVariableDisplay();
void DrawVariableDisplay(Surface& back);
// The box's rectangle on the screen as last built.
Rect VariableDisplayArea();

// Command handlers; "＃変数表示フォント" is with the other face commands
// (text/fonts.h).
void HandleVariableDisplay();          // "＃変数表示"
void HandleVariableDisplayPosition();  // "＃変数表示位置"
void HandleVariableDisplayOff();       // "＃変数表示オフ"

}  // namespace kb
