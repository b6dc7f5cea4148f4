// Pictures by name: the loaders that draw into a surface and the ones that
// hold a bitmap, JPEG and BMP, plain and packed games, and broken files.
#include "display/picture_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/call_stack.h"
#include "core/packed_mode.h"
#include "display/surface_set.h"
#include "support/engine_fixture.h"
#include "support/picture_files.h"

using namespace kb;

namespace {

using kbtest::MakeBmp24;
using kbtest::MakeJpeg;
using kbtest::RgbTriple;

// The bytes are taken by value, so the caller's plain copy stays as it was for comparing with what
// the packed loader writes back.
std::string Scrambled(std::string bytes) {
  ScrambleBytes(bytes);
  return bytes;
}

// A w x h JPEG, its pixel (x, y) given as R, G, B.
std::string Jpeg(int w, int h, const std::function<RgbTriple(int, int)>& colour) {
  // MakeJpeg takes four values per pixel; with three components the fourth is unused and set to 0.
  return MakeJpeg(w, h, 3, [&](int x, int y) {
    RgbTriple c = colour(x, y);
    return std::array<int, 4>{c[0], c[1], c[2], 0};
  });
}

// The JPEG's first start-of-frame marker: height and width follow 3 bytes in.
std::size_t FrameHeader(const std::string& jpeg) {
  // The scan starts at 2 to skip the FF D8 start marker, and i + 1 < size keeps the marker byte
  // readable; C4 falls in the C0–CF range but defines a Huffman table, not a frame, so it is
  // skipped.
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (static_cast<unsigned char>(jpeg[i + 1]) & 0xF0) == 0xC0 &&
        static_cast<unsigned char>(jpeg[i + 1]) != 0xC4)
      return i;
  // No marker can sit at 0 once the scan starts at 2, so 0 means not found and the test asserts
  // against it.
  return 0;
}

class PictureLoaderTest : public kbtest::EngineTest {
 protected:
  Surface& picture() { return SurfaceOf(SurfaceId::picture); }

  // The pixel's colour within what the 16-bit format and JPEG may change.
  static bool Near(const Surface& s, int x, int y, RgbTriple want) {
    // A tolerance of 12 per channel covers the rounding of the 5-6-5 surface and JPEG's small
    // colour error.
    Rgb c = PixelToRgb(s, x, y);
    return std::abs(c.r - want[0]) <= 12 && std::abs(c.g - want[1]) <= 12 && std::abs(c.b - want[2]) <= 12;
  }
  static bool IsMaskColour(const Surface& s, int x, int y) {
    // The mask colour is read at call time and compared as a pixel value, so a test that changes
    // displayState.maskColour before a load checks against the new key.
    const MaskColour& m = displayState.maskColour;
    return s.GetPixel(x, y) == RgbToPixel(m.r, m.g, m.b);
  }
};

// 800 x 600 into 640 x 480: column 639 is still in the blue half, and row 479 is below row 300, so
// green.
TEST_F(PictureLoaderTest, JpegRowsGoStraightIntoTheSurfaceCutToIt) {
  // 800x600: red left, blue right, green below row 300.
  game->WriteBytes("big.jpg", Jpeg(800, 600, [](int x, int y) {
    return y >= 300 ? RgbTriple{0, 255, 0} : x < 400 ? RgbTriple{255, 0, 0} : RgbTriple{0, 0, 255};
  }));
  game->WriteBytes("small.jpg", Jpeg(320, 240, [](int, int) { return RgbTriple{255, 255, 0}; }));
  ASSERT_EQ(LoadJpegToSurface("big.jpg", picture()), JpegLoad::Drawn);
  EXPECT_TRUE(Near(picture(), 10, 10, {255, 0, 0}));
  EXPECT_TRUE(Near(picture(), 639, 10, {0, 0, 255}));
  EXPECT_TRUE(Near(picture(), 639, 479, {0, 255, 0}));

  // Set before the smaller load, so the area it leaves uncovered is filled with blue; (320, 0) and
  // (0, 240) are the first pixels outside the 320 x 240 picture.
  displayState.maskColour = {0, 0, 255};
  ASSERT_EQ(LoadJpegToSurface("small.jpg", picture()), JpegLoad::Drawn);
  EXPECT_TRUE(Near(picture(), 319, 239, {255, 255, 0}));
  EXPECT_TRUE(IsMaskColour(picture(), 320, 0));
  EXPECT_TRUE(IsMaskColour(picture(), 0, 240));
}

