// The program's own files outside a game (settings, seen lines, the list of
// games): found only below a home or XDG folder that exists, and written
// whole, with the folders below that root made and never the root itself;
// pictures are written whole the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_file.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for a test and puts it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(HostFiles, APlaceIsFoundOnlyBelowAFolderThatExists) {
  kbtest::TempFolder home;
  const std::string gone = home.path() + "/gone";
  const struct {
    std::string xdg, home, root, base;
  } cases[] = {
      {home.path(), home.path(), home.path(), home.path()},      // the XDG folder itself
      {gone, home.path(), home.path(), home.path() + "/.config"},  // a missing XDG folder: HOME's
      {gone, gone, "", ""},                                       // neither exists: none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg + " " + c.home);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg), homeVar("HOME", c.home);
    const kb::HostPlace place = kb::FindHostPlace("XDG_CONFIG_HOME", ".config");
    EXPECT_EQ(place.root, c.root);
    EXPECT_EQ(place.base, c.base);
  }
  EXPECT_FALSE(fs::exists(gone));
}

TEST(HostFiles, WritesWholeBelowTheRootAndNeverMakesTheRoot) {
  kbtest::TempFolder home;
  const std::string file = home.path() + "/.config/kataribedori/settings.ini";
  ASSERT_TRUE(kb::WriteFileBelow(home.path(), file, "music_volume = 50\n"));
  ASSERT_TRUE(kb::WriteFileBelow(home.path(), file, "mute = on\n"));
  EXPECT_EQ(home.ReadBytes(".config/kataribedori/settings.ini"), "mute = on\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path() + "/.config/kataribedori"), fs::directory_iterator()),
            1);  // no private copy is left beside it

  const std::string gone = home.path() + "/gone";
  EXPECT_FALSE(kb::WriteFileBelow(gone, gone + "/kataribedori/settings.ini", "x"));
  EXPECT_FALSE(kb::WriteFileBelow("", file, "x"));
  EXPECT_FALSE(fs::exists(gone));
}

// A picture (a screenshot, a headless shot) is written as the settings
// are: whole under a private name, then renamed, so that a run killed
// meanwhile never leaves half a PNG, and a link of its name is replaced,
// never written through.
TEST(HostFiles, PicturesAreWrittenWholeAndNeverThroughALink) {
  kbtest::TempFolder folder;
  folder.WriteBytes("other.png", "keep");
  fs::create_symlink(folder.path() + "/other.png", folder.path() + "/shot.png");
  const std::vector<std::uint8_t> rgb(4 * 3 * 3, 200);
  ASSERT_TRUE(kb::WritePng(folder.path() + "/shot.png", rgb.data(), 4, 3));
  EXPECT_FALSE(fs::is_symlink(folder.path() + "/shot.png"));
  EXPECT_EQ(folder.ReadBytes("shot.png").substr(1, 3), "PNG");
  EXPECT_EQ(folder.ReadBytes("other.png"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
  EXPECT_FALSE(kb::WritePng(folder.path() + "/gone/shot.png", rgb.data(), 4, 3));
}

}  // namespace
