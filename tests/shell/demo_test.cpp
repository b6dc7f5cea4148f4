// The demo game plays through from start to end without an error page.
#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace

TEST(DemoGame, PlaysThroughWithoutAnErrorPage) {
  auto run = kbtest::RunHeadless(std::string(KB_SOURCE_DIR) + "/games/demo", DemoScript());
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& e : run.Events("error")) ADD_FAILURE() << e.Text("message") << " / " << e.Text("detail");
  EXPECT_FALSE(run.Events("present").empty());
  EXPECT_EQ(run.Events("movie").size(), 2u);
  ASSERT_EQ(run.Events("exit").size(), 1u);
}

// Composing only the waiting passes that something marked shows the same
// frames at the same moments as composing every pass (which also checks
// each unmarked pass).
TEST(DemoGame, ShowsTheSameFramesWhetherOrNotEveryPassComposes) {
  const std::string demo = std::string(KB_SOURCE_DIR) + "/games/demo";
  auto marked = kbtest::RunHeadless(demo, DemoScript());
  auto every = kbtest::RunHeadless(demo, DemoScript(), {"--compose-check"});
  EXPECT_EQ(every.exitCode, 0) << every.stderrText;
  auto frames = [](const kbtest::RunResult& run) {
    std::vector<std::pair<long long, long long>> out;
    for (const auto& e : run.Events("present")) out.emplace_back(e.t, e.Number("crc32"));
    return out;
  };
  EXPECT_GT(frames(marked).size(), 5u);
  EXPECT_EQ(frames(marked), frames(every));
}