TEST_F(PictureLoaderTest, GreyJpegShowsGreyAndCmykDrawsNothing) {
  game->WriteBytes("grey.jpg", MakeJpeg(16, 16, 1, [](int, int) { return std::array<int, 4>{100, 0, 0, 0}; }));
  game->WriteBytes("cmyk.jpg", MakeJpeg(16, 16, 4, [](int, int) { return std::array<int, 4>{0, 255, 255, 0}; }));
  ASSERT_EQ(LoadJpegToSurface("grey.jpg", picture()), JpegLoad::Drawn);
  EXPECT_TRUE(Near(picture(), 5, 5, {100, 100, 100}));
  // Nothing is decoded from four components, yet the surface is still cleared to the mask colour.
  EXPECT_EQ(LoadJpegToSurface("cmyk.jpg", picture()), JpegLoad::NothingDrawn);
  EXPECT_TRUE(IsMaskColour(picture(), 5, 5));

  RgbImage image;
  EXPECT_TRUE(LoadPictureBitmap("cmyk.jpg", image));  // loaded, but there is nothing to paste
  EXPECT_TRUE(image.Empty());
  ASSERT_TRUE(LoadPictureBitmap("grey.jpg", image));
  EXPECT_EQ(image.width, 16);
  // Row 3, pixel 3 at three bytes per pixel starts at byte 9; byte 10 is its middle channel, 100
  // within 2.
  EXPECT_NEAR(image.Row(3)[3 * 3 + 1], 100, 2);
}

// The decoder's fatal errors are load failures of the caller, never the end
// of the program; damage it can mend is ignored.
TEST_F(PictureLoaderTest, BrokenJpegIsALoadFailure) {
  const std::string good = Jpeg(64, 48, [](int x, int) { return RgbTriple{x * 4, 0, 0}; });
  std::string huge = good;
  const std::size_t sof = FrameHeader(huge);
  ASSERT_NE(sof, 0u);
  // The offset skips the marker (2), the length (2) and the precision (1), then overwrites height
  // and width with 0xFDE8 each, which is 65000.
  huge.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");  // 65000 x 65000
  const struct {
    const char* what;
    std::string bytes;
    JpegLoad result;
  } cases[] = {
      {"only the signature", "\xFF\xD8\xFF", JpegLoad::Failed},
      {"signature and noise", "\xFF\xD8\xFF\xE0" + std::string(300, '\x5A'), JpegLoad::Failed},
      {"cut inside the header", good.substr(0, 120), JpegLoad::Failed},
      {"an absurd size", huge, JpegLoad::Failed},
      {"cut inside the picture data", good.substr(0, good.size() * 2 / 3), JpegLoad::Drawn},
      {"empty", "", JpegLoad::Failed},
  };
  for (const auto& c : cases) {
    game->WriteBytes("x.jpg", c.bytes);
    // Filling with (1, 2, 3) first makes a failure's clear to the mask colour visible.
    FillRect(picture(), 0, 0, 640, 480, 1, 2, 3);
    EXPECT_EQ(LoadJpegToSurface("x.jpg", picture()), c.result) << c.what;
    if (c.result == JpegLoad::Failed) {
      EXPECT_TRUE(IsMaskColour(picture(), 0, 0)) << c.what;
      RgbImage image;
      // The bitmap loader must fail on the same bytes and leave the image empty, not half filled.
      EXPECT_EQ(LoadJpegBitmap("x.jpg", image), JpegLoad::Failed) << c.what;
      EXPECT_TRUE(image.Empty()) << c.what;
    }
  }
  EXPECT_EQ(LoadJpegToSurface("missing.jpg", picture()), JpegLoad::Failed);
}

TEST_F(PictureLoaderTest, JpegOrBmpByContentInPlainGamesByExtensionInPacked) {
  const std::string jpeg = Jpeg(8, 8, [](int, int) { return RgbTriple{0, 0, 0}; });
  const std::string bmp = MakeBmp24(8, 8, [](int, int) { return RgbTriple{0, 0, 0}; });
  game->MakeFolder("pic");
  game->WriteBytes("pic/a.jpg", jpeg);
  game->WriteBytes("pic/b.bmp", bmp);
  // In a plain game IsJpegPicture goes by the contents, so this BMP with a .jpg name is reported
  // as not JPEG.
  game->WriteBytes("pic/c.jpg", bmp);  // named wrongly: the content decides
  // The picture folder ends in a backslash and is joined straight to the name, as the expected
  // paths show.
  mediaPaths.picture = "pic\\";
  EXPECT_TRUE(IsJpegPicture("a.jpg"));
  EXPECT_TRUE(IsJpegPicture("A.JPG"));
  EXPECT_FALSE(IsJpegPicture("b.bmp"));
  EXPECT_FALSE(IsJpegPicture("c.jpg"));
  EXPECT_FALSE(IsJpegPicture("missing"));
  EXPECT_FALSE(IsJpegPicture(""));

  // In packed mode names come without an extension; p is found as p.sj1 and q as q.sb1.
  EnterPackedMode();
  game->WriteBytes("pic/p.sj1", Scrambled(jpeg));
  game->WriteBytes("pic/q.sb1", bmp);
  EXPECT_TRUE(IsJpegPicture("p"));
  EXPECT_FALSE(IsJpegPicture("q"));
  EXPECT_EQ(JpegPicturePath("p"), "pic\\p.sj1");
  EXPECT_EQ(PicturePath("q"), "pic\\q.sb1");
}

