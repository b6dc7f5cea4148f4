// The demo game plays through from start to end without an error page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/game_fixture.h"

TEST(DemoGame, PlaysThroughWithoutAnErrorPage) {
  std::ifstream in(std::string(KB_SOURCE_DIR) + "/games/demo.play");
  std::stringstream script;
  script << in.rdbuf();
  // A copy: the demo saves a game into its folder.
  kbtest::TempFolder game;
  std::filesystem::copy(std::string(KB_SOURCE_DIR) + "/games/demo", game.path(),
                        std::filesystem::copy_options::recursive);
  auto run = kbtest::RunHeadless(game.path(), script.str());
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& e : run.Events("error")) ADD_FAILURE() << e.Text("message") << " / " << e.Text("detail");
  EXPECT_FALSE(run.Events("present").empty());
  ASSERT_EQ(run.Events("exit").size(), 1u);
  EXPECT_TRUE(game.Exists("demo.sav"));
}
