// Self-voicing: each page is spoken once it is complete and each answer of
// a choice when it is highlighted, in the text's language; the text
// reaches a real speech-dispatcher, started by the test with its espeak-ng
// module, whose log shows what it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/x_server.h"

namespace {

using kbtest::TraceEvent;

const char* const kGame = "＃セリフ\n今日は晴れ。\n\n＃セリフ\nHello there\n\n＃選択\nはい\nいいえ\n\n＃1\n＃＃＃＃\n";

std::vector<std::string> Spoken(const kbtest::RunResult& run) {
  std::vector<std::string> out;
  for (const TraceEvent& e : run.Events("speech"))
    out.push_back(e.Text("op") + (e.Text("op") == "say" ? " " + e.Text("lang") + " " + e.Text("text") : ""));
  return out;
}

using kbtest::ReadFile;

// A private speech-dispatcher with its espeak-ng module: its own
// configuration, socket and log in a folder of the test, reached through
// SPEECHD_ADDRESS while it lives (so no test reaches or starts the user's).
class PrivateSpeechService {
 public:
  PrivateSpeechService() : work_("kbspeechd") {
    const std::string socket = work_.path() + "/sock";
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);
    if (!kbtest::HaveTool("speech-dispatcher")) return;
    work_.MakeFolder("config");
    work_.MakeFolder("config/modules");
    work_.MakeFolder("log");
    if (std::system(("cp /etc/speech-dispatcher/modules/espeak-ng.conf " + work_.path() + "/config/modules/").c_str()) !=
        0)
      return;
    work_.WriteBytes("config/speechd.conf",
                     "LogLevel 5\nAudioOutputMethod \"libao\"\n"
                     "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n");
    if (std::system(("speech-dispatcher -d -C " + work_.path() + "/config -S " + socket + " -L " + work_.path() +
                     "/log -l 5 -t 20 -P " + work_.path() + "/pid >/dev/null 2>&1")
                        .c_str()) != 0)
      return;
    for (int i = 0; i < 100 && !work_.Exists("sock"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running_ = work_.Exists("sock");
  }
  ~PrivateSpeechService() {
    unsetenv("SPEECHD_ADDRESS");
    if (!work_.Exists("pid")) return;
    // Ended and waited for, so that its socket goes with the folder.
    const std::string pid = ReadFile(work_.path() + "/pid");
    std::system(("kill " + pid + " 2>/dev/null").c_str());
    for (int i = 0; i < 100 && std::system(("kill -0 " + pid + " 2>/dev/null").c_str()) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bool running() const { return running_; }
  // The service's log, once it holds `text` (or after 5 s).
  std::string LogWith(const std::string& text) const {
    std::string log;
    for (int i = 0; i < 100 && log.find(text) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      log = ReadFile(work_.path() + "/log/speech-dispatcher.log");
    }
    return log;
  }

 private:
  kbtest::TempFolder work_;
  bool running_ = false;
};

TEST(SelfVoicing, PagesAndHighlightedAnswersAreSpokenInTheirLanguage) {
  PrivateSpeechService service;
  kbtest::TempFolder files("kbspeech");
  files.WriteBytes("settings.ini", "");
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, kGame);
  // Off: nothing is spoken.  V turns it on: the page on the screen is
  // spoken at once; then each page and each answer the keys highlight.
  const auto run = kbtest::RunHeadless(game.path(), "wait\nkey V\nclick 1 1\nwait\nclick 1 1\nwait\nkey DOWN\nwait\nkey DOWN\nwait\n",
                                       {"--settings", files.path() + "/settings.ini"});
  EXPECT_EQ(Spoken(run), (std::vector<std::string>{"on", "say ja 今日は晴れ。", "say en Hello there",
                                                   "say ja はい", "say ja いいえ"}));
  EXPECT_NE(files.ReadBytes("settings.ini").find("speech = on"), std::string::npos);
}

TEST(SelfVoicing, TheTextReachesSpeechDispatcher) {
  if (!kbtest::HaveTool("speech-dispatcher")) GTEST_SKIP() << "speech-dispatcher is missing (scripts/deps.sh)";
  PrivateSpeechService service;
  ASSERT_TRUE(service.running());
  kbtest::TempFolder files("kbspeech");
  files.WriteBytes("settings.ini", "speech = on\n");
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, kGame);
  const auto run = kbtest::RunHeadless(game.path(), "wait\n", {"--settings", files.path() + "/settings.ini"});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Spoken(run), (std::vector<std::string>{"say ja 今日は晴れ。"}));
  // The service's log holds the text and the language it was given.
  const std::string log = service.LogWith("今日は晴れ。");
  EXPECT_NE(log.find("今日は晴れ。"), std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("SET SELF LANGUAGE ja"), std::string::npos);
}

}  // namespace
