#pragma once
// The player's layer over the game's picture (the text history, the player
// menu, a brief notice): drawn onto a copy of each presented frame just
// before it is shown, never into the game's surfaces, and never into what
// F12 saves.  One overlay at a time, owned by whoever sets it.
#include <cstdint>
#include <string>
#include <vector>

namespace kb {

class ScreenOverlay {
 public:
  virtual ~ScreenOverlay() = default;
  // Whether it draws anything now.
  virtual bool Visible() const = 0;
  // Draws over a 640x480 frame of R, G, B rows.
  virtual void Draw(std::uint8_t* rgb) = 0;
};

// Null: nothing is drawn over the game.
void SetScreenOverlay(ScreenOverlay* overlay);

// A one-line notice of the window (F12's "saved as …", UTF-8) in a bar at
// the bottom, over everything; empty: none.
void SetOverlayNotice(const std::string& utf8);

// Whether the overlay or the notice draws anything now: while neither
// does, the game's frame is shown as it is.
bool OverlayVisible();

// The frame to show for a presented game frame: the frame itself while no
// overlay is visible, else a copy in `scratch` with the overlay drawn.
const std::uint8_t* OverlaidFrame(const std::uint8_t* game, std::vector<std::uint8_t>& scratch);

}  // namespace kb
