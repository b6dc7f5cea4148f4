#include "shell/shutdown.h"

#include <string>

#include "base/format.h"
#include "base/sjis.h"
#include "core/game_path.h"
#include "display/surface_set.h"
#include "media/movie.h"
#include "media/sound.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/text_renderer.h"
#include "platform/trace.h"
#include "script/choices.h"
#include "shell/font_folder.h"
#include "shell/shell_state.h"
#include "text/text_style.h"
#include "text/variable_display.h"
#include "typing/typing_game.h"

namespace kb {

ShellState shellState;

namespace {

// Files named "av_deco0" … "av_deco899" are the sweeper's to delete.
constexpr int kLastSweptNumber = 899;

void DeleteIfFile(std::string_view name) {
  if (ProbePath(name) == 2 && DeleteGameFile(name))
    Trace("file", {TraceField::Utf8("op", "delete"), TraceField::Text("name", name)});
}

// A second run of our own program with "/sweep" and our process number,
// right-aligned in ten characters.  It needs the folder of the temporary
// files too (the game folder, or this run's own folder when the game folder
// is read-only), as the program need not live in it; it starts there.  A failure is ignored: the
// sweeper then does not run.
void StartSweeper() {
  const std::string pid = Format("%10d", {static_cast<std::int64_t>(CurrentProcessId())});
  const std::string folder = SweptFolder();
  const bool started = StartSelf({"/sweep", pid, folder}, folder);
  Trace("sweeper", {TraceField("started", started ? 1 : 0)});
}

void DeleteHeldFonts() {
  if (textStyle.font != kNoFont) {
    DeleteFont(textStyle.font);
    textStyle.font = kNoFont;
  }
  if (choiceWindow.font != kNoFont) {
    DeleteFont(choiceWindow.font);
    choiceWindow.font = kNoFont;
  }
  DeleteVariableDisplayFont();
  DeleteTypingFont();
  // The scroll pictures and the overlap pictures are deleted here too, by
  // their owners.
}

}  // namespace

void EndGame() {
  // Esc, the close box, "＃終了", the loader's forced end and a signal may
  // meet; the game ends once.
  if (shellState.gameEnded) return;
  shellState.gameEnded = 1;
  // 1-4. Sounds and music stop, the devices and the internal MP3 player
  //    close, the MIDI and MP3 copies are deleted; a playing movie stops
  //    with its sound.  Then the JPEG copy.
  ReleaseMovie();
  EndSound();
  DeleteIfFile("jp_deco");
  // 5. The typing game's sound images.
  FreeTypingSounds();
  // 6. The sweeper.
  StartSweeper();
  // 7. Fonts and pictures held outside the surfaces.
  DeleteHeldFonts();
  // 8. The surfaces.
  ReleaseDisplay();
  // The author's loop watches the game's folder no more.
  StopWatching();
  // 9. The window.  Its destruction posts the quit message with value 0:
  //    the main loop ends and releases the display again, finding nothing.
  GetPlatform().CloseDisplay();
  shellState.windowOpen = 0;
  shellState.quitPosted = 1;
  shellState.quitValue = 0;
}

void ReleaseDisplay() {
  // Surfaces 24 down to 0, then back and primary, each only while it
  // exists; then the fonts of the game's font folder, once registered.
  ReleaseSurfaces();
  if (fontFolder.registered) RemoveGameFonts();
}

int RunSweeper(int processId) {
  // The game may still be closing its files: delete nothing before it has
  // ended.  A number that names no process is not waited for.
  WaitForProcessEnd(processId);
  for (int i = 0; i <= kLastSweptNumber; ++i) {
    const std::string name = "av_deco" + std::to_string(i);
    if (ProbePath(name) == 2) DeleteGameFile(name);
  }
  return 0;
}

void HandleEndCommand() { EndGame(); }

}  // namespace kb
