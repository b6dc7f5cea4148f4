#pragma once
// The scenario checker: reads every scenario of a game the way the game
// does and lists what the game would stop at on its error page, and what
// would go wrong on another machine, without running the game.
#include <set>
#include <string>
#include <vector>

namespace kb {

struct LintFinding {
  std::string file;  // the scenario, as the game names it, in UTF-8 with "/"
  int line = 0;      // counted from 1
  bool error = true; // false: works here, but is a hazard
  std::string text;  // UTF-8; the game's own message where it has one
};

// Checks the game in the host folder, from its start scenario ("start.st1"
// or "start.txt") through every scenario it calls.  Findings come in the
// order of the files and lines.  With namedFiles, every file the
// scenarios were seen to name (and the scenarios read) is added to it, as
// its path inside the game folder (UTF-8, "/" between folders).
std::vector<LintFinding> LintGame(const std::string& hostGameFolder, std::set<std::string>* namedFiles = nullptr);

}  // namespace kb
