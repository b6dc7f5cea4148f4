// Any bytes given to the movie decoder as a file are set up, played and
// ended without a crash: frames stay inside the screen's pixels, the
// sound goes into the mixer, and the movie ends on its own or is stopped
// after its first frames.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codec_quarantine.h"
#include "fuzz_folder.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/movie_decoder.h"
#include "platform/platform.h"

namespace {

// Frames asked for, 120 ms of the movie apart: the first, and the one
// shown 0.12 seconds in, for which the frames between (two at 25 a second)
// are decoded and passed over, while the sound is mixed.  Each frame shown
// is scaled to the whole screen, which costs nearly as much as the open.
constexpr int kUpdates = 2;
constexpr std::uint32_t kStepMs = 120;

kb::HeadlessPlatform* headless = nullptr;
std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The small test movies open in a few milliseconds; a damaged one that
  // keeps the demuxer busy is given up sooner than the game's second.
  setenv("KB_MEDIA_DEADLINE_MS", "50", 0);
  auto platform = std::make_unique<kb::HeadlessPlatform>(0, 16);
  headless = platform.get();
  kb::SetPlatform(std::move(platform));
  folder = kbfuzz::RunFolder("movie");
  kb::SetGameFolder(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = folder + "/m.mpg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  static std::vector<std::uint8_t> pixels(640 * 2 * 480);
  kb::MovieDecoder movie;
  if (movie.Open("m.mpg", kb::MoviePixels::Rgb565) != kb::MovieSetupStep::Done) return 0;
  movie.Start();
  // A movie that runs longer than this has shown enough: its first frames
  // and its sound meet every part of our side of the decoder, and a longer
  // one would only decode (and mix) more of the same.
  for (int step = 0; step < kUpdates; ++step) {
    if (step > 0) headless->AdvanceClock(kStepMs);
    if (movie.Update(pixels.data(), 640 * 2) == kb::MovieDecoder::FrameResult::Ended) break;
  }
  movie.Stop();
  movie.Close();
  return 0;
}
