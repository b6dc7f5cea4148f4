#pragma once
// The codec modules: the movie and compressed-music decoder (on FFmpeg)
// and the MIDI synthesiser (on FluidSynth) are built as loadable modules
// of their own, beside the program ("kataribedori-ffmpeg.so",
// "kataribedori-fluidsynth.so", or in lib/kataribedori of an install).
// A module is loaded when a game first plays what needs it, so a game that
// shows no movie and plays no MIDI never pays for the libraries behind
// them: together they are most of the program's shared libraries, its
// start-up time and its memory.
//
// Each module exports one C function answering a table of entry points;
// the interfaces below are ours, and the module is built with the program
// from the same sources, so C++ types pass between them as they are.  A
// module reaches back into the program only for the game's files, the
// platform's clock and the mixer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/movie_decoder.h"
#include "platform/sound_files.h"

namespace kb {

// One movie being played; MovieDecoder forwards to it.
class MovieBackend {
 public:
  virtual ~MovieBackend() = default;
  virtual MovieSetupStep Open(std::string_view cp932Path, MoviePixels pixels) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Start() = 0;
  virtual MovieDecoder::FrameResult Update(std::uint8_t* pixels, int pitch) = 0;
  virtual std::uint32_t MsUntilNextFrame() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
};

// What the FFmpeg module offers.  Music is opened by host path, once the
// program has found the file in the game folder.
struct FfmpegModule {
  std::unique_ptr<MovieBackend> (*newMovie)();
  std::shared_ptr<MusicVoice> (*openMusic)(const std::string& hostPath, MusicError& error);
};

// What the FluidSynth module offers.
struct FluidSynthModule {
  std::shared_ptr<MusicVoice> (*openMidi)(const std::string& hostPath, MusicError& error);
  std::string (*findSoundFont)();
};

// The modules' tables, loaded on first call; null when the module cannot
// be loaded (the reason is printed once on the error output).
const FfmpegModule* LoadFfmpegModule();
const FluidSynthModule* LoadFluidSynthModule();

}  // namespace kb

// The one function each module exports.
extern "C" const kb::FfmpegModule* kataribedori_ffmpeg_module();
extern "C" const kb::FluidSynthModule* kataribedori_fluidsynth_module();
