// Any bytes, cut short or grown to gigabytes of zeros (stored sparse), are
// opened through the codec modules as compressed music, MIDI or a movie,
// played for a moment and closed without a crash: what cannot be opened
// is refused, and the deadlines bound the work on the zeros.
//
// Input: byte 0 picks the kind (music, MIDI, movie), byte 1 the size
// (as given, cut at byte 2's share of it, 2 GiB, just above the MIDI cap),
// the rest is the file's head.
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
#include "platform/sound_files.h"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each input may meet the deadline: a short one keeps the run quick.
  // What lies behind the open (decoding, playing) is the movie target's.
  // Half the inputs are grown files, each of which spends the whole
  // deadline: 1.25 ms reaches the coverage 2 ms did, in a run that tries a
  // quarter more inputs.
  setenv("KB_MEDIA_DEADLINE_MS", "1.25", 0);
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  folder = kbfuzz::RunFolder("media-open");
  kb::SetGameFolder(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int kind = data[0] % 3;
  const int sizing = data[1] % 4;
  const std::size_t cutShare = data[2];
  const std::string head(reinterpret_cast<const char*>(data) + 3, size - 3);

  const std::string path = folder + "/f.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!head.empty()) std::fwrite(head.data(), 1, head.size(), f);
  std::fclose(f);
  std::error_code ignored;
  if (sizing == 1) std::filesystem::resize_file(path, head.size() * cutShare / 256, ignored);
  if (sizing == 2) std::filesystem::resize_file(path, std::uintmax_t{2} << 30, ignored);
  if (sizing == 3) std::filesystem::resize_file(path, kb::kMaxMidiFileBytes + 1, ignored);

  if (kind == 2) {
    std::vector<std::uint8_t> pixels(640 * 2 * 480);
    kb::MovieDecoder movie;
    if (movie.Open("f.bin", kb::MoviePixels::Rgb565) == kb::MovieSetupStep::Done) {
      movie.Start();
      for (int step = 0; step < 4; ++step)
        if (movie.Update(pixels.data(), 640 * 2) == kb::MovieDecoder::FrameResult::Ended) break;
      movie.Stop();
    }
    movie.Close();
    return 0;
  }
  kb::MusicError error = kb::MusicError::None;
  std::shared_ptr<kb::MusicVoice> music =
      kind == 0 ? kb::OpenDecodedMusic("f.bin", error) : kb::OpenMidiMusic("f.bin", error);
  if (music) {
    std::vector<std::int16_t> out(2 * 2048);
    for (int i = 0; i < 4; ++i) music->Render(out.data(), 2048);
  }
  return 0;
}
