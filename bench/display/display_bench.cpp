// How long the display's per-picture and per-frame work takes: a 640x480
// JPEG drawn into a layer, a 640x480 BMP decoded and drawn, and the
// composition of a busy screen (picture, translucent figure, foreground,
// topmost, dialogue box, choice window) against a memcpy of as many bytes
// as the composition writes, measured in the same run; and the two frames
// a waiting game composes most, a dialogue frame (one new line of text)
// and a figure moved by 8 pixels, each composed and presented, against a
// memcpy of one whole screen.  Presenting here ends with the hand-over of
// the frame, in the game's own pixel format, and its changed rectangles to
// the platform; what the platform then does with them (a texture upload,
// the headless trace) is not the display's work.  Last, a picture that
// scrolls: a dialogue frame between two of its steps, and one step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/wait_state.h"
#include "display/bmp_decoder.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/picture_loader.h"
#include "display/pixel_rows.h"
#include "display/scroll.h"
#include "display/surface_set.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "shell/startup.h"
#include "text/message_window.h"
#include "text/text_output.h"

namespace kb {
namespace {

using Clock = std::chrono::steady_clock;

// The headless platform, except that a present takes the frame and does
// nothing more with it.
class HandOverPlatform : public Platform {
 public:
  void Present(const ScreenFrame& shown, std::span<const ScreenRect> /*changed*/) override { frame = shown.pixels; }
  const std::uint8_t* frame = nullptr;

  bool PollEvent(InputEvent& event) override { return inner.PollEvent(event); }
  void WaitForEvent(std::uint32_t ms) override { inner.WaitForEvent(ms); }
  void PostEvent(const InputEvent& event) override { inner.PostEvent(event); }
  void WakeMainLoop() override { inner.WakeMainLoop(); }
  bool QuitPending() override { return inner.QuitPending(); }
  MessageAnswer ShowMessageBox(std::string_view caption, std::string_view text, MessageButtons buttons) override {
    return inner.ShowMessageBox(caption, text, buttons);
  }
  void Beep() override { inner.Beep(); }
  void Sleep(std::uint32_t ms) override { inner.Sleep(ms); }
  std::int64_t WallClockSeconds() override { return inner.WallClockSeconds(); }
  std::int64_t ElapsedMs() override { return inner.ElapsedMs(); }
  bool OpenDisplay(bool windowed, std::string_view caption) override { return inner.OpenDisplay(windowed, caption); }
  void CloseDisplay() override { inner.CloseDisplay(); }
  int DesktopDepth() override { return inner.DesktopDepth(); }
  void ShowCursor(bool visible) override { inner.ShowCursor(visible); }
  void StartTextInput(int x, int y, int w, int h) override { inner.StartTextInput(x, y, w, h); }
  void StopTextInput() override { inner.StopTextInput(); }
  bool PointerOverWindow() override { return inner.PointerOverWindow(); }
  std::shared_ptr<Mixer> Audio() override { return inner.Audio(); }
  bool IsHeadless() const override { return true; }
  void PresentOverlayChange() override {}
  bool FullScreen() override { return inner.FullScreen(); }
  void SetFullScreen(bool on) override { inner.SetFullScreen(on); }
  void SetSmoothScaling(bool smooth) override { inner.SetSmoothScaling(smooth); }

 protected:
  std::uint32_t RawTicks() override { return inner.Ticks(); }

 private:
  HeadlessPlatform inner{0, 16};
};

double MicrosecondsPer(int rounds, const std::function<void()>& work, int runs = 5) {
  work();  // once before timing: caches, first allocations
  // The best of the runs: the machine is shared.
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) work();
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds);
  }
  return best;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A 640x480 BMP of 24 bits with a pattern in every pixel.
