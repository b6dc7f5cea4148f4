#pragma once
// The player's own layer around the game: settings, text history, skip,
// auto-advance, the player menu, gamepad and self-voicing.  It lives beside
// the game, never inside it: it draws over the presented frame (never into
// the game's surfaces, saved games or screenshots), takes only keys the
// game does not read at that moment, and changes nothing the game computes.
// A game in which the player uses none of it plays exactly as before.
#include <string>

#include "player/settings.h"
#include "shell/run_options.h"

namespace kb {

// Reads the settings (the --settings file, else the default file in a
// window; a headless run without --settings keeps the defaults and writes
// no file of the player's) and applies them.
void StartPlayer(const RunOptions& options);
// Writes the settings back when the player changed them, and what the
// player has seen of the game.  Called once at the end of the run.
void EndPlayer();

// The settings in force, and a change by the player (kept at the end).
const PlayerSettings& CurrentSettings();
void ChangeSettings(const PlayerSettings& settings);

}  // namespace kb
