// Random bytes as a game's start scenario, checked by the scenario
// checker.  Every finding names a file and a line inside the scenario.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_folder.h"
#include "lint/scenario_lint.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"

namespace {
std::string folder;
}

// The font library keeps a few blocks of its configuration, read once,
// where the leak checker cannot see them; the checker measures dialogue
// lines with it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  folder = kbfuzz::RunFolder("lint");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(folder + "/start.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const kb::LintFinding& f : kb::LintGame(folder))
    if (f.file.empty() || f.line < 0 || f.line > 4510 || f.text.empty()) std::abort();
  return 0;
}
