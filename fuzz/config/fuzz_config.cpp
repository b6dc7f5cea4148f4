// Random bytes as the game's "mero.ini", read as at start-up.  The file is
// written into one folder made for the run; message boxes are answered as
// the headless platform answers them.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_folder.h"
#include "core/game_config.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "shell/config.h"
#include "shell/startup.h"

namespace {

const std::string& Folder() { return kbfuzz::RunFolder("config"); }

}  // namespace

// The platform and the folder are made once a run; each input is read
// into fresh settings (the reader writes nothing else).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  kb::ResetAllState();
  kb::SetGameFolder(Folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(Folder() + "/mero.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  kb::gameConfig = kb::GameConfig{};
  kb::ReadConfiguration();
  if (kb::gameConfig.caption.view().size() > decltype(kb::gameConfig.caption)::kCapacity) abort();
  return 0;
}