std::string Bmp24() {
  const int w = 640, h = 480, stride = w * 3;
  std::string f(54 + static_cast<std::size_t>(stride) * h, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  f[26] = 1;
  f[28] = 24;
  for (std::size_t i = 54; i < f.size(); ++i) f[i] = static_cast<char>(i * 7);
  return f;
}

// The layers, the dialogue box with its darkened backing and the text
// choice of three answers with the second highlighted.  The figure is
// translucent at 50 %; a fade at level 2 joins the busy screen when fades
// are composed.
void SetUpBusyScreen() {
  LoadJpegToSurface("sora.jpg", SurfaceOf(SurfaceId::picture));
  LoadPicture(SurfaceOf(SurfaceId::figure), "hito.bmp", 640, 480);
  LoadPicture(SurfaceOf(SurfaceId::foreground), "kusa.bmp", 640, 480);
  LoadJpegToSurface("logo.jpg", SurfaceOf(SurfaceId::topmost));
  LayerState& l = layerState;
  l.pictureShown = l.figureShown = l.foregroundShown = l.topmostShown = 1;
  l.figureTranslucent = 1;
  l.figurePercent = 50;
  dialogueBox.shown = 1;
  dialogueBox.translucent = 1;
  dialogueBox.blendLevel = 2;
  FillRect(SurfaceOf(SurfaceId::dialogueText), 0, 0, 640, 240, 255, 255, 255);
  FillRect(SurfaceOf(SurfaceId::dialogueText), 10, 10, 300, 20, 0, 0, 0);
  waitState.choiceActive = 1;
  choiceWindow.count = 3;
  choiceWindow.highlighted = 2;
  FillRect(SurfaceOf(SurfaceId::choiceFrame), 0, 0, 640, 480, 255, 255, 255);
  FillRect(SurfaceOf(SurfaceId::choiceText), 0, 0, 640, 300, 255, 255, 255);
  FillRect(SurfaceOf(SurfaceId::choiceText), 10, 10, 100, 60, 0, 0, 0);
}

// The medians of the work's times, of a memcpy of one screen's bytes and
// of the ratios of each pair, timed in turns (the machine is shared).
struct Paired {
  double work = 0, copy = 0, ratio = 0;
};
Paired TimeAgainstScreenCopy(const std::function<void()>& work) {
  const std::size_t screenBytes = surfaceSet.back.pixels.size();
  std::vector<std::uint8_t> from(screenBytes, 1), to(screenBytes, 2);
  std::vector<double> works, copies, ratios;
  for (int i = 0; i < 201; ++i) {
    const double w = MicrosecondsPer(10, work, 1);
    const double c = MicrosecondsPer(10, [&] { std::memcpy(to.data(), from.data(), screenBytes); }, 1);
    works.push_back(w);
    copies.push_back(c);
    ratios.push_back(w / c);
  }
  return {Median(works), Median(copies), Median(ratios)};
}

// A dialogue scene: the picture, an opaque figure of 200x360 with a
// pattern in every pixel in the middle of its layer, the darkened dialogue
// box with two lines of text.
constexpr Rect kFigure{220, 40, 200, 360};
void DrawFigureAt(Surface& figure, int x) {
  FillWithMaskColour(figure, 640, 480);
  for (int y = 0; y < kFigure.h; ++y)
    for (int i = 0; i < kFigure.w; i += 4)
      FillRect(figure, x + i, kFigure.y + y, 4, 1, (i * 7 + y) % 256, (y * 3) % 256, (i + 2 * y) % 256);
}
void SetUpDialogueScene() {
  LoadJpegToSurface("sora.jpg", SurfaceOf(SurfaceId::picture));
  DrawFigureAt(SurfaceOf(SurfaceId::figure), kFigure.x);
  LayerState& l = layerState;
  l = LayerState{};
  l.pictureShown = l.figureShown = 1;
  waitState.choiceActive = 0;
  dialogueBox.shown = 1;
  dialogueBox.translucent = 1;
  dialogueBox.blendLevel = 2;
  Surface& text = SurfaceOf(SurfaceId::dialogueText);
  FillWhite(text);
  FillRect(text, kTextMargin, kTextMargin, 500, 18, 0, 0, 0);
  FillRect(text, kTextMargin, kTextMargin + 20, 400, 18, 0, 0, 0);
  ComposeScreen();
}

void Run() {
  SetPlatform(std::make_unique<HandOverPlatform>());
  ConnectFloors();
  SetGameFolder(std::string(KB_SOURCE_DIR) + "/games/demo");
  StartDisplay();
  CreateSurfaces();
  PrepareSurfaces();

  Surface& picture = SurfaceOf(SurfaceId::picture);
  const double jpeg = MicrosecondsPer(20, [&] { LoadJpegToSurface("sora.jpg", picture); });
  const std::string bmp = Bmp24();
  RgbImage image;
  const double bmpDecode = MicrosecondsPer(20, [&] { DecodeBmp(bmp, image); });
  const double bmpDraw = MicrosecondsPer(20, [&] { DrawRgbImage(picture, 0, 0, image, 0, 0, 640, 480); });

  SetUpBusyScreen();
  // Bytes written by one composition onto back.
  const std::uint64_t before = PixelBytesWritten();
  ComposeBack();
  const std::uint64_t composeBytes = PixelBytesWritten() - before;

  // memcpy of the same bytes, screen by screen between two screen-sized
  // buffers as the composition moves them.
  const std::size_t screenBytes = surfaceSet.back.pixels.size();
  std::vector<std::uint8_t> from(screenBytes, 1), to(screenBytes, 2);
  auto copy = [&] {
    for (std::uint64_t done = 0; done < composeBytes;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(screenBytes, composeBytes - done));
      std::memcpy(to.data(), from.data(), n);
      done += n;
    }
  };
  // The machine is shared: the two are timed in turns, and the medians of
  // the times and of the ratios of each pair are reported.
  std::vector<double> composeTimes, copyTimes, ratios;
  for (int i = 0; i < 301; ++i) {
    const double c = MicrosecondsPer(1, [] { ComposeBack(); }, 1);
    const double m = MicrosecondsPer(1, copy, 1);
    composeTimes.push_back(c);
    copyTimes.push_back(m);
    ratios.push_back(c / m);
  }
  const double compose = Median(composeTimes), memcpyTime = Median(copyTimes), ratio = Median(ratios);
  const double present = MicrosecondsPer(50, [] { PresentScreen(); });
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  const double convert =
      MicrosecondsPer(50, [&] { SurfaceToRgb(surfaceSet.back, displayState.pixelFormat, rgb.data()); });

  std::printf("640x480 JPEG into a layer (decode and convert):  %8.1f us\n", jpeg);
  std::printf("640x480 BMP of 24 bits, decoded:                 %8.1f us\n", bmpDecode);
  std::printf("640x480 picture drawn into a 16-bit surface:     %8.1f us\n", bmpDraw);
  std::printf("busy screen composed onto back:                  %8.1f us (%.2f screens of bytes written)\n",
              compose, static_cast<double>(composeBytes) / static_cast<double>(screenBytes));
  std::printf("memcpy of the same bytes:                        %8.1f us\n", memcpyTime);
  std::printf("ratio composition / memcpy (median of pairs):    %8.2f\n", ratio);
  // The window takes the frame in the game's own format; the conversion to
  // R, G, B is left to what needs it (a screenshot, the headless trace).
  std::printf("present (hand-over of the frame):                %8.1f us\n", present);
  std::printf("R, G, B conversion of a screen (not presented):  %8.1f us\n", convert);

  // A waiting pass after one new line of text (the full width of the box)
  // and after the figure moved 8 pixels to the side (its old and new place
  // marked), with the hand-over of the frame.  Each frame differs from the
  // one before: the text surface and the figure layer are swapped with a
  // copy drawn the other way, at no cost.
  SetUpDialogueScene();
  const DialogueBox& box = dialogueBox;
  const Rect line{box.x + kTextMargin, box.y + kTextMargin + 40, box.w - 2 * kTextMargin, 18};
  Surface otherText = SurfaceOf(SurfaceId::dialogueText);
  for (int i = 0; i < 560; i += 12) FillRect(otherText, kTextMargin + i, kTextMargin + 40, 9, 18, 0, 0, 0);
  const Paired dialogue = TimeAgainstScreenCopy([&] {
    std::swap(SurfaceOf(SurfaceId::dialogueText).pixels, otherText.pixels);
    MarkScreenChanged(line);
    RefreshScreen();
  });
  const Rect moved{kFigure.x, kFigure.y, kFigure.w + 8, kFigure.h};
  Surface otherFigure = SurfaceOf(SurfaceId::figure);
  DrawFigureAt(otherFigure, kFigure.x + 8);
  const Paired figure = TimeAgainstScreenCopy([&] {
    std::swap(SurfaceOf(SurfaceId::figure).pixels, otherFigure.pixels);
    MarkScreenChanged(moved);
    RefreshScreen();
  });
  // A picture scrolling over a 1280x480 picture by 10 pixels a step: a
  // dialogue frame between two steps, and a step (the whole screen marked).
  std::swap(SurfaceOf(SurfaceId::figure).pixels, otherFigure.pixels);
  layerState.figureShown = 0;
  LayerScroll& scroll = ScrollOf(LayerId::picture);
  scroll.picture.Create(1280, 480, displayState.layout);
  for (int x = 0; x < 1280; x += 4) FillRect(scroll.picture, x, 0, 4, 480, x % 256, (x / 4) % 256, 100);
  scroll.width = 1280;
  scroll.height = 480;
  scroll.stepX = 10;
  scroll.stepY = 0;
  scroll.loop = 1;
  scroll.active = 1;
  MarkScreenChanged();
  RefreshScreen();
  const Paired scrollDialogue = TimeAgainstScreenCopy([&] {
    std::swap(SurfaceOf(SurfaceId::dialogueText).pixels, otherText.pixels);
    MarkScreenChanged(line);
    RefreshScreen();
  });
  const Paired scrollStep = TimeAgainstScreenCopy([] {
    AdvanceScrolls();
    RefreshScreen();
  });
  StopScroll(LayerId::picture);
  std::printf("memcpy of one screen:                            %8.1f us\n", dialogue.copy);
  std::printf("a dialogue frame (one new line of text) composed and presented: %8.1f us\n", dialogue.work);
  std::printf("  ratio to a full-screen memcpy:                 %8.2f\n", dialogue.ratio);
  std::printf("a figure moved by 8 pixels composed and presented:              %8.1f us\n", figure.work);
  std::printf("  ratio to a full-screen memcpy:                 %8.2f\n", figure.ratio);
  std::printf("a dialogue frame over a scrolling picture, between its steps:  %8.1f us\n",
              scrollDialogue.work);
  std::printf("  ratio to a full-screen memcpy:                 %8.2f\n", scrollDialogue.ratio);
  std::printf("a picture scrolled by one step of 10 pixels composed and presented: %5.1f us\n",
              scrollStep.work);
  std::printf("  ratio to a full-screen memcpy:                 %8.2f\n", scrollStep.ratio);
  ReleaseSurfaces();
  SetPlatform(nullptr);
}

}  // namespace
}  // namespace kb

int main() {
  kb::Run();
  return 0;
}
