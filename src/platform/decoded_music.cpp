// Music files through FFmpeg: demuxed, decoded and resampled to the
// mixer's format as the mixer pulls them.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/game_file_reader.h"
#include "platform/read_deadline.h"
#include "platform/sound_files.h"

namespace kb {
namespace {

class DecodedMusic final : public MusicVoice {
 public:
  DecodedMusic() = default;
  ~DecodedMusic() override {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&resampler_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
  }

  bool Open(const std::string& hostPath) {
    // The open and its probe are bounded in bytes and in time; the name
    // is a hint to the kind of file, which is read through the reader.
    format_ = avformat_alloc_context();
    if (!format_ || !reader_.Prepare() || !reader_.OpenFile(hostPath)) return false;
    reader_.Attach(format_);
    reader_.StartOpen(OpenDeadlineUs());
    if (avformat_open_input(&format_, hostPath.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(format_, nullptr) < 0 || reader_.deadline.Passed()) return false;
    reader_.deadline.Clear();
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return false;
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_ ||
        avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(decoder_, codec, nullptr) < 0)
      return false;
    // A rate the mixer cannot play is refused before the resampler is set
    // up: from a rate of a gigahertz it would build a filter of gigabytes.
    if (!IsMixableRate(decoder_->sample_rate)) return false;
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    sampleFormat_ = decoder_->sample_fmt;
    channels_ = decoder_->ch_layout.nb_channels;
    if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &decoder_->ch_layout,
                            decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler_) < 0)
      return false;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return packet_ && frame_;
  }

  std::size_t Render(std::int16_t* out, std::size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t done = 0;
    while (done < frames && !ended_) {
      const std::size_t available = (pending_.size() - taken_) / 2;
      if (available == 0) {
        if (!DecodeMore()) ended_ = true;
        continue;
      }
      const std::size_t n = std::min(available, frames - done);
      std::memcpy(out + done * 2, pending_.data() + taken_, n * 2 * sizeof(std::int16_t));
      taken_ += n * 2;
      done += n;
    }
    return done;
  }


 private:
  // Fills pending_ with the next resampled frames; false at the end.
  bool DecodeMore() {
    pending_.clear();
    taken_ = 0;
    // Packets that give no sound for longer than a moment end the music:
    // a file of zeros after its data, or a stream the decoder takes
    // nothing from, would else be read through to its end (gigabytes) in
    // one call of Render.
    reader_.Start(PacketDeadlineUs());
    struct Clear {
      ReadDeadline& deadline;
      ~Clear() { deadline.Clear(); }
    } clear{reader_.deadline};
    while (pending_.empty()) {
      const int got = avcodec_receive_frame(decoder_, frame_);
      if (got == 0) {
        // A frame unlike those the resampler was made for (a damaged
        // file's sound may change its channels or sample format midway)
        // is dropped: converting it would read planes it does not have.
        if (frame_->format == sampleFormat_ && frame_->ch_layout.nb_channels == channels_)
          Resample(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
        av_frame_unref(frame_);
        continue;
      }
      if (got == AVERROR_EOF) {
        if (flushed_) return false;
        flushed_ = true;
        Resample(nullptr, 0);  // what the resampler still holds
        continue;
      }
      if (got != AVERROR(EAGAIN)) return false;
      // The decoder wants input.
      if (inputEnded_) return false;
      const int read = av_read_frame(format_, packet_);
      if (read < 0 || reader_.deadline.Passed()) {
        if (read >= 0) av_packet_unref(packet_);
        inputEnded_ = true;
        avcodec_send_packet(decoder_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
      av_packet_unref(packet_);
    }
    return true;
  }

  void Resample(const std::uint8_t** input, int samples) {
    const int room = swr_get_out_samples(resampler_, samples);
    if (room <= 0) return;
    std::vector<std::int16_t> block(static_cast<std::size_t>(room) * 2);
    std::uint8_t* outPlanes[1] = {reinterpret_cast<std::uint8_t*>(block.data())};
    const int made = swr_convert(resampler_, outPlanes, room, input, samples);
    if (made > 0) pending_.insert(pending_.end(), block.begin(), block.begin() + made * 2);
  }

  GameFileReader reader_;  // the file under the demuxer, closed after it
  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int sampleFormat_ = -1;  // what the resampler takes in
  int channels_ = 0;
  std::vector<std::int16_t> pending_;  // interleaved stereo at the mixer's rate
  std::size_t taken_ = 0;
  bool inputEnded_ = false;
  bool flushed_ = false;
};

}  // namespace

// The compressed-music entry of the FFmpeg module: the file is known to
// exist.
std::shared_ptr<MusicVoice> OpenFfmpegMusic(const std::string& hostPath, MusicError& error) {
  // A file that cannot be played is the caller's failure to report, not
  // the library's to print.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  auto music = std::make_shared<DecodedMusic>();
  if (!music->Open(hostPath)) {
    error = MusicError::BadFile;
    return nullptr;
  }
  error = MusicError::None;
  return music;
}

}  // namespace kb
