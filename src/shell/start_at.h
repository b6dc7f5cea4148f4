#pragma once
// Starting the game at any line, for authors: the game plays from its
// start with every wait, effect and click answered at once (a choice takes
// the next of the answers given, else its first; text input takes empty
// text) until the line asked for is about to run, so that everything there
// (variables, pictures, the call stack) is what a player would have.
#include <string>
#include <vector>

#include "shell/run_options.h"

namespace kb {

// Where to start: "FILE:LINE" (the line counted from 1, the file as the
// game names it, "/" or "\" between folders) or a label's name.
struct StartTarget {
  std::string file;   // CP932; empty for a label
  int line = 0;
  std::string label;  // CP932
};
// Reads "FILE:LINE" or "LABEL" (UTF-8).  False with a message when empty.
bool ParseStartTarget(const std::string& utf8, StartTarget& target, std::string& error);
// Reads "2,1,3": the answers (from 1) for the choices met on the way.
bool ParseChoiceList(const std::string& text, std::vector<int>& answers, std::string& error);

// The frame steps and answers the way may take before it is given up.
inline constexpr long kMaxStartSteps = 2000000;

// Plays the loaded game to the target.  True when the target line is the
// next to run; false when the way ended first (the game's end, the error
// page, a typing game, the step bound), with a message on standard error
// naming the line reached.  Either way the trace gets a "startat" event.
bool PlayToStartLine(const StartTarget& target, const std::vector<int>& answers);

// --start-at and --choices of the command line, when given.
void PlayToStartOption(const RunOptions& options);

}  // namespace kb
