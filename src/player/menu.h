#pragma once
// The player menu (F1): the player's settings over the game, and the
// list of the player's keys.
#include <cstdint>
#include <string>
#include <vector>

#include "player/settings.h"

namespace kb {

enum class MenuItem {
  History,
  Skip,
  Auto,
  AutoDelay,
  MusicVolume,
  SoundVolume,
  MovieVolume,
  Mute,
  FullScreen,
  Scaling,
  Speech,
  Keys,
  Close,
};
inline constexpr int kMenuItems = static_cast<int>(MenuItem::Close) + 1;

// What the menu shows besides the settings.
struct MenuView {
  int highlighted = 0;
  bool keysShown = false;  // the list of keys instead of the rows
  bool autoOn = false;
  bool fullScreen = false;
};

// The settings key an item changes ("music_volume" …), or "" for none.
const char* MenuItemKey(MenuItem item);
// An item's value as the settings file writes it ("60", "on" …), "" for
// none.
std::string MenuItemValue(MenuItem item, const PlayerSettings& s, const MenuView& view);
// The item changed one step: +1 (right, a click on the right half, Enter)
// or -1 (left).  Toggles flip either way; volumes move by 10, the
// auto-advance delay by 250 ms, within their ranges.
void StepMenuItem(MenuItem item, int direction, PlayerSettings& s);

// A row as it reads aloud: its label and value (CP932).
std::string MenuRowText(MenuItem item, const PlayerSettings& s, const MenuView& view);

// The row under a game-screen point, or -1; `rightHalf` tells which half
// of the row was hit.
int MenuRowAt(int x, int y, bool& rightHalf);

// Draws the menu (or the list of keys) over a darkened 640x480 R, G, B
// frame.
void DrawMenu(std::uint8_t* rgb, const PlayerSettings& s, const MenuView& view);

// The player's keys, one "KEYS<TAB>WHAT" a line (CP932), as the menu's list
// shows them.
const std::vector<std::string>& PlayerKeyList();

}  // namespace kb
