/*
 * Lays out and paints a message box over a darkened copy of the screen. The constructor does all
 * the layout: it splits the text into lines, picks the buttons, chooses a cell size that fits the
 * screen, and places the box and the buttons. Draw repaints the whole image from the saved
 * background on each call, so a change of focus leaves no trace of the old marking. Both make a
 * BoxFont of the same cell_, so the widths measured at layout are the widths drawn.
 */
#include "platform/message_box_image.h"

#include <algorithm>

#include "base/sjis_literal.h"
#include "platform/text_renderer.h"

namespace kb {
namespace {

constexpr int kMargin = 16;
constexpr int kButtonGap = 12;
constexpr int kLineGap = 2;

// The image is R, G, B, as the renderer's colours take it.
constexpr std::uint32_t kFace = RgbTextColour(0xF0, 0xF0, 0xF0);
constexpr std::uint32_t kInk = RgbTextColour(0, 0, 0);
constexpr std::uint32_t kCaptionBar = RgbTextColour(0x1C, 0x3C, 0x78);
constexpr std::uint32_t kCaptionInk = RgbTextColour(0xFF, 0xFF, 0xFF);
constexpr std::uint32_t kEdge = RgbTextColour(0x50, 0x50, 0x50);
constexpr std::uint32_t kButtonFace = RgbTextColour(0xDC, 0xDC, 0xDC);
constexpr std::uint32_t kFocus = RgbTextColour(0x1C, 0x5C, 0xC8);

// Every drawing goes into a full-screen buffer of 3 bytes per pixel, with a row stride of the
// screen width times 3.
void Fill(std::vector<std::uint8_t>& rgb, int x, int y, int w, int h, std::uint32_t colour) {
  FillTarget(PixelTarget{rgb.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3, 3}, x, y, w, h, colour);
}

// The four strips lie inside the rectangle, so a thicker frame grows inward.
void Frame(std::vector<std::uint8_t>& rgb, int x, int y, int w, int h, int thickness, std::uint32_t colour) {
  Fill(rgb, x, y, w, thickness, colour);
  Fill(rgb, x, y + h - thickness, w, thickness, colour);
  Fill(rgb, x, y, thickness, h, colour);
  Fill(rgb, x + w - thickness, y, thickness, h, colour);
}

// A font of the default face with the cell height; the default font itself
// for its own height.  Lives while the box does.
class BoxFont {
 public:
  explicit BoxFont(int cell) : font_(cell == 16 ? DefaultFont() : CreateFont("", cell)) {
    if (font_ == kNoFont) font_ = DefaultFont();
  }
  ~BoxFont() { DeleteFont(font_); }
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;
  FontHandle get() const { return font_; }

