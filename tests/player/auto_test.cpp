// Auto-advance end to end: a page's click wait ends by itself once the
// page has stood for the delay and the time for each of its characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using kbtest::TraceEvent;

struct AutoRun {
  kbtest::RunResult run;
  std::string settingsAfter;
};

AutoRun Play(const std::string& scenario, const std::string& settings, const std::string& script) {
  kbtest::TempFolder files("kbauto");
  files.WriteBytes("settings.ini", settings);
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, scenario);
  AutoRun out;
  out.run = kbtest::RunHeadless(game.path(), script, {"--settings", files.path() + "/settings.ini"});
  out.settingsAfter = files.ReadBytes("settings.ini");
  return out;
}

std::vector<long long> AdvanceTimes(const kbtest::RunResult& run) {
  std::vector<long long> out;
  for (const TraceEvent& e : run.Events("auto"))
    if (e.Text("op") == "advance") out.push_back(e.t);
  return out;
}

TEST(AutoAdvance, APageEndsAfterTheDelayAndItsCharactersButNeverAChoice) {
  const auto played = Play(
      "＃セリフ\n一二三\n\n＃セリフ\nあ\nい\n\n＃選択\nはい\nいいえ\n\n＃1\n＃＃＃＃\n＃クリック待ち\n",
      "auto = on\nauto_delay_ms = 1000\nauto_ms_per_char = 100\n", "wait\nadvance 5000\n");
  EXPECT_EQ(played.run.exitCode, 0) << played.run.stderrText;
  // Three characters: 1300 ms; then two: 1200 ms more.  The choice waits.
  EXPECT_EQ(AdvanceTimes(played.run), (std::vector<long long>{1300, 2500}));
  // Nothing changed: the settings file stays as it was.
  EXPECT_EQ(played.settingsAfter, "auto = on\nauto_delay_ms = 1000\nauto_ms_per_char = 100\n");
}

TEST(AutoAdvance, TheKeyTurnsItOnAndTheHistoryHoldsItsTime) {
  const auto played = Play("＃セリフ\n一\n\n＃セリフ\n二\n\n＃クリック待ち\n", "auto_delay_ms = 500\nauto_ms_per_char = 0\n",
                           "wait\nadvance 1000\nkey A\nadvance 200\nwheel up\nadvance 1000\nwheel down\n"
                           "advance 400\nkey A\nadvance 2000\n");
  // On at 1000, due at 1500; the history held it for 1000 ms.
  EXPECT_EQ(AdvanceTimes(played.run), (std::vector<long long>{2500}));
  std::vector<std::string> ops;
  for (const TraceEvent& e : played.run.Events("auto")) ops.push_back(e.Text("op"));
  EXPECT_EQ(ops, (std::vector<std::string>{"on", "advance", "off"}));
  // The player's choice is kept: auto-advance is off again at the end.
  EXPECT_NE(played.settingsAfter.find("auto = off\n"), std::string::npos);
  EXPECT_NE(played.settingsAfter.find("auto_delay_ms = 500\n"), std::string::npos);
}

}  // namespace
