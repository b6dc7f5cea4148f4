// Translucent layers, overlaps and fades as the player sees them: frames of
// the real executable on successive effect ticks (41 ms apart at the
// default interval of 40 ms).
#include <gtest/gtest.h>

#include <string>

#include "display/surface.h"
#include "support/game_fixture.h"
#include "support/picture_files.h"

namespace {

using kbtest::Frame;
using kbtest::RgbTriple;
using kbtest::RunHeadless;
using kbtest::TempFolder;

constexpr RgbTriple kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kYellow{255, 255, 0};

// The colour the 5-6-5 display shows for these field values.
Frame::Pixel Fields(unsigned r, unsigned g, unsigned b) {
  kb::Surface s;
  s.Create(1, 1, kb::kLayout565);
  const kb::Rgb c = kb::PixelValueToRgb(kb::ReadPixelFormat(s), r << 11 | g << 5 | b);
  return {c.r, c.g, c.b};
}

std::string Plain(RgbTriple c) {
  return kbtest::MakeBmp24(640, 480, [c](int, int) { return c; });
}

struct Expect {
  const char* shot;
  int x, y;
  Frame::Pixel colour;
};

void ExpectShots(const kbtest::RunResult& run, std::initializer_list<Expect> expected) {
  EXPECT_TRUE(run.Events("error").empty()) << run.stderrText;
  for (const Expect& e : expected) {
    const Frame f = run.Shot(e.shot);
    ASSERT_EQ(f.width, 640) << e.shot;
    EXPECT_EQ(f.At(e.x, e.y), e.colour) << e.shot << " at (" << e.x << ", " << e.y << ")";
  }
}

// The figure over a red picture: a green square on the MaskColour.
TEST(Transitions, TranslucentFigure) {
  TempFolder game;
  game.WriteBytes("red.bmp", Plain(kRed));
  game.WriteBytes("fig.bmp", kbtest::MakeBmp24(640, 480, [](int x, int y) {
                    return x >= 100 && x < 300 && y >= 100 && y < 300 ? kGreen : kWhite;
                  }));
  kbtest::QuietGame(game,
            "＃絵\nred.bmp\n＃人物\nfig.bmp\n＃人物半透明\n50\n＃クリック待ち\n"
            "＃人物半透明\n100\n＃クリック待ち\n＃人物半透明\n1\n＃クリック待ち\n"
            "＃人物半透明\n0\n＃クリック待ち\n＃人物半透明オフ\n＃クリック待ち\n");
  std::string script;
  for (const char* shot : {"50", "100", "1", "0", "off"})
    script += std::string("wait\nshot ") + shot + ".png\nclick 1 1\n";
  const auto run = RunHeadless(game.path(), script);
  ExpectShots(run, {
                       // Half of each: 31 / 2 + 0 red, 0 + 63 / 2 green.
                       {"50.png", 200, 200, Fields(15, 31, 0)},
                       {"50.png", 10, 10, Fields(31, 0, 0)},  // the key-coloured part leaves the picture
                       {"100.png", 200, 200, Fields(0, 63, 0)},
                       {"1.png", 200, 200, Fields(31, 0, 0)},
                       {"0.png", 200, 200, Fields(31, 0, 0)},
                       {"off.png", 200, 200, Fields(0, 63, 0)},
                   });
}

TEST(Transitions, OverlapsStepByTick) {
  TempFolder game;
  game.WriteBytes("red.bmp", Plain(kRed));
  game.WriteBytes("blue.bmp", Plain(kBlue));
  // The first 100 columns yellow, the rest green.
  game.WriteBytes("strip.bmp",
                  kbtest::MakeBmp24(640, 480, [](int x, int) { return x < 100 ? kYellow : kGreen; }));
  kbtest::QuietGame(game,
            "＃絵\nred.bmp\n＃絵オーバーラップ\nblue.bmp\n＃クリック待ち\n"
            "＃人物オーバーラップ　位置\nstrip.bmp\n-100\n0\n＃クリック待ち\n"
            "＃全オーバーラップ\nそのまま\nそのまま\nそのまま\nそのまま\n＃絵\nred.bmp\n＃クリック待ち\n");
  const auto run = RunHeadless(game.path(),
                               "wait\nshot o0.png\nadvance 41\nshot o1.png\nadvance 41\nshot o2.png\n"
                               "advance 41\nshot o3.png\nadvance 41\nshot o4.png\n"
                               "click 1 1\nwait\nadvance 164\nshot pos.png\n"
                               "click 1 1\nwait\nadvance 123\nshot all3.png\nadvance 41\nshot all4.png\n");
  ExpectShots(run, {
                       {"o0.png", 320, 240, Fields(31, 0, 0)},   // 0/4
                       {"o1.png", 320, 240, Fields(22, 0, 7)},   // 1/4: avg(old, avg(old, new))
                       {"o2.png", 320, 240, Fields(15, 0, 15)},  // 2/4
                       {"o3.png", 320, 240, Fields(7, 0, 22)},   // 3/4
                       {"o4.png", 320, 240, Fields(0, 0, 31)},   // committed
                       // X = -100: the picture's column 100 at the left edge;
                       // the uncovered strip on the right is transparent.
                       {"pos.png", 0, 10, Fields(0, 63, 0)},
                       {"pos.png", 539, 10, Fields(0, 63, 0)},
                       {"pos.png", 540, 10, Fields(0, 0, 31)},
                       // Four "そのまま": four ticks of the same screen (the
                       // halvings drop each field's lowest bit), then the
                       // lines after it run.
                       {"all3.png", 600, 10, Fields(0, 0, 30)},
                       {"all4.png", 600, 10, Fields(31, 0, 0)},
                       {"all4.png", 10, 10, Fields(0, 63, 0)},
                   });
  // One new frame per tick, 41 ms apart.
  const auto presents = run.Events("present");
  std::vector<long long> times;
  for (const auto& p : presents)
    if (p.t > 0 && p.t <= 164) times.push_back(p.t);
  EXPECT_EQ(times, (std::vector<long long>{41, 82, 123, 164}));
}

// A fade to black in four ticks, the interpreter running on while the
// screen is black (the picture changes unseen), and back in four ticks.
TEST(Transitions, FadeOutAndIn) {
  TempFolder game;
  game.WriteBytes("red.bmp", Plain(kRed));
  game.WriteBytes("blue.bmp", Plain(kBlue));
  kbtest::QuietGame(
      game,
      "＃絵\nred.bmp\n＃フェードアウト\n＃絵\nblue.bmp\n＃クリック待ち\n＃フェードイン\n＃クリック待ち\n");
  std::string script = "wait\nshot out0.png\n";
  for (int i = 1; i <= 4; ++i) script += "advance 41\nshot out" + std::to_string(i) + ".png\n";
  script += "click 1 1\nwait\nshot in0.png\n";
  for (int i = 1; i <= 4; ++i) script += "advance 41\nshot in" + std::to_string(i) + ".png\n";
  const auto run = RunHeadless(game.path(), script);
  ExpectShots(run, {
                       {"out0.png", 5, 5, Fields(31, 0, 0)},
                       {"out1.png", 5, 5, Fields(24, 0, 0)},
                       {"out2.png", 5, 5, Fields(15, 0, 0)},
                       {"out3.png", 5, 5, Fields(7, 0, 0)},
                       {"out4.png", 5, 5, Fields(0, 0, 0)},
                       {"in0.png", 5, 5, Fields(0, 0, 0)},
                       {"in1.png", 5, 5, Fields(0, 0, 7)},
                       {"in2.png", 5, 5, Fields(0, 0, 15)},
                       {"in3.png", 5, 5, Fields(0, 0, 24)},
                       {"in4.png", 5, 5, Fields(0, 0, 31)},
                   });
}

}  // namespace
