#pragma once
// What is at a path of the game's files, in the numbers the command
// handlers compare against.
#include <string_view>

#include "platform/files.h"

namespace kb {

// What is at a game path: 0 nothing, 1 a folder, 2 a file.
inline int ProbePath(std::string_view path) { return static_cast<int>(ProbeGamePath(path)); }

}  // namespace kb
