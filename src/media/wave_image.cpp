#include "media/wave_image.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "media/simple_sound.h"
#include "platform/pcm_stream.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace kb {

WaveImagePlayback waveImagePlayback;

namespace {

// Guards opening, resetting and closing the stream (the done callback
// takes no lock: it only posts the message).
std::mutex waveImageLock;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void TraceTyping(const char* op) { Trace("sound", {TraceField::Utf8("op", op), TraceField::Utf8("by", "typing")}); }

// The simple playback by file name may hold a voice the stream needs:
// its sound (the looping one, say) stops.
void FreeVoiceOfSimplePlayback() { PlaySimpleSound({}, 0); }

// A stream in the format, playing in the sound output; null when there is
// no sound output or it has no voice free.
std::shared_ptr<PcmStream> OpenStream(const SampleFormat& format) {
  std::shared_ptr<Mixer> mixer = GetPlatform().Audio();
  if (!mixer) return nullptr;
  Platform* platform = &GetPlatform();
  auto stream = std::make_shared<PcmStream>(format, [platform](const std::uint8_t*) {
    platform->PostEvent(InputEvent{EventType::TypingSoundDone, 0, 0, 0, {}});
  });
  stream->SetKind(VoiceKind::Sound);
  if (!mixer->Add(stream)) return nullptr;
  return stream;
}

// Takes the stream out of the sound output; whatever it still held is
// reported done (one message each).  Locked.
void CloseStream() {
  WaveImagePlayback& p = waveImagePlayback;
  if (!p.device) return;
  if (std::shared_ptr<Mixer> mixer = GetPlatform().Audio()) mixer->Remove(p.device.get());
  p.device.reset();
}

bool SameFormat(const SampleFormat& a, const SampleFormat& b) {
  return a.channels == b.channels && a.bitsPerSample == b.bitsPerSample && a.sampleRate == b.sampleRate;
}

}  // namespace

WaveImageFault ParseWaveImage(const std::uint8_t* image, std::size_t length, WaveImageLayout& out) {
  std::size_t at = 0;
  while (length - at >= 12 && std::memcmp(image + at, "RIFF", 4) != 0) ++at;
  if (length - at < 20 || std::memcmp(image + at, "RIFF", 4) != 0) return WaveImageFault::NoRiff;
  const std::uint8_t* riff = image + at;
  const std::size_t size = length - at;

  bool haveFormat = false;
  std::size_t chunk = 12;
  while (size - chunk >= 8) {
    const std::uint8_t* head = riff + chunk;
    const std::size_t body = chunk + 8;
    const std::uint32_t claimed = Le32(head + 4);
    const std::size_t available = size - body;
    if (std::memcmp(head, "fmt ", 4) == 0 && !haveFormat) {
      if (claimed < 16 || available < 16) return WaveImageFault::NoFormat;
      const std::uint8_t* f = riff + body;
      std::uint16_t tag = Le16(f);
      // The extensible form names its sample kind in the first two bytes
      // of its sub-format.
      if (tag == kFormatExtensible && claimed >= 40 && available >= 40) tag = Le16(f + 24);
      if (tag != kFormatPcm) return WaveImageFault::NoFormat;
      out.format.channels = Le16(f + 2);
      out.format.sampleRate = static_cast<int>(std::min<std::uint32_t>(Le32(f + 4), 0x7FFFFFFF));
      out.format.bitsPerSample = Le16(f + 14);
      if (!out.format.IsPlayable()) return WaveImageFault::Unplayable;
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) return WaveImageFault::NoFormat;
      const std::size_t frame = static_cast<std::size_t>(out.format.BlockAlign());
      const std::size_t bytes = std::min<std::size_t>(claimed, available) / frame * frame;
      if (bytes == 0) return WaveImageFault::NoData;
      out.dataOffset = at + body;
      out.dataBytes = bytes;
      return WaveImageFault::None;
    }
    // Chunks are padded to an even length.
    const std::size_t skip = static_cast<std::size_t>(claimed) + (claimed & 1);
    if (skip > available) break;
    chunk = body + skip;
  }
  return haveFormat ? WaveImageFault::NoData : WaveImageFault::NoFormat;
}

int PlayWaveImage(const std::uint8_t* image, std::size_t length) {
  WaveImageLayout layout;
  if (!image || ParseWaveImage(image, length, layout) != WaveImageFault::None) return 0;
  WaveImagePlayback& p = waveImagePlayback;

  std::lock_guard<std::mutex> lock(waveImageLock);
  if (p.headerCount == WaveImagePlayback::kMaxHeaders) return 0;
  if (p.device) {
    // The sound still playing stops; its buffer comes back as done.
    if (p.device->QueuedCount() > 0) TraceTyping("stop");
    p.device->Reset();
    // A sound of another format needs a stream of its own.
    if (!SameFormat(p.deviceFormat, layout.format)) CloseStream();
  }
  if (!p.device) {
    p.device = OpenStream(layout.format);
    if (!p.device) {
      FreeVoiceOfSimplePlayback();
      p.device = OpenStream(layout.format);
    }
    if (!p.device) return 0;
    p.deviceFormat = layout.format;
  }
  const WaveHeader header{image + layout.dataOffset, layout.dataBytes};
  if (!p.device->Queue(header.data, header.length)) return 0;
  p.headers[(p.firstHeader + p.headerCount) % WaveImagePlayback::kMaxHeaders] = header;
  ++p.headerCount;
  return 1;
}

void WaveImageDone() {
  std::lock_guard<std::mutex> lock(waveImageLock);
  WaveImagePlayback& p = waveImagePlayback;
  if (p.headerCount > 0) {
    p.headers[p.firstHeader] = WaveHeader{};
    p.firstHeader = (p.firstHeader + 1) % WaveImagePlayback::kMaxHeaders;
    --p.headerCount;
  }
  // The close is refused while another buffer plays; the message for that
  // one closes the stream.
  if (p.device && p.device->QueuedCount() == 0) {
    CloseStream();
    TraceTyping("close");
  }
}

void StopWaveImage() {
  std::lock_guard<std::mutex> lock(waveImageLock);
  WaveImagePlayback& p = waveImagePlayback;
  if (!p.device) return;
  if (p.device->QueuedCount() > 0) TraceTyping("stop");
  CloseStream();
  TraceTyping("close");
}

void ResetWaveImagePlayback() {
  StopWaveImage();
  std::lock_guard<std::mutex> lock(waveImageLock);
  waveImagePlayback = WaveImagePlayback{};
}

}  // namespace kb
