#pragma once
// Numbers the game makes up: "＃ランダム" draws from 1 to a maximum,
// "＃切り直し" deals a permutation into an array.  Both draw on the
// run-time generator (CrtRandom), the one the animations use too, seeded
// once at start-up.  "＃マシンチェック", which times the machine, is with
// the screen it times (display/machine_check.h).

namespace kb {

// The largest array "＃切り直し" deals into (n of 10001 or more is refused).
inline constexpr int kMaxShuffleCount = 10000;

void HandleRandom();   // "＃ランダム"
void HandleShuffle();  // "＃切り直し"

}  // namespace kb
