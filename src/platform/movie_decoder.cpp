#include "platform/movie_decoder.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/codec_modules.h"
#include "platform/files.h"
#include "platform/game_file_reader.h"
#include "platform/mixer.h"
#include "platform/platform.h"
#include "platform/read_deadline.h"

namespace kb {
namespace {

// Sound is decoded this far ahead of what has played, so the mixer never
// runs dry between two updates.
constexpr std::int64_t kSoundLeadMs = 300;
// A file whose sound lies far ahead of its pictures (or that has no sound
// packets between long runs of pictures) must not fill the memory: at most
// this many picture packets wait to be decoded.
constexpr std::size_t kMaxQueuedPackets = 512;
// The most sound held for the mixer; more would mean a broken file.
constexpr std::size_t kMaxSoundFrames = static_cast<std::size_t>(kMixRate) * 10;
// Frame sizes beyond this are not movies of a game.
constexpr int kMaxFrameSide = 8192;
// A waiting loop sleeps at most this long, so the sound is refilled in time.
constexpr std::uint32_t kMaxSleepMs = 10;
// Sound that waits this long without being taken means a sound output
// that stopped.
constexpr std::int32_t kStalledSoundMs = 1000;

// The movie's sound on its way to the mixer: stereo 16-bit frames at the
// mixer's rate, queued by the main thread and taken by the audio side.
class MovieSound final : public Voice {
 public:
  void Push(const std::int16_t* lr, std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames = std::min(frames, kMaxSoundFrames - std::min(kMaxSoundFrames, samples_.size() / 2));
    samples_.insert(samples_.end(), lr, lr + frames * 2);
  }
  void PushSilence(std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames = std::min(frames, kMaxSoundFrames - std::min(kMaxSoundFrames, samples_.size() / 2));
    samples_.insert(samples_.end(), frames * 2, 0);
  }
  std::size_t Render(std::int16_t* out, std::size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t n = std::min(frames, samples_.size() / 2);
    std::copy_n(samples_.begin(), n * 2, out);
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(n * 2));
    played_ += n;
    return n;
  }
  void Detach() override {
    std::lock_guard<std::mutex> lock(mutex_);
    detached_ = true;
    samples_.clear();
  }
  std::uint64_t Played() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
  }
  std::size_t Buffered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_.size() / 2;
  }
  bool Detached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return detached_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::int16_t> samples_;
  std::uint64_t played_ = 0;
  bool detached_ = false;
};

std::int64_t FramesToMs(std::uint64_t frames) {
  return static_cast<std::int64_t>(frames * 1000 / static_cast<std::uint64_t>(kMixRate));
}

AVPixelFormat OutputFormat(MoviePixels pixels) {
  switch (pixels) {
    case MoviePixels::Rgb565: return AV_PIX_FMT_RGB565LE;
    case MoviePixels::Rgb555: return AV_PIX_FMT_RGB555LE;
    case MoviePixels::Rgb888: return AV_PIX_FMT_BGR24;  // B, G, R in memory
  }
  return AV_PIX_FMT_NONE;
}

// One movie's decoding state, set up step by step.
struct MoviePlayback {
  using FrameResult = MovieDecoder::FrameResult;

  // Set-up.
  AVFormatContext* format = nullptr;
  GameFileReader reader;  // the game file under the demuxer
  int videoIndex = -1;
  int soundIndex = -1;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  SwrContext* resampler = nullptr;
  // The sound frames the resampler was made for.
  int soundSampleFormat = -1;
  int soundChannels = 0;
  SwsContext* scaler = nullptr;
  AVPixelFormat outputFormat = AV_PIX_FMT_NONE;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;    // the picture being decoded or waiting for its time
  AVFrame* shown = nullptr;    // the picture drawn last
  AVFrame* soundFrame = nullptr;
  std::shared_ptr<Mixer> mixer;
  std::shared_ptr<MovieSound> voice;
  std::int64_t originMs = 0;  // the file's first time stamp: the movie's 0

