#pragma once
// In-process tests of engine pieces: a headless platform, a fresh state,
// the surfaces, and a game folder of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/game_fixture.h"

namespace kbtest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads scenario text (UTF-8, converted to CP932) into the store.
  void LoadScenarioText(std::string_view utf8);
  // Runs frame steps while a line can run (at most `limit`).
  void RunUntilWaiting(int limit = 100000);
  // Runs the scenario text (UTF-8) from its first line until it waits or
  // reports; a click wait at its end keeps the scenario from restarting.
  void RunLines(std::string_view utf8);
  // The last run stopped on the error page with this message (UTF-8; one
  // ending in "…" is a prefix) and detail.
  static void ExpectReport(std::string_view message, std::string_view detail);

  std::unique_ptr<TempFolder> game;
};

}  // namespace kbtest
