// MIDI music: a FluidSynth synthesiser and MIDI file player, pulled by the
// mixer; the synthesisers, with their sound font loaded, are kept for the
// next tune.  The player keeps time by the samples rendered, so the music is
// in step with the mix (and the same on every headless run).
#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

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

// A synthesiser with a sound font loaded.  Loading a large sound font
// takes a good part of a second, too long to pay at every play or repeat
// of a tune, so a synthesiser whose tune has ended waits here, reset, for
// the next one.
struct LoadedSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::string soundFont;

  void Delete() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
  }
};

class SynthPool {
 public:
  // A synthesiser with this sound font, or one without it (synth null)
  // when it cannot be made; a missing sound font is NoSoundFont.
  LoadedSynth Take(const std::string& soundFont, MusicError& error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = idle_.begin(); it != idle_.end(); ++it)
        if (it->soundFont == soundFont) {
          LoadedSynth found = *it;
          idle_.erase(it);
          return found;
        }
    }
    LoadedSynth made;
    made.soundFont = soundFont;
    made.settings = new_fluid_settings();
    if (made.settings) {
      fluid_settings_setnum(made.settings, "synth.sample-rate", kMixRate);
      fluid_settings_setnum(made.settings, "synth.gain", 0.5);
      fluid_settings_setint(made.settings, "synth.cpu-cores", 1);
      fluid_settings_setstr(made.settings, "player.timing-source", "sample");
      made.synth = new_fluid_synth(made.settings);
    }
    if (!made.synth) {
      error = MusicError::BadFile;
      made.Delete();
    } else if (fluid_synth_sfload(made.synth, soundFont.c_str(), 1) == FLUID_FAILED) {
      error = MusicError::NoSoundFont;
      made.Delete();
    }
    return made;
  }

  // Takes back a synthesiser whose player is gone: silenced and reset, it
  // waits for the next tune.  Two wait at most (a tune and the one that
  // replaces it); more are deleted.
  void Give(LoadedSynth synth) {
    fluid_synth_system_reset(synth.synth);
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.size() < kMostIdle) {
      idle_.push_back(synth);
      return;
    }
    synth.Delete();
  }

 private:
  static constexpr std::size_t kMostIdle = 2;
  std::mutex mutex_;
  std::vector<LoadedSynth> idle_;
};

// Never deleted: a tune the mixer still holds at the program's end gives
// its synthesiser back after static objects are gone.
SynthPool& Pool() {
  static SynthPool* pool = new SynthPool;
  return *pool;
}

class MidiMusic final : public MusicVoice {
 public:
  MidiMusic() = default;
  ~MidiMusic() override {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    if (loaded_.synth) Pool().Give(loaded_);
  }

  MusicError Open(const std::string& hostPath, const std::string& soundFont) {
    if (!fluid_is_midifile(hostPath.c_str())) return MusicError::BadFile;
    MusicError error = MusicError::None;
    loaded_ = Pool().Take(soundFont, error);
    if (!loaded_.synth) return error;
    synth_ = loaded_.synth;
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add(player_, hostPath.c_str()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK)
      return MusicError::BadFile;
    return MusicError::None;
  }

  // The tune is over once its last event has played, as a sequencer
  // reports it, so a looping tune starts again on time.  (The
  // synthesiser's own player would go on until every note is silent and
  // two seconds more, which a game hears as a pause before each repeat.)
  // The notes still sounding then fade out for a moment, unless the tune
  // is stopped or played again first.
  std::size_t Render(std::int16_t* out, std::size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_ && EventsOver()) {
      ended_ = true;
      tailLeft_ = fluid_synth_get_active_voice_count(synth_) > 0 ? kTailFrames : 0;
    }
    if (!ended_) {
      fluid_synth_write_s16(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
      return frames;
    }
    const std::size_t n = std::min(frames, tailLeft_);
    if (n == 0) return 0;
    fluid_synth_write_s16(synth_, static_cast<int>(n), out, 0, 2, out, 1, 2);
    constexpr std::int64_t kWhole = kTailFrames;
    for (std::size_t i = 0; i < n * 2; ++i) {
      const std::int64_t gain = static_cast<std::int64_t>(tailLeft_ - i / 2);  // of kWhole, falling to 1
      out[i] = static_cast<std::int16_t>(out[i] * gain / kWhole);
    }
    tailLeft_ -= n;
    if (fluid_synth_get_active_voice_count(synth_) == 0) tailLeft_ = 0;
    return n;
  }
  bool Finished() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ && tailLeft_ == 0;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    tailLeft_ = 0;
  }

 private:
  // The fade of the notes that sound on after the last event: half a second.
  static constexpr std::size_t kTailFrames = kMixRate / 2;

  bool EventsOver() const {
    if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) return true;
    const int total = fluid_player_get_total_ticks(player_);
    return total > 0 && fluid_player_get_current_tick(player_) >= total;
  }

  LoadedSynth loaded_;
  fluid_synth_t* synth_ = nullptr;  // loaded_'s
  fluid_player_t* player_ = nullptr;
  std::size_t tailLeft_ = 0;  // frames of the fade still to play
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
