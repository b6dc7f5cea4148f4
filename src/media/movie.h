#pragma once
// Movies: "＃ムービー" plays a movie file over the whole screen.  While it
// plays, the frame step does nothing but show its frames; the scenario
// goes on with the line after the file name once the movie has ended.  A
// movie cannot be skipped: clicks and keys change nothing, except Esc,
// which ends the game.
#include <cstdint>
#include <memory>
#include <string_view>

#include "display/surface.h"
#include "platform/movie_decoder.h"

namespace kb {

// One movie: the decoder of its file and the surface its frames are
// written into, 640x480 in the display's layout.  One exists at a time,
// made per movie and destroyed when it ends.
class CDShow {
 public:
  CDShow() = default;
  ~CDShow() { Release(); }
  CDShow(const CDShow&) = delete;
  CDShow& operator=(const CDShow&) = delete;

  // The set-up; 1 on success, 0 after the failing step's "FATAL ERROR" box.
  int Open(std::string_view path, const PixelLayout& layout);
  // Unless ready, 0; plays from the start.
  int Start();
  // Unless ready, 0.  Writes the frame due now into the sample surface and
  // copies it to rect of dest; the end of the movie (or a failure) clears
  // playing.  1, with *changed telling whether a new frame was copied.
  int Update(Surface& dest, const Rect& rect, bool* changed);
  int Stop();
  int Close();

  bool Playing() const { return playing != 0; }
  int FramesShown() const { return framesShown; }
  std::uint32_t MsUntilNextFrame() { return ready ? stream.MsUntilNextFrame() : 0; }

 private:
  void Release();

  int ready = 0;    // every set-up step succeeded
  int playing = 0;  // set by Start; cleared at the end, on a failure and by Stop
  Rect sampleRect{0, 0, 640, 480};  // the frame inside the sample surface
  MovieDecoder stream;
  Surface sampleSurface;
  int framesShown = 0;
};

// The scenario command "＃ムービー".
void HandleMovie();

// Whether a movie plays: the frame step then shows its frames and nothing
// else, and no media poll runs.
bool MoviePlaying();

// The frame step while a movie plays: the frame due now onto back and
// presented; at the end the movie is stopped, closed and destroyed.
void MovieFrameStep();

// How long a waiting loop may sleep before the movie's next frame.
std::uint32_t MovieIdleTimeout();

// Ends a playing movie at once (the game's end, a reset).
void ReleaseMovie();

}  // namespace kb
