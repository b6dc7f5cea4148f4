// The decoder's vector path gives the same samples as its portable path, bit for bit: the two
// run the filterbanks on the same random input side by side, over several frames so that the
// memories they carry from frame to frame take part.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "media/mpeg/float4.h"
#include "media/mpeg/mpeg_decoder.h"
#include "media/mpeg/synthesis.h"

namespace kb::mpeg::test {
namespace {

class ArithmeticPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveVectorPath) GTEST_SKIP() << "this build has only the portable path";
    InitDecoderTables();
  }
  std::mt19937 random_{7};
};

// Slot counts of Layer I and of Layers II/III, and one that leaves slots over from the groups of
// four; all subbands and cut-off bandwidths.  The amplitude reaches past the 16-bit range, so
// clipping is compared too.
TEST_F(ArithmeticPathsTest, SynthesisMatches) {
  struct Case {
    uint32_t slots;
    uint32_t subbandLimit;
  };
  constexpr Case kCases[] = {{36, 32}, {12, 32}, {7, 32}, {36, 27}, {12, 8}};
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (const Case& c : kCases) {
    SynthesisRing portableRing;
    SynthesisRing vectorRing;
    ClearSynthesis(portableRing);
    ClearSynthesis(vectorRing);
    bool clipped = false;
    for (int frame = 0; frame < 6; ++frame) {
      // Louder frame after frame: the last ones clip.
      const float amplitude = 2000.0f * static_cast<float>(1 << (2 * frame / 3));
      float samples[kMaxSlots][kSubbands];
      for (uint32_t slot = 0; slot < c.slots; ++slot) {
        for (int sb = 0; sb < kSubbands; ++sb) samples[slot][sb] = amplitude * value(random_);
      }
      std::vector<int16_t> portable(32 * c.slots);
      std::vector<int16_t> vector(32 * c.slots);
      Synthesize(portableRing, samples, c.slots, c.subbandLimit, portable.data(),
                 ArithmeticPath::kPortable);
      Synthesize(vectorRing, samples, c.slots, c.subbandLimit, vector.data(),
                 ArithmeticPath::kVector);
      ASSERT_EQ(portable, vector) << c.slots << " slots, limit " << c.subbandLimit << ", frame "
                                  << frame;
      clipped = clipped || std::ranges::any_of(portable, [](int16_t s) { return s == 32767; });
    }
    EXPECT_TRUE(clipped) << "the input never reached the clipping";
  }
}

}  // namespace
}  // namespace kb::mpeg::test
