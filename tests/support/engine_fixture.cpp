/*
 * Gives each engine test a headless platform, freshly reset engine state, its own temporary game
 * folder and prepared display surfaces. RunLines loads scenario text, clears the wait state and
 * the last error, then steps until the scenario waits. ExpectReport then checks the halt and the
 * reported message and detail.
 */
#include "support/engine_fixture.h"

#include <string>

#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/surface_set.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "shell/frame_step.h"
#include "shell/startup.h"

namespace kbtest {

void EngineTest::SetUp() {
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  kb::ResetAllState();
  game = std::make_unique<TempFolder>("kbgame");
  kb::SetGameFolder(game->path());
  kb::StartDisplay();
  kb::CreateSurfaces();
  kb::PrepareSurfaces();
}

void EngineTest::TearDown() {
  // State is reset before the platform is removed, and the game folder is deleted last.
  kb::ResetAllState();
  kb::SetPlatform(nullptr);
  game.reset();
}

void EngineTest::LoadScenarioText(std::string_view utf8) {
  kb::LoadScenarioBytes(Sjis(utf8), "test.txt");
  // Execution restarts at the scenario's first line.
  kb::programCounter = 0;
}

void EngineTest::RunUntilWaiting(int limit) {
  for (int i = 0; i < limit && kb::waitState.LineCanRun(); ++i) kb::FrameStep();
}

void EngineTest::RunLines(std::string_view utf8) {
  LoadScenarioText(std::string(utf8) + "＃クリック待ち\n");
  // Cleared so that ExpectReport sees only what this run halted on and reported.
  kb::waitState = kb::WaitState{};
  kb::errorReporter.lastMessage.clear();
  kb::errorReporter.lastDetail.clear();
  RunUntilWaiting();
}

void EngineTest::ExpectReport(std::string_view message, std::string_view detail) {
  EXPECT_EQ(kb::waitState.halted, 1);
  constexpr std::string_view kEllipsis = "…";
  // A trailing ellipsis, as in "Bad…", compares only the converted prefix "Bad".
  if (message.ends_with(kEllipsis)) {
    const std::string prefix = Sjis(message.substr(0, message.size() - kEllipsis.size()));
    EXPECT_TRUE(kb::errorReporter.lastMessage.starts_with(prefix)) << kb::errorReporter.lastMessage;
  } else {
    EXPECT_EQ(kb::errorReporter.lastMessage, Sjis(message));
  }
  EXPECT_EQ(kb::errorReporter.lastDetail, Sjis(detail));
}

}  // namespace kbtest
