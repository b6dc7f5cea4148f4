/*
 * Removes what killed runs left behind. Each folder's names are listed, and only those of a known
 * prefix plus six unique characters are kept. Each kept entry is opened without following links
 * and must be of the expected kind and owned by the effective user. It must also take a
 * non-blocking exclusive flock and still sit under the same name and inode before it is unlinked.
 * A live run keeps that same lock through HoldMadeEntry, so its entries fail the lock and are
 * skipped.
 */
#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace kb {
namespace {

constexpr char kHalfWrittenPrefix[] = ".kb-new-";
constexpr char kRunFolderPrefix[] = "kataribedori-";
constexpr std::size_t kUniqueChars = 6;  // the XXXXXX of mkstemp and mkdtemp

// With the 8-character ".kb-new-", only 14-character names can match, so "x.kb-new-abcdef" or
// ".kb-new-abc" are left alone.
bool NamedLike(const std::string& name, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return name.size() == n + kUniqueChars && name.compare(0, n, prefix) == 0;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::vector<std::string> Names(int folderFd) {
  std::vector<std::string> names;
  // Read through a copy because closedir closes the descriptor it was given, while folderFd must
  // stay open for the openat and unlinkat calls that follow.
  const int listFd = dup(folderFd);
  if (listFd < 0) return names;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return names;
  }
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  return names;
}

// Opens the entry name of folderFd when it is ours and no live run holds
// it; the answer holds its lock until it is closed.  -1 otherwise.
int OpenUnheld(int folderFd, const std::string& name, bool folder) {
  // O_NOFOLLOW fails on a symbolic link, and O_NONBLOCK keeps the open of a FIFO under such a name
  // from waiting for a writer.
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
  const int fd = openat(folderFd, name.c_str(), flags);
  if (fd < 0) return -1;
  struct stat st {
  }, now{};
  const bool kind = fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
  // Still under its name once locked: not renamed into place meanwhile.
  if (!kind || st.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(st, now)) {
    close(fd);
    return -1;
  }
  return fd;
}

int OpenFolder(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

bool HoldMadeEntry(int fd, const std::string& hostPath) {
  struct stat mine {
  }, named{};
  // The lock here blocks until any sweep holding it lets go; if that sweep unlinked the entry,
  // lstat then fails or finds another inode, and the answer is false.
  return flock(fd, LOCK_EX) == 0 && fstat(fd, &mine) == 0 && lstat(hostPath.c_str(), &named) == 0 &&
         SameEntry(mine, named);
}

int SweepHalfWrittenFiles(const std::string& folder) {
  const int folderFd = OpenFolder(folder);
  if (folderFd < 0) return 0;
  int removed = 0;
  for (const std::string& name : Names(folderFd)) {
    if (!NamedLike(name, kHalfWrittenPrefix)) continue;
    const int fd = OpenUnheld(folderFd, name, false);
    if (fd < 0) continue;
    // The entry is unlinked while fd still holds its lock, so no run can take it between the check
    // and the removal.
    removed += unlinkat(folderFd, name.c_str(), 0) == 0;
    close(fd);
  }
  close(folderFd);
  return removed;
}

int SweepRunFolders(const std::string& runtimeBase) {
  const int baseFd = OpenFolder(runtimeBase);
  if (baseFd < 0) return 0;
  int removed = 0;
  for (const std::string& name : Names(baseFd)) {
    if (!NamedLike(name, kRunFolderPrefix)) continue;
    const int fd = OpenUnheld(baseFd, name, true);
    if (fd < 0) continue;
    // A run folder holds files only, the temporary copies.
    for (const std::string& inner : Names(fd))
      if (inner != "." && inner != "..") unlinkat(fd, inner.c_str(), 0);
    // AT_REMOVEDIR fails while any inner entry remains, so a folder that could not be emptied is
    // neither removed nor counted.
    removed += unlinkat(baseFd, name.c_str(), AT_REMOVEDIR) == 0;
    close(fd);
  }
  close(baseFd);
  return removed;
}

}  // namespace kb
