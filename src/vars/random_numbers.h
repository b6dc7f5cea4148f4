#pragma once
// Numbers the game makes up or measures: "＃ランダム" draws from 1 to a
// maximum, "＃切り直し" deals a permutation into an array, "＃マシンチェック"
// times the machine.  All three draw on the run-time generator (CrtRandom),
// the one the animations use too, seeded once at start-up.

namespace kb {

// The largest array "＃切り直し" deals into (n of 10001 or more is refused).
inline constexpr int kMaxShuffleCount = 10000;

void HandleRandom();        // "＃ランダム"
void HandleShuffle();       // "＃切り直し"
void HandleMachineCheck();  // "＃マシンチェック"

}  // namespace kb