TEST_F(PictureLoaderTest, PackedJpegIsUnscrambledIntoJpDeco) {
  EnterPackedMode();
  const std::string jpeg = Jpeg(32, 32, [](int, int) { return RgbTriple{0, 255, 0}; });
  game->WriteBytes("g.sj1", Scrambled(jpeg));
  game->WriteBytes("empty.sj1", "");
  ASSERT_EQ(LoadJpegToSurface("g", picture()), JpegLoad::Drawn);
  EXPECT_TRUE(Near(picture(), 31, 31, {0, 255, 0}));
  // The unscrambled bytes are left in jp_deco and match the original JPEG exactly.
  EXPECT_EQ(game->ReadBytes("jp_deco"), jpeg);

  // A file that cannot be unscrambled fails; the copy left by the picture
  // before is not shown in its place.
  EXPECT_EQ(LoadJpegToSurface("empty", picture()), JpegLoad::Failed);
  // Green here would mean the jp_deco left by g had been shown instead.
  EXPECT_TRUE(IsMaskColour(picture(), 0, 0));
  RgbImage image;
  EXPECT_FALSE(LoadPictureBitmap("empty", image));
  ASSERT_TRUE(LoadPictureBitmap("g", image));
  EXPECT_EQ(image.width, 32);
}

TEST_F(PictureLoaderTest, BmpCoversItsSizeAndLeavesTheMaskColour) {
  EnterPackedMode();
  const std::string bmp = MakeBmp24(320, 240, [](int x, int y) { return RgbTriple{x % 256, y, 200}; });
  game->WriteBytes("half.sb1", bmp);
  // With two extra bytes in front of the BMP, the picture must load exactly like the plain file.
  game->WriteBytes("marked.sb1", "XQ" + bmp);
  game->WriteBytes("bad.sb1", "BM broken");
  displayState.maskColour = {0, 255, 0};
  for (const char* name : {"half", "marked"}) {
    ASSERT_TRUE(LoadPicture(picture(), name, 640, 480)) << name;
    EXPECT_EQ(picture().GetPixel(100, 50), RgbToPixel(100, 50, 200)) << name;
    // Red wraps: 319 % 256 is 63.
    EXPECT_EQ(picture().GetPixel(319, 239), RgbToPixel(319 % 256, 239, 200)) << name;
    EXPECT_TRUE(IsMaskColour(picture(), 320, 0)) << name;
    EXPECT_TRUE(IsMaskColour(picture(), 0, 240)) << name;
  }
  // A smaller rectangle is all that is drawn (and filled).
  FillRect(picture(), 0, 0, 640, 480, 1, 2, 3);
  // The width and height given bound both the drawing and the mask fill; (10, 9) keeps the earlier
  // (1, 2, 3).
  ASSERT_TRUE(LoadPicture(picture(), "half", 10, 10));
  EXPECT_EQ(picture().GetPixel(9, 9), RgbToPixel(9, 9, 200));
  EXPECT_EQ(picture().GetPixel(10, 9), RgbToPixel(1, 2, 3));

  // A failed load still clears the whole given area to the mask colour, down to (639, 479).
  for (const char* name : {"bad", "missing"}) {
    FillRect(picture(), 0, 0, 640, 480, 1, 2, 3);
    EXPECT_FALSE(LoadPicture(picture(), name, 640, 480)) << name;
    EXPECT_TRUE(IsMaskColour(picture(), 639, 479)) << name;
  }
}

TEST_F(PictureLoaderTest, BitmapIsPastedAtAnOffset) {
  const std::string bmp = MakeBmp24(700, 100, [](int x, int y) { return RgbTriple{x % 256, y, 7}; });
  game->WriteBytes("wide.bmp", bmp);
  RgbImage image;
  ASSERT_TRUE(LoadPictureBitmap("wide.bmp", image));
  ASSERT_EQ(image.width, 700);
  Surface& work = SurfaceOf(SurfaceId::workB);
  PasteBitmap(work, image, -10, 20);
  EXPECT_TRUE(IsMaskColour(work, 0, 19));
  // At x = -10 the surface's column 0 shows bitmap column 10, and row 19 above the paste is the
  // fill.
  EXPECT_EQ(work.GetPixel(0, 20), RgbToPixel(10, 0, 7));
  // At most 640 x 480 pixels are taken from the bitmap's top-left corner.
  EXPECT_EQ(work.GetPixel(629, 119), RgbToPixel(639 % 256, 99, 7));
  // Surface column 629 holds bitmap column 639, the last of the 640 taken, so column 630 is fill
  // even though the bitmap is 700 wide; row 120 is past its 100 rows.
  EXPECT_TRUE(IsMaskColour(work, 630, 20));
  EXPECT_TRUE(IsMaskColour(work, 0, 120));
  PasteBitmap(work, image, 630, 470);
  // Placed at (630, 470), surface (639, 479) is bitmap pixel (9, 9).
  EXPECT_EQ(work.GetPixel(639, 479), RgbToPixel(9, 9, 7));
  PasteBitmap(work, image, 640, 0);  // entirely outside: only the fill
  EXPECT_TRUE(IsMaskColour(work, 639, 0));
  EXPECT_FALSE(LoadPictureBitmap("missing.bmp", image));
}

}  // namespace
