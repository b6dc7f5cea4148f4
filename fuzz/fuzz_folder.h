#pragma once
// A fuzzing run's own folder, for the game files its inputs become: in
// memory (/dev/shm) where the system has that, else under /tmp, where each
// input's file went to the disk.  It is removed when the run ends: libFuzzer's timed end exits, so
// an exit handler removes it, and its name is kept where no exit handler
// destroys it first.  A run that crashed or was killed cannot remove its
// own: its name carries the run's process number, and the next run removes
// the folders of runs that no longer live.  One folder a run; later calls
// answer the same one.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kbfuzz {

inline const std::string* runFolder = nullptr;

// Where the run folders are made.
inline const char* RunFolderBase() {
  static const char* const base = [] {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm"
                                                                                                    : "/tmp";
  }();
  return base;
}

// Removes BASE/kb-fuzz-NAME-PID-XXXXXX folders whose process has ended.
inline void RemoveFoldersOfEndedRuns() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(RunFolderBase(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("kb-fuzz-", 0) != 0) continue;
    // The process number lies between the last two dashes.
    const std::size_t last = name.rfind('-');
    const std::size_t before = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('-', last - 1);
    if (before == std::string::npos) continue;
    const std::string digits = name.substr(before + 1, last - before - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

inline const std::string& RunFolder(const char* name) {
  if (runFolder) return *runFolder;
  RemoveFoldersOfEndedRuns();
  std::string pattern = std::string(RunFolderBase()) + "/kb-fuzz-" + name + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  runFolder = new std::string(pattern);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*runFolder, ignored);
  });
  return *runFolder;
}

}  // namespace kbfuzz
