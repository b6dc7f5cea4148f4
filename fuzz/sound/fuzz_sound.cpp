// Random input for the sound system.  The first byte picks what the rest
// is: a wave file for the wave reader (then played a little), lines of
// media-control commands (then the devices play a little and close), or a
// file for the MP3 player's Open.  A small game folder with a wave file and
// a CD track is made once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "media/media_control.h"
#include "media/mp3_player.h"
#include "platform/clip_voice.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "platform/sound_files.h"

namespace {

kb::HeadlessPlatform* headless = nullptr;

std::string Le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string SmallWave() {
  std::string data(200, '\x80');
  for (std::size_t i = 0; i < data.size(); i += 4) data[i] = '\xF0';
  const std::string fmt = Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(8000, 4) + Le(1, 2) + Le(8, 2);
  const std::string body = "WAVEfmt " + Le(16, 4) + fmt + "data" + Le(static_cast<std::uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto platform = std::make_unique<kb::HeadlessPlatform>(0, 16);
  headless = platform.get();
  kb::SetPlatform(std::move(platform));
  const std::string& folder = kbfuzz::RunFolder("sound");
  kb::SetGameFolder(folder);
  kb::WriteGameFile("a.wav", SmallWave());
  std::system((std::string("mkdir -p ") + folder + "/cdaudio").c_str());
  kb::WriteGameFile("cdaudio\\track02.wav", SmallWave());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      std::optional<kb::WaveData> wave = kb::DecodeWaveBytes({data + 1, size - 1});
      if (!wave) break;
      if (!wave->format.IsPlayable()) std::abort();
      kb::ClipVoice voice(wave->format, std::move(wave->pcm), false);
      std::int16_t out[512 * 2];
      voice.Render(out, 512);
      break;
    }
    case 1: {
      std::size_t start = 0;
      while (start <= rest.size()) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string reply;
        kb::SendMediaCommand(rest.substr(start, end - start), reply);
        if (reply.size() > 255) std::abort();
        start = end + 1;
      }
      headless->AdvanceClock(3);
      kb::CloseAllMediaDevices();
      break;
    }
    default: {
      kb::WriteGameFile("f.mp3", rest);
      kb::Mp3Player player;
      kb::TrackInfo info("f.mp3");
      if (player.Open("f.mp3", &info)) {
        if (info.title[127] != 0 || info.artist[127] != 0) std::abort();
        player.Close();
      }
      break;
    }
  }
  return 0;
}
