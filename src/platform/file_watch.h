#pragma once
// Files written on disk while the game runs, for the author's loop: a
// scenario saved by an editor is read again.  Watches a folder and the
// folders under it (inotify); never blocks.
#include <string>
#include <vector>

namespace kb {

// Starts watching hostFolder and its subfolders as they are now (at most
// 256 folders); false when the system cannot watch.  A second call
// replaces the first.
bool WatchFolderTree(const std::string& hostFolder);
// The files written (closed after writing) or moved into place since the
// last call, as real host paths, each once.
std::vector<std::string> TakeChangedFiles();
void StopWatching();

}  // namespace kb
