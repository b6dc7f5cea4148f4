#pragma once
#include "shell/run_options.h"

namespace kb {

// The whole program: start-up, the main loop (or the headless script), the
// end.  Returns the exit code.
int RunProgram(const RunOptions& options);

// Fills in the calls that run up the floors: the hooks through which core,
// vars and display ask for the error page, the end of the game, the
// variable display and the dialogue box's frame without including the
// floors above them.  RunProgram and ResetAllState start with it.
void ConnectFloors();

// Puts every piece of game state back to its start value (a new run).
void ResetAllState();
// The state of play only (scenario, variables, screen, sound, waits): the
// display, the configuration, packed mode, the game's fonts and the
// program's own state stay.  ResetAllState starts with it; F5 restarts with it.
void ResetPlayState();

// Fills in the window procedure's choice entries (inputHooks) with the
// choices' own: the open choice's answers, its highlight and hit tests, the
// picture choice's hover, the timer and the pick.
void InstallChoiceInput();

}  // namespace kb
