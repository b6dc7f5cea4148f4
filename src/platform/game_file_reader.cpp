#include "platform/game_file_reader.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>

#include <cerrno>

namespace kb {
namespace {

constexpr int kReadBufferBytes = 32 * 1024;

// Reads that find the end of the file, one after another with no data
// between them, after which the demuxer is stuck: a damaged header can make
// it seek back and read at the end again and again (tens of thousands of
// times a second) until its time is up.  A sound demuxer meets the end a
// few times an open.
constexpr int kMaxEndReads = 64;

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

}  // namespace

bool GameFileReader::Prepare() {
  Close();
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kReadBufferBytes));
  if (buffer) io_ = avio_alloc_context(buffer, kReadBufferBytes, 0, this, Read, nullptr, Seek);
  if (!io_) av_free(buffer);
  return io_ != nullptr;
}

bool GameFileReader::OpenFile(const std::string& hostPath) {
  file_ = std::fopen(hostPath.c_str(), "rb");
  if (!file_) return false;
  // The demuxer asks for the size again and again (some on every chunk
  // they pass over): it is taken once.
  struct stat info {};
  if (fstat(fileno(file_), &info) != 0) return false;
  size_ = static_cast<std::int64_t>(info.st_size);
  return true;
}

void GameFileReader::Attach(AVFormatContext* format) {
  format->pb = io_;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = RefuseNestedOpen;
  // A demuxer that opens a whole input of its own for a file it names (a
  // concatenation list does) does not ask io_open, but it passes on the
  // list of protocols it may use: none.
  av_freep(&format->protocol_whitelist);
  format->protocol_whitelist = av_strdup("none");
  format->interrupt_callback = {&ReadDeadline::Interrupt, &deadline};
  // The open and its probe are bounded in bytes as well as in time.
  format->probesize = kProbeBytes;
  format->format_probesize = kFormatProbeBytes;
  format->max_analyze_duration = kAnalyzeMicroseconds;
}

void GameFileReader::Close() {
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
  endReads_ = 0;
  deadline.Clear();
}

// Reads and seeks, nothing else; a read past the deadline fails, and so
// does the work of a demuxer stuck at the end of the file.
int GameFileReader::Read(void* opaque, std::uint8_t* buffer, int size) {
  auto* reader = static_cast<GameFileReader*>(opaque);
  if (!reader->file_) return AVERROR(EIO);
  if (reader->deadline.Passed()) return AVERROR_EXIT;
  const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), reader->file_);
  if (n > 0) {
    reader->endReads_ = 0;
    return static_cast<int>(n);
  }
  if (++reader->endReads_ > kMaxEndReads) {
    reader->deadline.GiveUp();
    return AVERROR_EXIT;
  }
  return AVERROR_EOF;
}

std::int64_t GameFileReader::Seek(void* opaque, std::int64_t offset, int whence) {
  auto* reader = static_cast<GameFileReader*>(opaque);
  if (!reader->file_) return AVERROR(EIO);
  if (whence & AVSEEK_SIZE) return reader->size_;
  whence &= ~AVSEEK_FORCE;
  if (fseeko(reader->file_, static_cast<off_t>(offset), whence) != 0) return AVERROR(EIO);
  return ftello(reader->file_);
}

}  // namespace kb
