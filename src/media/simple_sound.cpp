#include "media/simple_sound.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/clip_voice.h"
#include "platform/platform.h"
#include "platform/sound_files.h"
#include "platform/trace.h"

namespace kb {
namespace {

// The channel: the voice that plays in it and its file.
struct SimpleChannel {
  std::shared_ptr<ClipVoice> voice;
  std::string file;
  std::string by;  // who started it, for the trace ("" untraced)
};
SimpleChannel channel;
// The last file that could not be played (no sound output, or not a wave
// the reader knows).  The media poll asks for the looping sound again on
// every idle turn; it is not read and decoded again until a stop.
std::string unplayable;

void TraceSound(std::string_view op, std::string_view by, std::string_view file) {
  if (by.empty()) return;
  Trace("sound", {TraceField::Utf8("op", op), TraceField::Utf8("by", by), TraceField::Text("file", file)});
}

// A sound that still plays is traced as stopped by whoever started it.
void StopChannel() {
  if (!channel.voice) return;
  if (channel.voice->Playing()) TraceSound("stop", channel.by, channel.file);
  if (std::shared_ptr<Mixer> mixer = GetPlatform().Audio()) mixer->Remove(channel.voice.get());
  channel.voice->Stop();
  channel = SimpleChannel{};
}

}  // namespace

bool SimpleSoundPlaying() { return channel.voice && channel.voice->Playing(); }

std::string SimpleSoundFile() { return SimpleSoundPlaying() ? channel.file : std::string(); }

bool PlaySimpleSound(std::string_view cp932Path, unsigned flags, std::string_view traceBy) {
  if (cp932Path.empty()) {
    unplayable.clear();
    StopChannel();
    return true;
  }
  if ((flags & kSoundNoStop) && SimpleSoundPlaying()) return false;
  StopChannel();
  if (cp932Path == unplayable) return false;
  std::shared_ptr<Mixer> mixer = GetPlatform().Audio();
  std::optional<WaveData> wave = mixer ? LoadWaveFile(cp932Path) : std::nullopt;
  if (!wave) {
    unplayable = std::string(cp932Path);
    return false;
  }
  auto voice = std::make_shared<ClipVoice>(wave->format, std::move(wave->pcm), (flags & kSoundLoop) != 0);
  voice->SetKind(VoiceKind::Sound);
  if (!mixer->Add(voice)) return false;
  channel.voice = std::move(voice);
  channel.file = std::string(cp932Path);
  channel.by = std::string(traceBy);
  TraceSound((flags & kSoundLoop) ? "loop" : "play", traceBy, cp932Path);
  return true;
}

}  // namespace kb
