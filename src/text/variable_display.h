#pragma once
// The variable display: a box of variable values that stays on the screen.
// Commands that change variables tell it here; the box itself is drawn at
// its step of the composition.

namespace kb {

// Builds the box's text afresh from the variables now (a load, "＃ランダム"
// and "＃切り直し" call it while the box is on).
void RedrawVariableDisplay();
// Asks the next composition to rebuild the box's text first (assignments,
// string assignment and text input).
void SetVariableDisplayDirty();

}  // namespace kb
