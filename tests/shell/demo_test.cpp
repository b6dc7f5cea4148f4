// The demo game plays through from start to end without an error page.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace {

std::string DemoScript() {
  std::ifstream in(std::string(KB_SOURCE_DIR) + "/games/demo.play");
  std::stringstream script;
  script << in.rdbuf();
  return script.str();
}

// A copy of the demo: it saves a game into its folder.
std::unique_ptr<kbtest::TempFolder> DemoCopy() {
  auto game = std::make_unique<kbtest::TempFolder>();
  std::filesystem::copy(std::string(KB_SOURCE_DIR) + "/games/demo", game->path(),
                        std::filesystem::copy_options::recursive);
  return game;
}

}  // namespace

TEST(DemoGame, PlaysThroughWithoutAnErrorPage) {
  const auto game = DemoCopy();
  auto run = kbtest::RunHeadless(game->path(), DemoScript());
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& e : run.Events("error")) ADD_FAILURE() << e.Text("message") << " / " << e.Text("detail");
  EXPECT_FALSE(run.Events("present").empty());
  EXPECT_EQ(run.Events("movie").size(), 2u);
  ASSERT_EQ(run.Events("exit").size(), 1u);
  EXPECT_TRUE(game->Exists("demo.sav"));
}

// Composing only the waiting passes that something marked shows the same
// frames at the same moments as composing every pass (which also checks
// each unmarked pass).
TEST(DemoGame, ShowsTheSameFramesWhetherOrNotEveryPassComposes) {
  // In the suite's compose-check pass both runs would compose every pass.
  if (std::getenv("KB_COMPOSE_CHECK")) GTEST_SKIP() << "both runs would compose every pass";
  auto marked = kbtest::RunHeadless(DemoCopy()->path(), DemoScript());
  auto every = kbtest::RunHeadless(DemoCopy()->path(), DemoScript(), {"--compose-check"});
  EXPECT_EQ(every.exitCode, 0) << every.stderrText;
  auto frames = [](const kbtest::RunResult& run) {
    std::vector<std::pair<long long, long long>> out;
    for (const auto& e : run.Events("present")) out.emplace_back(e.t, e.Number("crc32"));
    return out;
  };
  EXPECT_GT(frames(marked).size(), 5u);
  EXPECT_EQ(frames(marked), frames(every));
}
