#pragma once
// What a killed run leaves behind, swept when the next run starts: the
// half-written files (".kb-new-XXXXXX") beside the saves, and the private
// run folders ("kataribedori-XXXXXX") under the runtime folder.  Each live
// run holds a lock on every such file and folder of its own while it uses
// it, so a second copy of the game running at the same time is never
// touched: only what no process holds is removed.
#include <string>

namespace kb {

// Takes the lock a live run holds on a file or folder it made under a
// name of the kinds above, and checks that the name still leads to it (a
// sweep may have removed it just before).  False: made anew, please.
bool HoldMadeEntry(int fd, const std::string& hostPath);

// Removes the half-written files in folder (its top level) and the run
// folders under runtimeBase that no live run holds.  Answers how many
// entries went.
int SweepHalfWrittenFiles(const std::string& folder);
int SweepRunFolders(const std::string& runtimeBase);

}  // namespace kb
