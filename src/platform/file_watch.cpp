#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace kb {
namespace {

constexpr int kMaxWatchedFolders = 256;

struct FolderWatch {
  int fd = -1;
  std::map<int, std::string> folders;  // watch descriptor -> real host folder
};

FolderWatch watch;

void AddFolder(const std::string& folder) {
  if (static_cast<int>(watch.folders.size()) >= kMaxWatchedFolders) return;
  const int wd = inotify_add_watch(watch.fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
  if (wd >= 0) watch.folders[wd] = folder;
}

}  // namespace

bool WatchFolderTree(const std::string& hostFolder) {
  StopWatching();
  char real[PATH_MAX];
  if (!realpath(hostFolder.c_str(), real)) return false;
  watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.fd < 0) return false;
  AddFolder(real);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           real, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Links are not followed: a folder linked from elsewhere is not the game's.
    if (it->is_directory(ec) && !it->is_symlink(ec)) AddFolder(it->path().string());
  }
  return true;
}

std::vector<std::string> TakeChangedFiles() {
  std::vector<std::string> changed;
  if (watch.fd < 0) return changed;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = read(watch.fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = watch.folders.find(event->wd);
      if (folder == watch.folders.end() || event->len == 0) continue;
      const std::string path = folder->second + "/" + event->name;
      if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
    }
  }
  return changed;
}

void StopWatching() {
  if (watch.fd >= 0) close(watch.fd);
  watch = FolderWatch{};
}

}  // namespace kb
