#pragma once
// A string variable set by the player: "＃文字入力" opens a small input box
// inside the game window and stores what the player typed when Enter
// confirms it.  While the box is open the interpreter waits
// (textInputOpen) and the box takes the keyboard; the mouse still reaches
// the game.
#include "base/fixed_text.h"
#include "display/compose.h"
#include "platform/platform.h"

namespace kb {

// At most 79 bytes of what was typed are kept.
inline constexpr int kTextInputBytes = 79;

// The open input box.  Reset with the rest of the game state.
struct TextInputBox {
  int slot = -1;                          // the string variable being filled
  FixedText<kTextInputBytes + 1> text;    // CP932, as typed so far
};

extern TextInputBox textInputBox;

void HandleTextInput();  // "＃文字入力"

// The window procedure offers each event to the open box first.  True
// when the box took it (typed text and every key; Enter confirms).
bool OfferToTextInputBox(const InputEvent& event);

// Draws the open box over the composed screen, a step of the composition
// (through display/display_hooks.h).
void DrawTextInputBox(Surface& back);

}  // namespace kb
