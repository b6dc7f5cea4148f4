// The decoder's vector path gives the same values as its portable path, bit for bit: the two
// run each filterbank on the same random input side by side, over several frames so that the
// memories they carry from frame to frame take part.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "media/mpeg/float4.h"
#include "media/mpeg/hybrid_filterbank.h"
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

// Every block type, mixed blocks, the partly and wholly silent granules, and a cut-off
// bandwidth, each granule after granules of other block types.
TEST_F(ArithmeticPathsTest, HybridFilterbankMatches) {
  struct Block {
    uint32_t windowSwitching;
    uint32_t blockType;
    uint32_t mixedBlock;
  };
  constexpr Block kBlocks[] = {{0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 2, 1}, {1, 1, 1}};
  struct Lines {
    uint32_t nonzero;
    uint32_t subbandLimit;
  };
  constexpr Lines kLines[] = {{576, 32}, {200, 32}, {7, 32}, {0, 32}, {576, 27}, {350, 8}};
  std::uniform_real_distribution<float> value(-3000.0f, 3000.0f);
  alignas(32) float portableOverlap[kLinesPerSubband][kSubbands] = {};
  alignas(32) float vectorOverlap[kLinesPerSubband][kSubbands] = {};
  for (int round = 0; round < 3; ++round) {
    for (const Block& b : kBlocks) {
      for (const Lines& l : kLines) {
        GranuleInfo granule{};
        granule.windowSwitching = b.windowSwitching;
        granule.blockType = b.blockType;
        granule.mixedBlock = b.mixedBlock;
        alignas(32) float portableLines[kLinesPerGranule] = {};
        for (uint32_t i = 0; i < l.nonzero; ++i) portableLines[i] = value(random_);
        alignas(32) float vectorLines[kLinesPerGranule];
        std::copy(std::begin(portableLines), std::end(portableLines), vectorLines);
        alignas(32) float portableOut[kLinesPerSubband][kSubbands];
        alignas(32) float vectorOut[kLinesPerSubband][kSubbands];
        HybridFilterbank(portableLines, granule, l.nonzero, portableOverlap, portableOut,
                         l.subbandLimit, ArithmeticPath::kPortable);
        HybridFilterbank(vectorLines, granule, l.nonzero, vectorOverlap, vectorOut, l.subbandLimit,
                         ArithmeticPath::kVector);
        const std::string where = "block type " + std::to_string(b.blockType) + " mixed " +
                                  std::to_string(b.mixedBlock) + ", " +
                                  std::to_string(l.nonzero) + " lines, limit " +
                                  std::to_string(l.subbandLimit);
        for (int i = 0; i < kLinesPerSubband; ++i) {
          for (int sb = 0; sb < kSubbands; ++sb) {
            ASSERT_EQ(portableOut[i][sb], vectorOut[i][sb]) << where << ", slot " << i << ", subband " << sb;
            ASSERT_EQ(portableOverlap[i][sb], vectorOverlap[i][sb])
                << where << ", overlap " << i << ", subband " << sb;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kb::mpeg::test