 private:
  FontHandle font_;
};

}  // namespace

MessageBoxImage::MessageBoxImage(std::string_view captionCp932, std::string_view textCp932,
                                 MessageButtons buttons, const std::uint8_t* screenRgb)
    : background_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0), caption_(captionCp932) {
  // With no screen, the background stays zero, which is black.
  if (screenRgb) std::copy(screenRgb, screenRgb + background_.size(), background_.begin());
  // Each channel is cut to a third, for example 240 to 80.
  for (std::uint8_t& b : background_) b = static_cast<std::uint8_t>(b / 3);

  std::size_t start = 0;
  while (start <= textCp932.size()) {
    std::size_t end = textCp932.find('\n', start);
    if (end == std::string_view::npos) end = textCp932.size();
    lines_.push_back(textCp932.substr(start, end - start));
    start = end + 1;
  }
  while (lines_.size() > 1 && lines_.back().empty()) lines_.pop_back();

  switch (buttons) {
    case MessageButtons::Ok: buttons_ = {{MessageAnswer::Ok, "OK"}}; break;
    case MessageButtons::YesNo:
      buttons_ = {{MessageAnswer::Yes, "はい"_sj}, {MessageAnswer::No, "いいえ"_sj}};
      break;
    case MessageButtons::YesNoCancel:
      buttons_ = {{MessageAnswer::Yes, "はい"_sj},
                  {MessageAnswer::No, "いいえ"_sj},
                  {MessageAnswer::Cancel, "キャンセル"_sj}};
      break;
  }

  // The largest cell from 16 pixels down with which the whole box fits the
  // screen; long texts are cut at its edges below that.
  const int lineCount = static_cast<int>(lines_.size());
  for (cell_ = 16; cell_ > 10; --cell_) {
    const int height = (cell_ + 8) + kMargin + lineCount * (cell_ + kLineGap) + kMargin + (cell_ + 12) + kMargin;
    if (height <= kScreenHeight - 8) break;
  }
  BoxFont font(cell_);
  int textWidth = MeasureText(font.get(), caption_).width + 2 * kMargin;
  for (std::string_view line : lines_) textWidth = std::max(textWidth, MeasureText(font.get(), line).width);
  int buttonsWidth = 0;
  for (BoxButton& b : buttons_) {
    // Buttons are at least five cells wide; otherwise the label gets one cell of space on each
    // side. At cell 16, an "OK" narrower than 48 pixels gets an 80-pixel button.
    b.width = std::max(5 * cell_, MeasureText(font.get(), b.labelCp932).width + 2 * cell_);
    b.height = cell_ + 12;
    // Gaps are added only between buttons.
    buttonsWidth += b.width + (buttonsWidth ? kButtonGap : 0);
  }
  // The box is at least 20 cells plus margins wide and is capped at the screen width less 8.
  boxW_ = std::min(kScreenWidth - 8, std::max({textWidth, buttonsWidth, 20 * cell_}) + 2 * kMargin);
  boxH_ = std::min(kScreenHeight - 8,
                   (cell_ + 8) + kMargin + lineCount * (cell_ + kLineGap) + kMargin + (cell_ + 12) + kMargin);
  boxX_ = (kScreenWidth - boxW_) / 2;
  boxY_ = (kScreenHeight - boxH_) / 2;
  // The button row is centred in the box and sits one margin above its bottom.
  int x = boxX_ + (boxW_ - buttonsWidth) / 2;
  for (BoxButton& b : buttons_) {
    b.x = x;
    b.y = boxY_ + boxH_ - kMargin - b.height;
    x += b.width + kButtonGap;
  }
}

int MessageBoxImage::ButtonAt(int x, int y) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const BoxButton& b = buttons_[i];
    // Rectangles are half-open, so a point on a button's right or bottom edge is outside it.
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return static_cast<int>(i);
  }
  return -1;
}

const std::vector<std::uint8_t>& MessageBoxImage::Draw(int focus) {
  image_ = background_;
  BoxFont font(cell_);
  const PixelTarget target{image_.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3, 3};
  Fill(image_, boxX_, boxY_, boxW_, boxH_, kFace);
  const int barHeight = cell_ + 8;
  Fill(image_, boxX_, boxY_, boxW_, barHeight, kCaptionBar);
  DrawText(target, font.get(), boxX_ + 8, boxY_ + 4, caption_, kCaptionInk);
  Frame(image_, boxX_, boxY_, boxW_, boxH_, 1, kEdge);
  int y = boxY_ + barHeight + kMargin;
  for (std::string_view line : lines_) {
    DrawText(target, font.get(), boxX_ + kMargin, y, line, kInk);
    y += cell_ + kLineGap;
  }
  // The text never runs into the buttons: what does not fit is covered.
  const int buttonTop = boxY_ + boxH_ - kMargin - (cell_ + 12);
  // Covers from half a margin above the buttons down to the bottom edge, leaving the 1-pixel frame
  // visible on the left, right and bottom.
  Fill(image_, boxX_ + 1, buttonTop - kMargin / 2, boxW_ - 2, boxY_ + boxH_ - 1 - (buttonTop - kMargin / 2), kFace);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const BoxButton& b = buttons_[i];
    Fill(image_, b.x, b.y, b.width, b.height, kButtonFace);
    // A focus outside the buttons, such as -1, marks none of them.
    const bool focused = static_cast<int>(i) == focus;
    Frame(image_, b.x, b.y, b.width, b.height, focused ? 2 : 1, focused ? kFocus : kEdge);
    const int labelWidth = MeasureText(font.get(), b.labelCp932).width;
    // The label is centred across the button and placed 6 pixels down in its cell + 12 height.
    DrawText(target, font.get(), b.x + (b.width - labelWidth) / 2, b.y + 6, b.labelCp932, kInk);
  }
  return image_;
}

}  // namespace kb
