#pragma once
// The movie decoder: opens a movie file of the game folder, delivers its
// frames at their presentation times scaled to the 640x480 screen into
// pixels the display copies from, plays its sound through the mixer and
// reports the end.
//
// Time: the sound is the clock.  While the movie's sound plays, a frame is
// due when the sound played so far reaches its time; frames that fell
// behind are skipped (never the sound).  Without sound (none in the file,
// no sound output, or the sound has played out) the platform's tick count
// runs the clock, so in a headless run the same script gives the same
// frames.
#include <cstdint>
#include <memory>
#include <string_view>

namespace kb {

class MovieBackend;

// The set-up steps, in the order a movie is set up; Open answers the first
// that failed.  Where each step stands in the decoder:
//   CreateStream      the demuxer's context
//   PrepareReading    the read buffer over the game file, the allowed formats
//   OpenFile          the file itself, its container and stream headers
//   AddVideo          a video stream in the file
//   AddSound          the sound's decoder, resampler and mixer voice (a
//                     movie without sound, or a machine without sound
//                     output, plays silently)
//   GetVideo          a decoder for the video stream's codec
//   OpenVideoDecoder  that decoder opened
//   CreateSample      the packet and frame buffers
//   GetSampleSurface  the frame size, and the scaler to the screen's size
//   AttachTarget      the scaler's output in the display's pixel layout
// Opening the file comes before the video and sound steps because they are
// found in the file's headers; a file that cannot be opened fails there
// whatever it holds.
enum class MovieSetupStep {
  Done = 0,
  CreateStream,
  PrepareReading,
  AddVideo,
  AddSound,
  OpenFile,
  GetVideo,
  OpenVideoDecoder,
  CreateSample,
  GetSampleSurface,
  AttachTarget,
};

// The pixels the frames are written as: the display's layouts, least
// significant byte first.
enum class MoviePixels { Rgb565, Rgb555, Rgb888 };

class MovieDecoder {
 public:
  MovieDecoder();
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Sets the decoder up for the CP932 game path; Done on success.  After a
  // failure nothing is held; the decoder may be opened again.
  MovieSetupStep Open(std::string_view cp932Path, MoviePixels pixels);
  bool IsOpen() const;

  // Plays from the start: the clock starts at 0 and the sound enters the
  // mixer.
  void Start();

  enum class FrameResult {
    Same,      // no new frame is due; the last one stays
    NewFrame,  // the frame due now was written
    Ended,     // every frame has had its time and the sound has played out
  };
  // Writes the frame due now (the newest one whose time has come) as
  // 640x480 pixels, rows `pitch` bytes apart.
  FrameResult Update(std::uint8_t* pixels, int pitch);
  // Milliseconds until the next frame is due (0 when one is due or the end
  // has come), so a waiting loop knows how long it may sleep.
  std::uint32_t MsUntilNextFrame();

  // The sound leaves the mixer; the frames stop.
  void Stop();
  // Releases everything (also done by the destructor).
  void Close();

 private:
  // The decoder proper, from the FFmpeg module, loaded on the first Open.
  std::unique_ptr<MovieBackend> backend_;
};

}  // namespace kb
