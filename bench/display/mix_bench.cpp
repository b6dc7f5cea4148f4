// How long the full-screen pixel mixes take: the translucent layer's blend
// and the overlap's crossfade step, each against a plain per-pixel version
// of the same arithmetic through the surface's checked pixel accessors,
// timed in the same run.  A ratio below 1 means the row-wise code is faster.
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "display/pixel_mix.h"
#include "display/surface.h"

namespace kb {
namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per call: one untimed call warms caches and allocations, then the mean of a single
// timed block of `rounds` calls.
double MicrosecondsPer(int rounds, const std::function<void()>& work) {
  work();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

// Every byte comes from a Mersenne twister seeded with `seed`, so each seed gives the same pixels
// on every run.
Surface Random(const PixelLayout& layout, unsigned seed) {
  Surface s;
  s.Create(640, 480, layout);
  std::mt19937 rng(seed);
  for (auto& b : s.pixels) b = static_cast<std::uint8_t>(rng());
  return s;
}

// Halves both pixels and adds them. Shifting right lets each channel's low bit fall into the top
// of the channel below; for 24 bits, h = 0x7F7F7F clears each byte's top bit, giving
// floor(a/2)+floor(b/2) per channel.
std::uint32_t Avg(std::uint32_t a, std::uint32_t b, std::uint32_t h) {
  return ((a >> 1) & h) + ((b >> 1) & h);
}

// Puts k/32 of src over dest, skipping source pixels equal to key.
void ReferenceBlend(Surface& dest, const Surface& src, int k, std::uint32_t key) {
  const std::uint32_t h = dest.bytesPerPixel == 3 ? 0x7F7F7Fu : HalvingMask(dest.layout);
  for (int y = 0; y < dest.height; ++y)
    for (int x = 0; x < dest.width; ++x) {
      const std::uint32_t s = src.GetPixel(x, y), d = dest.GetPixel(x, y);
      if (s == key) continue;
      std::uint32_t v = 0;
      if (dest.bytesPerPixel == 3) {
        // Exact weighting per byte. For example, k=13, s=200, d=40 gives (2600+760)/32 = 105.
        for (int shift = 0; shift < 24; shift += 8)
          v |= ((static_cast<std::uint32_t>(k) * ((s >> shift) & 0xFF) +
                 static_cast<std::uint32_t>(32 - k) * ((d >> shift) & 0xFF)) /
                32)
               << shift;
      } else {
        // Reads k's bits as a chain of halvings, starting at its lowest set bit j. For k=13
        // (01101): avg(d,s), then d, s, s, d, so the source weight goes 1/2, 1/4, 5/8, 13/16,
        // 13/32. For k=16, only the first halving runs, giving 1/2.
        int j = 0;
        while (!(k & (1 << j))) ++j;
        v = Avg(d, s, h);
        for (int i = j + 1; i <= 4; ++i) v = Avg(v, (k >> i) & 1 ? s : d, h);
      }
      dest.SetPixel(x, y, v);
    }
}

// Each pixel becomes avg(a, avg(a, fresh)), about three quarters old and one quarter fresh.
void ReferenceCrossfade(Surface& dest, const Surface& old, const Surface& fresh) {
  const std::uint32_t h = dest.bytesPerPixel == 3 ? 0x7F7F7Fu : HalvingMask(dest.layout);
  for (int y = 0; y < dest.height; ++y)
    for (int x = 0; x < dest.width; ++x) {
      const std::uint32_t a = old.GetPixel(x, y);
      dest.SetPixel(x, y, Avg(a, Avg(a, fresh.GetPixel(x, y), h), h));
    }
}

void Run() {
  const struct {
    const char* name;
    PixelLayout layout;
  } layouts[] = {{"16-bit", kLayout565}, {"24-bit", kLayout888}};
  for (const auto& l : layouts) {
    const Surface src = Random(l.layout, 1), old = Random(l.layout, 2);
    Surface dest = Random(l.layout, 3);
    // In 16 bits, k=16 is a single halving, while k=13 adds four more.
    for (int k : {16, 13}) {
      const double ours = MicrosecondsPer(40, [&] { BlendPixels(dest, src, k, 0xFFFF); });
      const double plain = MicrosecondsPer(40, [&] { ReferenceBlend(dest, src, k, 0xFFFF); });
      std::printf("blend %s k=%-2d   ours %8.1f us   per-pixel %8.1f us   ratio %.2f\n", l.name, k, ours,
                  plain, ours / plain);
    }
    const double ours = MicrosecondsPer(40, [&] { CrossfadePixels(dest, old, src, 1); });
    const double plain = MicrosecondsPer(40, [&] { ReferenceCrossfade(dest, old, src); });
    std::printf("crossfade %s   ours %8.1f us   per-pixel %8.1f us   ratio %.2f\n", l.name, ours, plain,
                ours / plain);
  }
}

}  // namespace
}  // namespace kb

int main() {
  kb::Run();
  return 0;
}
