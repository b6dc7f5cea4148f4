// The tutorial game plays through from start to end, through its save and
// its load, plain and packed, without an error page; the checker finds
// nothing in it; and the tutorials show its own scenarios and frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace {

std::string TutorialScript() {
  std::ifstream in(std::string(KB_SOURCE_DIR) + "/games/tutorial.play");
  std::stringstream script;
  script << in.rdbuf();
  return script.str();
}

// A copy of the tutorial game: it saves into its folder.
std::unique_ptr<kbtest::TempFolder> TutorialCopy() {
  auto game = std::make_unique<kbtest::TempFolder>();
  std::filesystem::copy(std::string(KB_SOURCE_DIR) + "/games/tutorial", game->path(),
                        std::filesystem::copy_options::recursive);
  return game;
}

using kbtest::ReadFile;

// The contents of the blocks fenced with "```scenario" in a Markdown text.
std::vector<std::string> ScenarioBlocks(const std::string& markdown) {
  std::vector<std::string> blocks;
  const std::string open = "```scenario\n";
  for (std::size_t at = markdown.find(open); at != std::string::npos; at = markdown.find(open, at)) {
    at += open.size();
    const std::size_t end = markdown.find("\n```", at - 1);
    if (end == std::string::npos) break;
    blocks.push_back(markdown.substr(at, end + 1 - at));
    at = end + 4;
  }
  return blocks;
}

// What the checker prints for a game folder, and its exit code.
std::pair<int, std::string> Lint(const std::string& folder) {
  std::string out;
  FILE* p = popen((std::string(KB_LINT_EXECUTABLE) + " '" + folder + "' 2>&1").c_str(), "r");
  if (p == nullptr) return {-1, "cannot run the checker"};
  char buffer[512];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The sound events of one kind and operation.
int Sounds(const kbtest::RunResult& run, const std::string& by, const std::string& op) {
  int n = 0;
  for (const auto& e : run.Events("sound")) n += e.Text("by") == by && e.Text("op") == op;
  return n;
}

// What every run of the tutorial shows: no error page, its end by "＃終了",
// one save, three sounds (the save, the load and the sea), the music in its
// second round, and after the load the same screen as before the choice
// the first time (the energy back at 3), not the mountains it was loaded from.
void ExpectWholePlay(const kbtest::RunResult& run) {
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  for (const auto& e : run.Events("error")) ADD_FAILURE() << e.Text("message") << " / " << e.Text("detail");
  ASSERT_EQ(run.Events("exit").size(), 1u);
  int saves = 0;
  for (const auto& e : run.Events("file")) saves += e.Text("op") == "write" && e.Text("name") == "tutorial.sav";
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Sounds(run, "wave", "play"), 3);
  EXPECT_GE(Sounds(run, "mp3", "loop"), 2) << "the music starts its second round";
  const auto before = run.Shot("05-choice.png");
  const auto mountain = run.Shot("07-mountain.png");
  const auto loaded = run.Shot("08-loaded.png");
  ASSERT_EQ(before.rgb.size(), 640u * 480u * 3u);
  EXPECT_TRUE(loaded.rgb == before.rgb) << "the load went back to the choice with the energy it had";
  EXPECT_FALSE(loaded.rgb == mountain.rgb);
}

}  // namespace

TEST(TutorialGame, PlaysThroughItsSaveAndLoadWithoutAnErrorPage) {
  const auto game = TutorialCopy();
  const auto run = kbtest::RunHeadless(game->path(), TutorialScript());
  ExpectWholePlay(run);
  EXPECT_TRUE(game->Exists("tutorial.sav"));
  // The tutorial's pictures are still what the game shows
  // (scripts/make_tutorial_pictures.sh makes them anew).
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KB_SOURCE_DIR) + "/docs/tutorial")) {
    if (entry.path().extension() != ".png") continue;
    ++pictures;
    kbtest::Frame committed;
    ASSERT_TRUE(kbtest::ReadPng(entry.path().string(), committed)) << entry.path();
    EXPECT_TRUE(committed.rgb == run.Shot(entry.path().filename().string()).rgb)
        << entry.path() << " differs from the game's frame: run scripts/make_tutorial_pictures.sh";
  }
  EXPECT_GT(pictures, 0);
}

// The checker finds nothing to report in the tutorial game, plain or packed,
// and the packed form the tutorial ends with plays the same way.
TEST(TutorialGame, IsCleanForTheCheckerAndPlaysThroughWhenPacked) {
  const kbtest::TempFolder packed;
  const std::string target = packed.path() + "/game";
  const std::string command = std::string(KB_PACK_EXECUTABLE) + " '" + KB_SOURCE_DIR + "/games/tutorial' '" +
                              target + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(target + "/start.st1"));
  for (const std::string& folder : {std::string(KB_SOURCE_DIR) + "/games/tutorial", target}) {
    const auto [exitCode, out] = Lint(folder);
    EXPECT_EQ(exitCode, 0) << folder << "\n" << out;
    EXPECT_EQ(out, "") << folder;
  }
  EXPECT_TRUE(std::filesystem::exists(target + "/menu.txt.st1"));
  const auto run = kbtest::RunHeadless(target, TutorialScript());
  ExpectWholePlay(run);
  EXPECT_TRUE(std::filesystem::exists(target + "/tutorial.sav"));
}

// Each tutorial shows the game's own menu.txt and its finished start.txt
// whole, so the book and the game cannot part.
TEST(TutorialGame, TheTutorialsShowTheGamesOwnScenarios) {
  const std::string game = std::string(KB_SOURCE_DIR) + "/games/tutorial/";
  for (const char* doc : {"/docs/tutorial.md", "/docs/tutorial.ja.md"}) {
    SCOPED_TRACE(doc);
    const auto blocks = ScenarioBlocks(ReadFile(std::string(KB_SOURCE_DIR) + doc));
    ASSERT_GE(blocks.size(), 2u);
    for (const char* file : {"start.txt", "menu.txt"}) {
      bool shown = false;
      for (const auto& block : blocks) shown = shown || kbtest::Sjis(block) == ReadFile(game + file);
      EXPECT_TRUE(shown) << file << " is not shown whole";
    }
  }
}
