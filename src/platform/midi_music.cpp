// MIDI music: a FluidSynth synthesiser and MIDI file player, pulled by the
// mixer.  The player keeps time by the samples rendered, so the music is
// in step with the mix (and the same on every headless run).
#include <fluidsynth.h>

#include <cstdlib>
#include <mutex>

#include "platform/codec_modules.h"

namespace kb {
namespace {

// The usual places of a General MIDI sound font on Debian: the
// alternatives' default first, then the packages' own files.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf3/MuseScore_General.sf3",
};

void Quiet(int, const char*, void*) {}

void SilenceLogOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
      fluid_set_log_function(level, Quiet, nullptr);
  });
}

bool Readable(const char* path) { return path && *path && fluid_is_soundfont(path); }

class MidiMusic final : public MusicVoice {
 public:
  MidiMusic() = default;
  ~MidiMusic() override {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  MusicError Open(const std::string& hostPath, const std::string& soundFont) {
    settings_ = new_fluid_settings();
    if (!settings_) return MusicError::BadFile;
    fluid_settings_setnum(settings_, "synth.sample-rate", kMixRate);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = new_fluid_synth(settings_);
    if (!synth_) return MusicError::BadFile;
    if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) return MusicError::NoSoundFont;
    if (!fluid_is_midifile(hostPath.c_str())) return MusicError::BadFile;
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add(player_, hostPath.c_str()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK)
      return MusicError::BadFile;
    return MusicError::None;
  }

  std::size_t Render(std::int16_t* out, std::size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return 0;
    if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) {
      ended_ = true;
      return 0;
    }
    fluid_synth_write_s16(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
    return frames;
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
};

std::string FindFluidSynthSoundFont() {
  SilenceLogOnce();
  if (const char* chosen = std::getenv("KATARIBEDORI_SOUNDFONT"); chosen && *chosen)
    return Readable(chosen) ? chosen : "";
  for (const char* path : kSoundFonts)
    if (Readable(path)) return path;
  return "";
}

// The file is known to exist.
std::shared_ptr<MusicVoice> OpenFluidSynthMidi(const std::string& hostPath, MusicError& error) {
  const std::string soundFont = FindFluidSynthSoundFont();
  if (soundFont.empty()) {
    error = MusicError::NoSoundFont;
    return nullptr;
  }
  auto music = std::make_shared<MidiMusic>();
  error = music->Open(hostPath, soundFont);
  if (error != MusicError::None) return nullptr;
  return music;
}

}  // namespace
}  // namespace kb

extern "C" [[gnu::visibility("default")]] const kb::FluidSynthModule* kataribedori_fluidsynth_module() {
  static const kb::FluidSynthModule module{kb::OpenFluidSynthMidi, kb::FindFluidSynthSoundFont};
  return &module;
}
