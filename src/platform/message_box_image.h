#pragma once
// The program's own message box, drawn over the game screen when the
// desktop cannot show one: a framed box with a caption bar, the text drawn
// by the game's text renderer, and a row of buttons.  Only pixels here; the
// window code shows the image and answers the keys and clicks.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kb {

struct BoxButton {
  MessageAnswer answer = MessageAnswer::Ok;
  std::string_view labelCp932;
  int x = 0, y = 0, width = 0, height = 0;  // game-screen pixels
};

class MessageBoxImage {
 public:
  // Lays the box out for the caption and text (CP932; the text may hold
  // line feeds) over a copy of the screen (640x480 RGB, or nullptr for a
  // black screen), which is darkened behind the box.
  MessageBoxImage(std::string_view captionCp932, std::string_view textCp932, MessageButtons buttons,
                  const std::uint8_t* screenRgb);

  // The image with the button `focus` (an index into Buttons()) marked as
  // the one Enter answers.
  const std::vector<std::uint8_t>& Draw(int focus);

  const std::vector<BoxButton>& Buttons() const { return buttons_; }
  // The box's place on the screen.
  int X() const { return boxX_; }
  int Y() const { return boxY_; }
  int Width() const { return boxW_; }
  int Height() const { return boxH_; }
  // The button under a game-screen point, or -1.
  int ButtonAt(int x, int y) const;
  // The answer of Esc and of closing the window: the last button.
  int EscapeButton() const { return static_cast<int>(buttons_.size()) - 1; }

 private:
  std::vector<std::uint8_t> background_;
  std::vector<std::uint8_t> image_;
  std::string_view caption_;
  std::vector<std::string_view> lines_;
  std::vector<BoxButton> buttons_;
  int cell_ = 16;
  int boxX_ = 0, boxY_ = 0, boxW_ = 0, boxH_ = 0;
};

}  // namespace kb
