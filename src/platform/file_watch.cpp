#include "platform/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace kb {
namespace {

constexpr int kMaxWatchedFolders = 256;

struct FolderWatch {
  int fd = -1;
  std::map<int, std::string> folders;  // watch descriptor -> real host folder
  // The watch's events are read under the lock, by whichever of the
  // waiting thread and TakeChangedFiles comes first.
  std::mutex lock;
  std::vector<std::string> changed;
  std::thread waiter;
  int stopPipe[2] = {-1, -1};
};

// Made once and never destroyed: a program that ends by exit() must not
// meet the waiting thread in a destructor.
FolderWatch& watch = *new FolderWatch;

void AddFolder(const std::string& folder) {
  if (static_cast<int>(watch.folders.size()) >= kMaxWatchedFolders) return;
  const int wd = inotify_add_watch(watch.fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
  if (wd >= 0) watch.folders[wd] = folder;
}

// Under the lock: the events waiting in the watch, added to the changed
// files.
void ReadEvents() {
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
      if (std::find(watch.changed.begin(), watch.changed.end(), path) == watch.changed.end())
        watch.changed.push_back(path);
    }
  }
}

void StartWaiter(std::function<void()> onChange) {
  if (pipe2(watch.stopPipe, O_CLOEXEC) != 0) return;
  watch.waiter = std::thread([onChange = std::move(onChange)] {
    pollfd fds[2] = {{watch.fd, POLLIN, 0}, {watch.stopPipe[0], POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      if (!fds[0].revents) continue;
      bool any = false;
      {
        std::lock_guard<std::mutex> hold(watch.lock);
        ReadEvents();
        any = !watch.changed.empty();
      }
      if (any) onChange();
    }
  });
}

}  // namespace

bool WatchFolderTree(const std::string& hostFolder, std::function<void()> onChange) {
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
  if (onChange) StartWaiter(std::move(onChange));
  return true;
}

std::vector<std::string> TakeChangedFiles() {
  std::vector<std::string> changed;
  if (watch.fd < 0) return changed;
  std::lock_guard<std::mutex> hold(watch.lock);
  ReadEvents();
  changed.swap(watch.changed);
  return changed;
}

void StopWatching() {
  if (watch.waiter.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(watch.stopPipe[1], &byte, 1);
    watch.waiter.join();
  }
  for (int& end : watch.stopPipe) {
    if (end >= 0) close(end);
    end = -1;
  }
  if (watch.fd >= 0) close(watch.fd);
  watch.fd = -1;
  watch.folders.clear();
  watch.changed.clear();
}

}  // namespace kb