  // Playing.
  std::deque<AVPacket*> videoPackets;
  bool started = false;
  bool demuxEnded = false;
  bool videoFlushed = false;
  bool videoEnded = false;
  bool soundFlushed = false;
  bool soundEnded = false;
  bool framePending = false;   // frame holds a decoded picture not yet due
  bool firstSound = true;
  std::size_t soundSkipFrames = 0;  // sound before the first picture, not played
  int framesDrawn = 0;
  std::int64_t lastFrameMs = 0;
  std::int64_t frameDurationMs = 40;
  std::uint32_t startTick = 0;
  bool soundClockDone = false;  // the sound has played out: ticks go on from it
  std::int64_t soundEndMs = 0;
  std::uint32_t soundEndTick = 0;
  std::uint64_t lastPlayed = 0;  // the sound played when last looked at …
  std::uint32_t lastPlayedTick = 0;  // … and the tick count then
  std::vector<std::int16_t> soundOut;

  ~MoviePlayback() { Release(); }

  void Release() {
    if (voice && mixer) mixer->Remove(voice.get());
    voice.reset();
    mixer.reset();
    for (AVPacket* p : videoPackets) av_packet_free(&p);
    videoPackets.clear();
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&shown);
    av_frame_free(&soundFrame);
    sws_freeContext(scaler);
    scaler = nullptr;
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    avformat_close_input(&format);  // also frees a context that never opened
    reader.Close();
    videoIndex = soundIndex = -1;
    originMs = 0;
    frameDurationMs = 40;
    started = false;
  }

  MovieSetupStep Open(std::string_view cp932Path, MoviePixels pixels) {
    Release();
    // 1. The demuxer's context.
    format = avformat_alloc_context();
    if (!format) return MovieSetupStep::CreateStream;
    // 2. Reading through our own buffer: the demuxer sees the game file
    //    and nothing else.
    if (!reader.Prepare()) return MovieSetupStep::PrepareReading;
    reader.Attach(format);
    // 5. The file, its container and its streams.
    if (!OpenFile(cp932Path)) return MovieSetupStep::OpenFile;
    // 3. The pictures.
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) return MovieSetupStep::AddVideo;
    // The first picture is the movie's time 0 (a sound encoder's lead-in
    // before it is not played).
    const AVStream* pictures = format->streams[videoIndex];
    if (pictures->start_time != AV_NOPTS_VALUE)
      originMs = av_rescale_q(pictures->start_time, pictures->time_base, AVRational{1, 1000});
    else if (format->start_time != AV_NOPTS_VALUE)
      originMs = format->start_time / 1000;
    // 4. The sound, into the mixer (when there is sound and a mixer).
    if (!OpenSound()) return MovieSetupStep::AddSound;
    // 6. A decoder for the pictures.
    const AVCodecParameters* par = format->streams[videoIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (codec) video = avcodec_alloc_context3(codec);
    if (!video || avcodec_parameters_to_context(video, par) < 0) return MovieSetupStep::GetVideo;
    const AVRational rate = av_guess_frame_rate(format, format->streams[videoIndex], nullptr);
    if (rate.num > 0 && rate.den > 0)
      frameDurationMs = std::clamp<std::int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
    // 7. Opened.
    if (avcodec_open2(video, codec, nullptr) < 0) return MovieSetupStep::OpenVideoDecoder;
    // 8. Packet and frame buffers.
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    shown = av_frame_alloc();
    soundFrame = av_frame_alloc();
    if (!packet || !frame || !shown || !soundFrame) return MovieSetupStep::CreateSample;
    // 9. The frame's size and the scaler to the screen.
    if (video->width <= 0 || video->height <= 0 || video->width > kMaxFrameSide ||
        video->height > kMaxFrameSide)
      return MovieSetupStep::GetSampleSurface;
    outputFormat = OutputFormat(pixels);
    if (video->pix_fmt != AV_PIX_FMT_NONE && !sws_isSupportedInput(video->pix_fmt))
      return MovieSetupStep::GetSampleSurface;
    // 10. The scaler writing the display's pixels, made once (a scaler is
    //     tables for every row and column of the screen).
    if (outputFormat == AV_PIX_FMT_NONE || !sws_isSupportedOutput(outputFormat))
      return MovieSetupStep::AttachTarget;
    if (video->pix_fmt != AV_PIX_FMT_NONE) {
      scaler = sws_getContext(video->width, video->height, video->pix_fmt, kScreenWidth, kScreenHeight,
                              outputFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!scaler) return MovieSetupStep::AttachTarget;
    }
    return MovieSetupStep::Done;
  }

  bool OpenFile(std::string_view cp932Path) {
    const std::optional<std::string> host = ResolveGamePath(cp932Path, true);
    if (!host) return false;
    if (!reader.OpenFile(*host)) return false;
    reader.StartOpen(OpenDeadlineUs());
    if (avformat_open_input(&format, "", nullptr, nullptr) < 0) {
      // A context that failed to open is freed by the demuxer; the buffer
      // stays ours.
      format = nullptr;
      return false;
    }
    const bool found = avformat_find_stream_info(format, nullptr) >= 0 && !reader.deadline.Passed();
    reader.deadline.Clear();
    return found;
  }

  bool OpenSound() {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    std::shared_ptr<Mixer> output = GetPlatform().Audio();
    if (index < 0 || !output) return true;  // plays silently
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    sound = avcodec_alloc_context3(codec);
    if (!sound || avcodec_parameters_to_context(sound, par) < 0 || avcodec_open2(sound, codec, nullptr) < 0)
      return false;
    if (!IsMixableRate(sound->sample_rate)) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in{};
    if (sound->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || sound->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&in, std::max(1, sound->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&in, &sound->ch_layout) < 0)
      return false;
    const int made = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &in,
                                         sound->sample_fmt, sound->sample_rate, 0, nullptr);
    soundSampleFormat = sound->sample_fmt;
    soundChannels = in.nb_channels;
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(resampler) < 0) return false;
    voice = std::make_shared<MovieSound>();
    mixer = std::move(output);
    soundIndex = index;
    return true;
  }

  std::int64_t StampMs(std::int64_t stamp, AVRational base) const {
    if (stamp == AV_NOPTS_VALUE) return -1;
    return av_rescale_q(stamp, base, AVRational{1, 1000}) - originMs;
  }

  // --- playing ---------------------------------------------------------------

  void Start() {
    if (!format) return;
    // A freshly opened file is at its start already (the packets read to
    // find its streams are kept for playing); only a second start seeks.
    if (started) {
      av_seek_frame(format, -1, format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time,
                    AVSEEK_FLAG_BACKWARD);
      if (video) avcodec_flush_buffers(video);
      if (sound) avcodec_flush_buffers(sound);
      if (voice && mixer) {
        mixer->Remove(voice.get());
        voice = std::make_shared<MovieSound>();
      }
    }
    started = true;
    for (AVPacket* p : videoPackets) av_packet_free(&p);
    videoPackets.clear();
    demuxEnded = videoFlushed = videoEnded = soundFlushed = soundEnded = framePending = false;
    firstSound = true;
    soundSkipFrames = 0;
    framesDrawn = 0;
    soundClockDone = false;
    lastPlayed = 0;
    lastFrameMs = 0;
    startTick = GetPlatform().Ticks();
    lastPlayedTick = startTick;
    if (voice) {
      // Sound from the first mixed block on: it is decoded before it enters.
      FillSound();
      voice->SetKind(VoiceKind::Movie);
      if (!mixer->Add(voice)) voice.reset();
    }
  }

  // One packet from the file: pictures wait in their queue, sound goes to
  // the mixer at once.  False at the end of the file (or a read error,
  // which ends it as well: a damaged movie stops where its data stops).
  bool ReadPacket() {
    if (demuxEnded) return false;
    reader.Start(PacketDeadlineUs());
    const int read = av_read_frame(format, packet);
    reader.deadline.Clear();
    if (read < 0) {
      demuxEnded = true;
      return false;
    }
    if (packet->stream_index == videoIndex) {
      AVPacket* kept = av_packet_clone(packet);
      if (kept) videoPackets.push_back(kept);
    } else if (packet->stream_index == soundIndex && voice) {
      if (avcodec_send_packet(sound, packet) >= 0) DrainSound();
    }
    av_packet_unref(packet);
    return true;
  }

  void DrainSound() {
    while (avcodec_receive_frame(sound, soundFrame) >= 0) {
      // A frame unlike those the resampler was made for (a damaged file's
      // sound may change its channels or sample format midway) is
      // dropped: converting it would read planes it does not have.
      if (soundFrame->format != soundSampleFormat || soundFrame->ch_layout.nb_channels != soundChannels) {
        av_frame_unref(soundFrame);
        continue;
      }
      if (firstSound) {
        // Sound that starts after the pictures is preceded by silence, so
        // the clock keeps the pictures' time.
        firstSound = false;
        const std::int64_t at = StampMs(soundFrame->best_effort_timestamp, format->streams[soundIndex]->time_base);
        if (at > 0) voice->PushSilence(static_cast<std::size_t>(at * kMixRate / 1000));
        if (at < 0) soundSkipFrames = static_cast<std::size_t>(-at * kMixRate / 1000);
      }
      const int room = swr_get_out_samples(resampler, soundFrame->nb_samples);
      if (room > 0) {
        soundOut.resize(static_cast<std::size_t>(room) * 2);
        auto* out = reinterpret_cast<std::uint8_t*>(soundOut.data());
        const int n = swr_convert(resampler, &out, room, const_cast<const std::uint8_t**>(soundFrame->extended_data),
                                  soundFrame->nb_samples);
        std::size_t frames = n > 0 ? static_cast<std::size_t>(n) : 0;
        const std::size_t skip = std::min(frames, soundSkipFrames);
        soundSkipFrames -= skip;
        frames -= skip;
        if (frames > 0) voice->Push(soundOut.data() + skip * 2, frames);
      }
      av_frame_unref(soundFrame);
    }
  }

  // Reads until the sound reaches kSoundLeadMs past what has played.
  void FillSound() {
    if (!voice || soundEnded) return;
    while (!demuxEnded && videoPackets.size() < kMaxQueuedPackets &&
           FramesToMs(voice->Buffered()) < kSoundLeadMs)
      ReadPacket();
    if (demuxEnded && !soundFlushed) {
      soundFlushed = true;
      if (avcodec_send_packet(sound, nullptr) >= 0) DrainSound();
      soundEnded = true;
    }
  }

  // The next decoded picture into frame; false when there are no more.
  bool DecodePicture() {
    while (!videoEnded) {
      const int got = avcodec_receive_frame(video, frame);
      if (got >= 0) return true;
      if (got != AVERROR(EAGAIN)) {
        videoEnded = true;
        break;
      }
      while (videoPackets.empty() && ReadPacket()) {
      }
      if (!videoPackets.empty()) {
        AVPacket* p = videoPackets.front();
        videoPackets.pop_front();
        // A damaged packet is passed over; the decoder goes on with the next.
        avcodec_send_packet(video, p);
        av_packet_free(&p);
      } else if (!videoFlushed) {
        videoFlushed = true;
        avcodec_send_packet(video, nullptr);
      } else {
        videoEnded = true;
      }
    }
    return false;
  }

  std::int64_t ClockMs() {
    const std::uint32_t now = GetPlatform().Ticks();
    if (voice && !soundClockDone) {
      const bool playedOut = soundEnded && voice->Buffered() == 0;
      const std::uint64_t played = voice->Played();
      if (played != lastPlayed || voice->Buffered() == 0) {
        lastPlayed = played;
        lastPlayedTick = now;
      }
      // A sound output that has stopped taking sound (while sound waits
      // for it) no longer keeps the time: the ticks go on from it.
      const bool stalled = static_cast<std::int32_t>(now - lastPlayedTick) > kStalledSoundMs;
      if (!voice->Detached() && !playedOut && !stalled) return FramesToMs(played);
      soundClockDone = true;
      soundEndMs = FramesToMs(voice->Played());
      soundEndTick = now;
    }
    if (soundClockDone) return soundEndMs + static_cast<std::int64_t>(now - soundEndTick);
    return static_cast<std::int64_t>(now - startTick);
  }

  std::int64_t FrameMs(const AVFrame* f) const {
    const std::int64_t at = StampMs(f->best_effort_timestamp, format->streams[videoIndex]->time_base);
    // A picture without a time stamp follows the one before it.
    return at < 0 ? lastFrameMs + frameDurationMs : at;
  }

  FrameResult Update(std::uint8_t* pixels, int pitch) {
    if (!format || !video) return FrameResult::Ended;
    const std::int64_t now = ClockMs();
    // The newest picture whose time has come is drawn; older ones that are
    // also due are passed over without being drawn.
    bool drawn = false;
    while (true) {
      if (!framePending) {
        if (!DecodePicture()) break;
        framePending = true;
      }
      const std::int64_t at = FrameMs(frame);
      if (at > now) break;
      av_frame_unref(shown);
      av_frame_move_ref(shown, frame);
      framePending = false;
      lastFrameMs = at;
      drawn = true;
    }
    if (drawn) {
      Draw(pixels, pitch);
      ++framesDrawn;
    }
    FillSound();
    if (drawn) return FrameResult::NewFrame;
    const bool soundDone = !voice || soundClockDone || (soundEnded && voice->Buffered() == 0);
    if (!framePending && videoEnded && framesDrawn > 0 && now >= lastFrameMs + frameDurationMs && soundDone)
      return FrameResult::Ended;
    // A file whose pictures all fail to decode ends once its sound is over.
    if (!framePending && videoEnded && framesDrawn == 0 && soundDone) return FrameResult::Ended;
    return FrameResult::Same;
  }

  void Draw(std::uint8_t* pixels, int pitch) {
    if (shown->width <= 0 || shown->height <= 0 || shown->width > kMaxFrameSide || shown->height > kMaxFrameSide)
      return;
    scaler = sws_getCachedContext(scaler, shown->width, shown->height, static_cast<AVPixelFormat>(shown->format),
                                  kScreenWidth, kScreenHeight, outputFormat, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    if (!scaler) return;
    std::uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    sws_scale(scaler, shown->data, shown->linesize, 0, shown->height, planes, pitches);
  }

  std::uint32_t MsUntilNextFrame() {
    if (!format) return 0;
    // No picture waits: the last one is up and the end (or the sound's
    // end) is awaited, which a short sleep does not miss.
    if (!framePending) return kMaxSleepMs;
    const std::int64_t wait = FrameMs(frame) - ClockMs();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(wait, 0, kMaxSleepMs));
  }

  void Stop() {
    if (voice && mixer) mixer->Remove(voice.get());
  }
};

