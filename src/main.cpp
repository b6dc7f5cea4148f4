// The game executable: reads the command line, chooses the platform and
// runs the program.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/trace.h"
#include "player/player.h"
#include "shell/game_opener.h"
#include "shell/headless_driver.h"
#include "shell/main_loop.h"
#include "shell/run_options.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace {

// Whether a game has started: before, there is nothing of a game to end.
bool gameStarted = false;

// Paths given on the command line are taken from where the program was
// started, before it moves into the game folder.
void MakeAbsolute(std::string& path, const std::string& base) {
  if (!path.empty() && path[0] != '/') path = base + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  kb::RunOptions options;
  std::string error;
  if (!kb::ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "kataribedori: %s\n\n%s", error.c_str(), kb::UsageText());
    return kb::kScriptErrorExitCode;
  }
  if (options.help) {
    std::fputs(kb::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kataribedori %s\n", KB_VERSION);
    return 0;
  }
  const std::string startFolder = kb::HostCurrentFolder();
  MakeAbsolute(options.scriptPath, startFolder);
  MakeAbsolute(options.tracePath, startFolder);
  MakeAbsolute(options.shotsDir, startFolder);
  MakeAbsolute(options.audioPath, startFolder);
  MakeAbsolute(options.gameFolder, startFolder);
  MakeAbsolute(options.settingsPath, startFolder);
  options.gameFolder = kb::GameFolderFromCommandLine(options.gameFolder);

  if (options.headless || options.sweep) {
    kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(options.startTick, options.desktopDepth));
  } else {
    kb::SetPlatform(kb::CreateSdlPlatform(options.desktopDepth));
    // Without its display the game still ends as it always does: sounds
    // stop, the temporary files go, the sweeper starts.
    kb::SetDisplayLostHandler([] {
      // The window that opens games has no game to end yet (the game
      // folder is still the current one, whose files are not the game's).
      if (gameStarted) kb::EndGame();
      kb::Trace("exit", {kb::TraceField("code", kb::kDisplayLostExitCode)});
      kb::RemoveRunFolder();
      kb::CloseTrace();
    });
  }
  kb::SetProgramPath(kb::ExecutablePath());
  // A game folder that cannot be written (made so in tests even for root).
  if (options.readOnlyGame) kb::SetFolderWritableProbe([](const std::string&) { return false; });
  // A game ends on SIGTERM or SIGINT through its own end, which removes its
  // temporary files.  The sweeper keeps the default: it holds nothing to
  // clean up before it has waited for the game.
  if (!options.sweep) kb::InstallTerminationHandler();
  if (!options.tracePath.empty() && !kb::OpenTrace(options.tracePath)) {
    std::fprintf(stderr, "kataribedori: cannot write the trace %s\n", options.tracePath.c_str());
    return kb::kScriptErrorExitCode;
  }
  if (!options.audioPath.empty() &&
      !static_cast<kb::HeadlessPlatform&>(kb::GetPlatform()).RecordAudio(options.audioPath)) {
    std::fprintf(stderr, "kataribedori: cannot write the sound file %s\n", options.audioPath.c_str());
    return kb::kScriptErrorExitCode;
  }
  if (options.headless && !kb::PrepareHeadlessScript(options)) return kb::kScriptErrorExitCode;
  // Without a game: the window that opens games.  The games played go
  // into its list when they play in a window or were chosen in it.
  bool remember = !options.headless && !options.sweep;
  if (kb::WantsGameOpener(options)) {
    if (!kb::RunGameOpener(options, options.gameFolder)) {
      kb::Trace("exit", {kb::TraceField("code", 0)});
      kb::RemoveRunFolder();
      kb::CloseTrace();
      kb::SetPlatform(nullptr);
      return 0;
    }
    remember = true;
  }
  kb::SetRememberPlayedGames(remember);

  if (!options.sweep) kb::StartPlayer(options);
  gameStarted = true;
  int code = kb::RunProgram(options);
  if (!options.sweep) kb::EndPlayer();
  kb::Trace("exit", {kb::TraceField("code", code)});
  kb::RemoveRunFolder();
  kb::CloseTrace();
  // The watch's thread wakes the platform: it ends before the platform.
  kb::StopWatching();
  kb::SetPlatform(nullptr);
  return code;
}
