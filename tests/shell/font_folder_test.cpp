// The game's font folder "merofont": which files become fonts of the run,
// the start-up messages about the others, and the fonts' removal at the
// end.  Each case is a headless run of the real executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/game_fixture.h"

using kbtest::RunHeadless;
using kbtest::TempFolder;

namespace {

// A bitmap font of one glyph whose family is `family`.  The font folder
// goes by the file name's ending; the text renderer opens any font format.
std::string BitmapFont(const std::string& family) {
  // BitmapFont returns BDF text, not TrueType, whatever the ending the caller gives it: one 8-wide
  // glyph for 'A' (ENCODING 65) drawn as a 4-row box. The family appears twice, in the FONT name
  // and in FAMILY_NAME.
  return "STARTFONT 2.1\nFONT -kb-" + family +
         "-Medium-R-Normal--16-160-75-75-C-80-ISO10646-1\nSIZE 16 75 75\nFONTBOUNDINGBOX 8 16 0 -2\n"
         "STARTPROPERTIES 5\nFAMILY_NAME \"" +
         family +
         "\"\nFONT_ASCENT 14\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
         "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 4 0 0\nBITMAP\n"
         "FF\n81\n81\nFF\nENDCHAR\nENDFONT\n";
}

// The result is "KbFolder" plus two digits, e.g. 7 gives "KbFolder07". substr(8) drops those 8
// letters, so WriteFonts names that font f07.ttf. The 16-byte buffer holds the 10 characters and
// the terminator.
std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "KbFolder%02d", i);
  return name;
}

// Font files f01.ttf … fNN.ttf of the families KbFolder01 … KbFolderNN.
void WriteFonts(const TempFolder& game, int count) {
  // The bound is inclusive: a count of 22 writes f01.ttf to f22.ttf, with f01.ttf holding family
  // KbFolder01.
  for (int i = 1; i <= count; ++i)
    game.WriteBytes("merofont/f" + Numbered(i).substr(8) + ".ttf", BitmapFont(Numbered(i)));
}

// The two subfolder texts differ in their wording as well as in the folder name, and each box is
// compared exactly, so neither text can be built from the other.
const std::string kSubfolderFirst =
    "●フォントフォルダでのミス\n\n「merofont」内にはフォルダを作らないで下さい\n「0sub」";
const std::string kSubfolderLater =
    "●フォントフォルダでのミス\n\n「merofont」内にはフォルダを作らないでください\n「zsub」";
// Even a file named just ".ttf" gets this box, as the bare-ending case expects.
std::string NotAFont(const std::string& name) {
  return "●フォントファイルでのミス\n\n「" + name + "」は\nフォントファイルではありません";
}
// The 21-font case ends with every font added and no box. The 22-font case ends with this box and
// no font added at all.
const std::string kTooMany =
    "●フォントフォルダでのミス\n\nフォントファイルが２０を超えました\n安全のためフォントの登録を中止します";

TEST(FontFolder, WhichFilesBecomeFontsAndWhatIsSaid) {
  // make prepares the game folder. boxes holds the expected font-related message boxes, in order.
  // added holds the expected file names, in the order they are added.
  const struct {
    const char* name;
    void (*make)(const TempFolder&);
    std::vector<std::string> boxes;
    std::vector<std::string> added;
  } cases[] = {
      {"no folder", [](const TempFolder&) {}, {}, {}},
      {"a file named merofont",
       [](const TempFolder& g) { g.WriteBytes("merofont", BitmapFont("KbFolder01")); },
       {},
       {}},
      {"capital and .fon endings",
       [](const TempFolder& g) {
         g.WriteBytes("merofont/A.TTF", BitmapFont("KbFolder01"));
         g.WriteBytes("merofont/b.fon", BitmapFont("KbFolder02"));
         g.WriteBytes("merofont/c.Ttc", BitmapFont("KbFolder03"));
       },
       {},
       {"A.TTF", "b.fon", "c.Ttc"}},
      {"a text file, a bare ending, a text file named as a font",
       [](const TempFolder& g) {
         // The expected boxes follow a set order: the two not-a-font boxes come first, then the
         // failed add of note.ttf, which has a font ending but is text.
         g.WriteBytes("merofont/.ttf", BitmapFont("KbFolder02"));
         g.WriteBytes("merofont/a.ttf", BitmapFont("KbFolder01"));
         g.WriteBytes("merofont/note.ttf", "not a font");
         g.WriteBytes("merofont/readme.txt", "text");
       },
       {NotAFont(".ttf"), NotAFont("readme.txt"), "note.ttf のフォント組み込みに失敗しました"},
       {"a.ttf"}},
      {"subfolders first and later",
       [](const TempFolder& g) {
         // merofont is made before its subfolders. Both subfolder boxes are expected, and a.ttf is
         // still added after them.
         g.MakeFolder("merofont");
         g.MakeFolder("merofont/0sub");
         g.MakeFolder("merofont/zsub");
         g.WriteBytes("merofont/a.ttf", BitmapFont("KbFolder01"));
       },
       {kSubfolderFirst, kSubfolderLater},
       {"a.ttf"}},
      {"21 fonts", [](const TempFolder& g) { WriteFonts(g, 21); }, {}, {}},
      {"22 fonts", [](const TempFolder& g) { WriteFonts(g, 22); }, {kTooMany}, {}},
  };
  // Each case gets a fresh folder with the same mero.ini and start.txt, so only merofont differs
  // between the cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder game;
    game.WriteText("mero.ini", "＃ウインドウ\n＃注意オフ\n");
    game.WriteText("start.txt", "＃フォント\nKbFolder01\n＃クリック待ち\n");
    c.make(game);
    auto run = RunHeadless(game.path(), "wait\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    std::vector<std::string> boxes;
    // Only boxes whose text contains フォント are kept, so other start-up boxes cannot upset the
    // comparison.
    for (const auto& e : run.Events("messagebox"))
      if (e.Text("text").find("フォント") != std::string::npos) boxes.push_back(e.Text("text"));
    EXPECT_EQ(boxes, c.boxes);

    std::vector<std::string> added, removed;
    // A font event whose op is "add" goes into added. Any other op counts as a removal.
    for (const auto& e : run.Events("font"))
      (e.Text("op") == "add" ? added : removed).push_back(e.Text("file"));
    std::vector<std::string> expected = c.added;
    // The expected list of the 21-font case is built here, as f01.ttf to f21.ttf in order, because
    // the table leaves it empty.
    if (std::string(c.name) == "21 fonts")
      for (int i = 1; i <= 21; ++i) expected.push_back("f" + Numbered(i).substr(8) + ".ttf");
    EXPECT_EQ(added, expected);
    // The removals must match the additions in the same order, not just as a set.
    EXPECT_EQ(removed, expected) << "every font added is removed at the end";

    // The scenario names the first font's family: found only when it was
    // added.
    const auto errors = run.Events("error");
    // For example, "a file named merofont" adds nothing, so exactly one error must name
    // KbFolder01.
    if (expected.empty()) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].Text("message"), "フォント指定が間違っています");
      EXPECT_EQ(errors[0].Text("detail"), "KbFolder01");
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
}

}  // namespace
