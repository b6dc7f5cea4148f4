// How long the display's per-picture and per-frame work takes: a 640x480
// JPEG drawn into a layer, a 640x480 BMP decoded and drawn, and the
// composition of a busy screen (picture, translucent figure, foreground,
// topmost, dialogue box, choice window) against a memcpy of as many bytes
// as the composition writes, measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/wait_state.h"
#include "display/bmp_decoder.h"
#include "display/compose.h"
#include "display/layers.h"
#include "display/picture_loader.h"
#include "display/pixel_rows.h"
#include "display/surface_set.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "shell/startup.h"
#include "text/message_window.h"

namespace kb {
namespace {

using Clock = std::chrono::steady_clock;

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

void Run() {
  SetPlatform(std::make_unique<HeadlessPlatform>(0, 16));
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
  std::printf("present (copy to primary, R, G, B conversion):   %8.1f us, of which the conversion %.1f us\n",
              present, convert);
  ReleaseSurfaces();
  SetPlatform(nullptr);
}

}  // namespace
}  // namespace kb

int main() {
  kb::Run();
  return 0;
}
