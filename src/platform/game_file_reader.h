#pragma once
// A game file under FFmpeg's demuxer, read through our own calls: the
// demuxer sees that one file and nothing else (formats that name other
// files, play lists and concatenations, are refused them), every read looks
// at the deadline of the work, and a demuxer stuck at the end of the file
// is stopped.  Used by the FFmpeg module only.
extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/read_deadline.h"

namespace kb {

class GameFileReader {
 public:
  GameFileReader() = default;
  GameFileReader(const GameFileReader&) = delete;
  GameFileReader& operator=(const GameFileReader&) = delete;
  ~GameFileReader() { Close(); }

  // The reading context, before the file is known; false when it cannot be
  // made.
  bool Prepare();
  // Opens the host file; false when it cannot be opened.
  bool OpenFile(const std::string& hostPath);
  // Hands the reading to a demuxer's context that has not opened yet: its
  // reads, its interrupts (the deadline) and its nested opens.
  void Attach(AVFormatContext* format);
  void Close();

  // The deadline of the work under way; Start and StartOpen also begin a
  // new count of reads at the end of the file.
  void Start(std::int64_t withinUs) {
    endReads_ = 0;
    deadline.Start(withinUs);
  }
  void StartOpen(std::int64_t withinUs) {
    endReads_ = 0;
    deadline.StartOpen(withinUs);
  }
  ReadDeadline deadline;

 private:
  static int Read(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

  AVIOContext* io_ = nullptr;
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;  // the file's size when it was opened
  int endReads_ = 0;       // reads at the end since data was last read
};

}  // namespace kb
