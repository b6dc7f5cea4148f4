#pragma once
// "＃マシンチェック": the game times the machine by composing and presenting
// the screen five times over a cleared work surface, and stores the mean
// in milliseconds in a numeric variable.

namespace kb {

void HandleMachineCheck();  // "＃マシンチェック"

}  // namespace kb