class FfmpegMovie final : public MovieBackend {
 public:
  MovieSetupStep Open(std::string_view cp932Path, MoviePixels pixels) override {
    const MovieSetupStep step = playback_.Open(cp932Path, pixels);
    if (step != MovieSetupStep::Done) playback_.Release();
    return step;
  }
  bool IsOpen() const override { return playback_.format != nullptr; }
  void Start() override { playback_.Start(); }
  MovieDecoder::FrameResult Update(std::uint8_t* pixels, int pitch) override {
    return playback_.Update(pixels, pitch);
  }
  std::uint32_t MsUntilNextFrame() override { return playback_.MsUntilNextFrame(); }
  void Stop() override { playback_.Stop(); }
  void Close() override { playback_.Release(); }

 private:
  MoviePlayback playback_;
};

std::unique_ptr<MovieBackend> NewFfmpegMovie() {
  // A damaged movie is played as far as it goes; the decoders' complaints
  // about it are of no use to a player.
  av_log_set_level(AV_LOG_FATAL);
  return std::make_unique<FfmpegMovie>();
}

}  // namespace

std::shared_ptr<MusicVoice> OpenFfmpegMusic(const std::string& hostPath, MusicError& error);

}  // namespace kb

extern "C" [[gnu::visibility("default")]] const kb::FfmpegModule* kataribedori_ffmpeg_module() {
  static const kb::FfmpegModule module{kb::NewFfmpegMovie, kb::OpenFfmpegMusic};
  return &module;
}
