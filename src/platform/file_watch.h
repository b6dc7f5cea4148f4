#pragma once
// Files written on disk while the game runs, for the author's loop: a
// scenario saved by an editor is read again.  Watches a folder and the
// folders under it (inotify); never blocks.
#include <functional>
#include <string>
#include <vector>

namespace kb {

// Starts watching hostFolder and its subfolders as they are now (at most
// 256 folders); false when the system cannot watch.  A second call
// replaces the first.  With onChange, a thread waits on the watch and
// calls it (on that thread) when a file was written, so a loop asleep in
// its wait for events wakes for it and never needs to look by itself.
bool WatchFolderTree(const std::string& hostFolder, std::function<void()> onChange = {});
// The files written (closed after writing) or moved into place since the
// last call, as real host paths, each once.
std::vector<std::string> TakeChangedFiles();
void StopWatching();

}  // namespace kb
