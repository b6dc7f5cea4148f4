#pragma once
// Where the player's own layer (player/) joins the game's loop: it sees
// each input event before the game, may hold the game still, hears of each
// scenario line before it runs, and acts after each frame step.  Empty
// hooks leave the game exactly as it is without the layer.
#include <functional>

#include "platform/platform.h"

namespace kb {

struct PlayerHooks {
  // True when the event was the player's: the game never sees it.
  std::function<bool(const InputEvent&)> takeEvent;
  // True while the game stands still (the text history or the player menu
  // is open): no frame step runs, only the media poll.
  std::function<bool()> holdsGame;
  // The line at the program counter is about to run.
  std::function<void()> lineRuns;
  // A frame step has run.
  std::function<void()> afterStep;
};

extern PlayerHooks playerHooks;

inline bool PlayerHoldsGame() { return playerHooks.holdsGame && playerHooks.holdsGame(); }

}  // namespace kb
