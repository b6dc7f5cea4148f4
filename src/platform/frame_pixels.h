#pragma once
// Presented frames in their own pixel format: the copy of the last one a
// platform keeps (updated only where it changed), and its R, G, B form for
// what needs one (a screenshot, the player's layer, the program's own
// message box, a headless shot).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace kb {

int BytesPerPixel(FramePixels format);

// The rectangles clipped to the screen, the empty ones left out; no
// rectangle at all stands for the whole screen.
std::vector<ScreenRect> ChangedRects(std::span<const ScreenRect> changed);

// Converts a rectangle of a frame into the same place of a 640x480 image
// of R, G, B rows.  A 16-bit channel of n bits becomes v * 255 / (2^n - 1),
// as the game's own conversion makes it.
void FrameToRgb(const ScreenFrame& frame, const ScreenRect& rect, std::uint8_t* rgb);

class FrameCopy {
 public:
  bool Empty() const { return pixels_.empty(); }
  // The frame held, valid until the next Take or Clear.
  ScreenFrame Frame() const { return {pixels_.data(), pitch_, format_}; }
  const std::uint8_t* At(int x, int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_) +
           static_cast<std::size_t>(x) * static_cast<std::size_t>(BytesPerPixel(format_));
  }
  // Copies the changed parts of a frame (all of it when none is held yet
  // or its format differs) and gives the rectangles copied.
  std::vector<ScreenRect> Take(const ScreenFrame& frame, std::span<const ScreenRect> changed);
  // The whole frame as rows of R, G, B bytes.
  void ToRgb(std::vector<std::uint8_t>& rgb) const;
  void Clear() { pixels_.clear(); }

 private:
  std::vector<std::uint8_t> pixels_;
  int pitch_ = 0;
  FramePixels format_ = FramePixels::Rgb24;
};

}  // namespace kb
