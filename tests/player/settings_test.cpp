// The player's settings file: what is read, what counts as broken, and
// what is written back.
#include <gtest/gtest.h>

#include <string>

#include "player/settings.h"

namespace {

using kb::ParseSettings;
using kb::PlayerSettings;
using kb::SettingsFile;

// One bad file and the exact warning it must produce.
struct BrokenCase {
  std::string text;
  const char* warning;
};

// This text covers CRLF endings, a blank line, '#' and ';' comments, no spaces or extra spaces
// around '=', and the unknown key font_size. Each must be accepted without a warning.
TEST(Settings, ReadsEveryKeyAndIgnoresCommentsBlanksAndUnknownKeys) {
  std::string warning;
  const SettingsFile f = ParseSettings(
      "# mine\r\n\nmusic_volume = 50\r\nsound_volume=0\nmovie_volume =  100 \nmute = on\n; old\nskip = all\n"
      "auto = on\nauto_delay_ms = 2000\nauto_ms_per_char = 0\nscaling = smooth\nspeech = on\nfont_size = 12\n",
      warning);
  EXPECT_FALSE(f.broken);
  EXPECT_EQ(warning, "");
  // movie_volume = 100 is left out of `want`, because 100 is its default (see the written-out
  // defaults below).
  PlayerSettings want;
  want.musicVolume = 50;
  want.soundVolume = 0;
  want.mute = true;
  want.skip = kb::SkipMode::All;
  want.autoAdvance = true;
  want.autoDelayMs = 2000;
  want.autoMsPerChar = 0;
  want.scaling = kb::Scaling::Smooth;
  want.speech = true;
  EXPECT_EQ(f.values, want);
  // An empty file and no file are the defaults.
  EXPECT_EQ(ParseSettings("", warning).values, PlayerSettings{});
}

TEST(Settings, ABrokenFileIsReadAsTheDefaultsWithOneWarningNamingTheLine) {
  const BrokenCase cases[] = {
      {"music_volume = 50\nvolume\n", "line 2: not a \"key = value\" line"},
      {"music_volume = 101\n", "line 1: music_volume takes a number from 0 to 100"},
      {"music_volume = -1\n", "line 1: music_volume takes a number from 0 to 100"},
      {"sound_volume = 5x\n", "line 1: sound_volume takes a number from 0 to 100"},
      {"auto_delay_ms = 99999999999\n", "line 1: auto_delay_ms takes a number from 0 to 60000"},
      {"mute = maybe\n", "line 1: mute takes on or off"},
      {"skip = some\nmute = bad\n", "line 1: skip takes read or all"},
      {"scaling = blurry\n", "line 1: scaling takes sharp or smooth"},
      {"= 3\n", "line 1: not a \"key = value\" line"},
      {std::string("mute = on\nspeech\0= on\n", 22), "line 2: a NUL byte"},
  };
  for (const BrokenCase& c : cases) {
    std::string warning;
    const SettingsFile f = ParseSettings(c.text, warning);
    EXPECT_TRUE(f.broken) << c.text;
    EXPECT_EQ(f.values, PlayerSettings{}) << c.text;
    EXPECT_EQ(warning, c.warning) << c.text;
  }
}

TEST(Settings, WritingKeepsUnknownLinesAndChangesOnlyTheValues) {
  std::string warning;
  // A value is rewritten in place at its key's first line, and the duplicate "music_volume = 10"
  // line is dropped. "mute=off" is respaced. Keys missing from the file are appended after it, in
  // a fixed order, at their current values.
  const SettingsFile f =
      ParseSettings("# my settings\nmusic_volume = 80\nfuture_key = x y\n\nmusic_volume = 10\nmute=off\n", warning);
  PlayerSettings changed = f.values;
  changed.musicVolume = 30;
  changed.speech = true;
  EXPECT_EQ(kb::FormatSettings(f, changed),
            "# my settings\nmusic_volume = 30\nfuture_key = x y\n\nmute = off\n"
            "sound_volume = 100\nmovie_volume = 100\nskip = read\nauto = off\nauto_delay_ms = 1500\n"
            "auto_ms_per_char = 60\nscaling = sharp\nspeech = on\n");
  // What is written reads back as the same values.
  const SettingsFile again = ParseSettings(kb::FormatSettings(f, changed), warning);
  EXPECT_FALSE(again.broken);
  EXPECT_EQ(again.values, changed);
  // A broken file's lines are not written back.
  const SettingsFile broken = ParseSettings("junk\nfuture_key = 1\n", warning);
  EXPECT_EQ(kb::FormatSettings(broken, PlayerSettings{}).find("junk"), std::string::npos);
}

}  // namespace
