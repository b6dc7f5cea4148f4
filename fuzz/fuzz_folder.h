#pragma once
// A fuzzing run's own folder under /tmp, for the game files its inputs
// become.  It is removed when the run ends: libFuzzer's timed end exits, so
// an exit handler removes it, and its name is kept where no exit handler
// destroys it first.  One folder a run; later calls answer the same one.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kbfuzz {

inline const std::string* runFolder = nullptr;

inline const std::string& RunFolder(const char* name) {
  if (runFolder) return *runFolder;
  std::string pattern = std::string("/tmp/kb-fuzz-") + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  runFolder = new std::string(pattern);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*runFolder, ignored);
  });
  return *runFolder;
}

}  // namespace kbfuzz
