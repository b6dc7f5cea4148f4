// What presenting a frame costs in a real window (under a virtual X
// server, Xvfb, with SDL's software renderer as a window uses): the frame
// in the surfaces' own 16-bit format, whole and as one changed line of
// text, against the R, G, B path (every pixel converted first, then a
// texture of R, G, B bytes), measured in the same run.
// A program that prints figures, not a test: the machine is shared.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/surface_set.h"
#include "platform/platform.h"

namespace kb {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Microseconds per call over a block of calls; the first call of a block
// (a texture made for another format) is not timed.
double BlockMicroseconds(int calls, const std::function<void()>& work) {
  work();
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Run() {
  if (std::system("command -v Xvfb >/dev/null") != 0) {
    std::printf("Xvfb is missing: no window figures (scripts/deps.sh installs it)\n");
    return 0;
  }
  char templ[] = "/tmp/kbpresent-XXXXXX";
  const char* made = mkdtemp(templ);
  if (!made) return 1;
  const std::string dir = made;
  std::system(("Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >" + dir + "/display 2>/dev/null & echo $! >" +
               dir + "/xpid")
                  .c_str());
  std::string display;
  for (int i = 0; i < 100 && display.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string d = ReadText(dir + "/display");
    if (!d.empty() && d.back() == '\n') display = ":" + d.substr(0, d.size() - 1);
  }
  auto stopX = [&] {
    std::system(("kill " + ReadText(dir + "/xpid") + " 2>/dev/null; rm -rf " + dir).c_str());
  };
  if (display.empty()) {
    std::printf("Xvfb did not start: no window figures\n");
    stopX();
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  SetPlatform(CreateSdlPlatform(16));
  if (!GetPlatform().OpenDisplay(true, "present")) {
    std::printf("no window could be opened: no window figures\n");
    SetPlatform(nullptr);
    stopX();
    return 0;
  }
  displayState.layout = kLayout565;
  StartDisplay();
  // A picture in every pixel: a gradient of all three channels.
  Surface& back = surfaceSet.back;
  for (int y = 0; y < back.height; ++y)
    for (int x = 0; x < back.width; ++x) back.SetPixel(x, y, RgbToPixel(x * 255 / 639, y * 255 / 479, (x + y) & 255));

  Platform& platform = GetPlatform();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  // The R, G, B path: back copied to primary, converted, shown.
  auto rgbPath = [&] {
    CopyAll(surfaceSet.primary, back, false);
    SurfaceToRgb(surfaceSet.primary, displayState.pixelFormat, rgb.data());
    platform.Present(rgb.data());
  };
  // The frame in its own format, whole; and one line of text changed.
  auto wholeFrame = [] { PresentScreen(); };
  const ScreenRect line[] = {{20, 380, 600, 24}};
  auto oneLine = [&] {
    const Surface& p = surfaceSet.primary;
    platform.Present(ScreenFrame{p.pixels.data(), p.pitch, FramePixels::Rgb565}, line);
  };
  auto convertOnly = [&] { SurfaceToRgb(surfaceSet.primary, displayState.pixelFormat, rgb.data()); };

  // Blocks of each in turn, so that a busy moment of the machine falls on
  // all of them; the medians of the blocks are reported.
  std::vector<double> rgbTimes, wholeTimes, lineTimes, convertTimes, wholeRatios, lineRatios;
  for (int round = 0; round < 21; ++round) {
    const double r = BlockMicroseconds(40, rgbPath);
    const double w = BlockMicroseconds(40, wholeFrame);
    const double l = BlockMicroseconds(40, oneLine);
    convertTimes.push_back(BlockMicroseconds(40, convertOnly));
    rgbTimes.push_back(r);
    wholeTimes.push_back(w);
    lineTimes.push_back(l);
    wholeRatios.push_back(w / r);
    lineRatios.push_back(l / r);
  }
  std::printf("present in a window, R, G, B path (convert, then show):  %8.1f us, of which the conversion %.1f us\n",
              Median(rgbTimes), Median(convertTimes));
  std::printf("present in a window, 16-bit frame, whole screen:        %8.1f us (%.2f of the R, G, B path)\n",
              Median(wholeTimes), Median(wholeRatios));
  std::printf("present in a window, 16-bit frame, one line changed:    %8.1f us (%.2f of the R, G, B path)\n",
              Median(lineTimes), Median(lineRatios));
  ReleaseSurfaces();
  SetPlatform(nullptr);
  stopX();
  return 0;
}

}  // namespace
}  // namespace kb

int main() { return kb::Run(); }
