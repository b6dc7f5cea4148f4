#include "player/player.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "display/compose.h"
#include "media/movie.h"
#include "platform/mixer.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "player/history.h"
#include "shell/player_hooks.h"
#include "text/message_window.h"
#include "text/text_output.h"
#include "text/text_style.h"

namespace kb {
namespace {

struct SettingsState {
  std::string path;     // empty: nothing is read or written
  SettingsFile file;    // as read
  PlayerSettings values;
  bool changed = false;
};

SettingsState settingsState;

std::uint16_t Level(int percent, bool mute) {
  if (mute) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(percent) * kFullVolume / kMaxVolume);
}

void ApplyVolumes(const PlayerSettings& s) {
  SetKindVolume(VoiceKind::Music, Level(s.musicVolume, s.mute));
  SetKindVolume(VoiceKind::Sound, Level(s.soundVolume, s.mute));
  SetKindVolume(VoiceKind::Movie, Level(s.movieVolume, s.mute));
  SetKindVolume(VoiceKind::Other, Level(kMaxVolume, s.mute));
}

void ReadSettingsFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  const auto size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in || !fs::is_regular_file(path, ec) || size > kMaxSettingsFileBytes) {
    std::fprintf(stderr, "kataribedori: the settings file %s cannot be read; the defaults are used\n",
                 path.c_str());
    settingsState.file.broken = true;
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string warning;
  settingsState.file = ParseSettings(text.str(), warning);
  if (settingsState.file.broken)
    std::fprintf(stderr, "kataribedori: the settings file %s is broken (%s); the defaults are used\n",
                 path.c_str(), warning.c_str());
}

// Written under a new name and renamed over the old file, so the file is
// always whole.  A broken file the player had is kept beside it, as
// settings.ini.broken, not lost.
void WriteSettingsFile() {
  namespace fs = std::filesystem;
  const std::string& path = settingsState.path;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (settingsState.file.broken && fs::exists(path, ec)) {
    fs::rename(path, path + ".broken", ec);
    if (!ec) std::fprintf(stderr, "kataribedori: the broken settings file is kept as %s.broken\n", path.c_str());
  }
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << FormatSettings(settingsState.file, settingsState.values);
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      std::fprintf(stderr, "kataribedori: cannot write the settings file %s\n", path.c_str());
      return;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    std::fprintf(stderr, "kataribedori: cannot write the settings file %s\n", path.c_str());
  }
}

// --- the player's state ------------------------------------------------------

struct PlayerState {
  TextHistory history;
  bool historyOpen = false;
  std::size_t historyBack = 0;  // the page shown, counted back from the newest
};

PlayerState player;

bool HoldsGame() { return player.historyOpen; }

// The game's clock: still while the game is held, else at its own pace.
void UpdateClock() {
  Platform& platform = GetPlatform();
  const int rate = HoldsGame() ? 0 : 1;
  if (platform.ClockRate() != rate) platform.SetClockRate(rate);
}

class PlayerOverlay final : public ScreenOverlay {
 public:
  bool Visible() const override { return player.historyOpen; }
  void Draw(std::uint8_t* rgb) override {
    if (player.historyOpen) DrawHistoryPage(rgb, player.history, player.historyBack);
  }
};

PlayerOverlay overlay;

// --- the text history ----------------------------------------------------------

void TraceHistory(const char* op) {
  if (player.history.Empty()) {
    Trace("history", {TraceField::Utf8("op", op)});
    return;
  }
  const HistoryPage& page = player.history.Back(player.historyBack);
  const std::string text = page.Text();
  Trace("history", {TraceField::Utf8("op", op),
                    TraceField("page", static_cast<std::int64_t>(player.history.Size() - player.historyBack)),
                    TraceField("pages", static_cast<std::int64_t>(player.history.Size())),
                    TraceField::Text("text", text)});
}

void OpenHistory() {
  if (player.history.Empty()) return;
  player.historyOpen = true;
  player.historyBack = 0;
  UpdateClock();
  TraceHistory("open");
  GetPlatform().PresentOverlayChange();
}

void CloseHistory() {
  player.historyOpen = false;
  UpdateClock();
  Trace("history", {TraceField::Utf8("op", "close")});
  GetPlatform().PresentOverlayChange();
}

void ScrollHistory(int towardOlder) {
  if (towardOlder > 0) {
    if (player.historyBack + 1 >= player.history.Size()) return;
    ++player.historyBack;
  } else {
    // Past the newest page the history closes.
    if (player.historyBack == 0) {
      CloseHistory();
      return;
    }
    --player.historyBack;
  }
  TraceHistory("scroll");
  GetPlatform().PresentOverlayChange();
}

// While the history is open it takes every event except those of the
// window itself.
bool HistoryEvent(const InputEvent& e) {
  switch (e.type) {
    case EventType::CloseRequest:
    case EventType::TypingSoundDone:
    case EventType::Exposed:
    case EventType::PointerLeft: return false;
    case EventType::Wheel: ScrollHistory(e.y); return true;
    case EventType::LeftButtonDown:
    case EventType::RightButtonDown: CloseHistory(); return true;
    case EventType::KeyDown:
      if (e.key == vk::kPageUp || e.key == vk::kUp)
        ScrollHistory(1);
      else if (e.key == vk::kPageDown || e.key == vk::kDown)
        ScrollHistory(-1);
      else if (e.key == vk::kEscape)
        CloseHistory();
      return true;
    default: return true;
  }
}

void LogNewPage(bool screenText) {
  HistoryPage frame;
  frame.screenText = screenText;
  if (!screenText) {
    frame.originX = dialogueBox.x;
    frame.originY = dialogueBox.y;
    frame.width = dialogueBox.w;
    frame.height = dialogueBox.h;
  }
  player.history.NewPage(frame);
}

void LogText(int x, int y, std::string_view cp932) {
  HistoryRun run;
  run.x = x;
  run.y = y;
  run.text = std::string(cp932);
  run.face = std::string(textStyle.face.view());
  run.size = textStyle.size;
  run.r = textStyle.colour.r;
  run.g = textStyle.colour.g;
  run.b = textStyle.colour.b;
  player.history.AddRun(run);
}

// --- events ----------------------------------------------------------------------

bool TakeEvent(const InputEvent& e) {
  if (player.historyOpen) return HistoryEvent(e);
  // The wheel and Page Up / Page Down are never the game's.
  if (e.type == EventType::Wheel) {
    if (e.y > 0 && !MoviePlaying()) OpenHistory();
    return true;
  }
  if (e.type != EventType::KeyDown) return false;
  if (e.key == vk::kPageUp) {
    if (!MoviePlaying()) OpenHistory();
    return true;
  }
  return e.key == vk::kPageDown;
}

}  // namespace

void StartPlayer(const RunOptions& options) {
  settingsState = SettingsState{};
  if (!options.settingsPath.empty())
    settingsState.path = options.settingsPath;
  else if (!options.headless)
    settingsState.path = DefaultSettingsPath();
  if (!settingsState.path.empty()) ReadSettingsFile(settingsState.path);
  settingsState.values = settingsState.file.values;
  ApplyVolumes(settingsState.values);

  player = PlayerState{};
  textLog.newPage = LogNewPage;
  textLog.text = LogText;
  playerHooks.takeEvent = TakeEvent;
  playerHooks.holdsGame = HoldsGame;
  SetScreenOverlay(&overlay);
}

void EndPlayer() {
  SetScreenOverlay(nullptr);
  playerHooks = PlayerHooks{};
  textLog = TextLogHooks{};
  if (settingsState.changed && !settingsState.path.empty()) WriteSettingsFile();
  settingsState.changed = false;
}

const PlayerSettings& CurrentSettings() { return settingsState.values; }

void ChangeSettings(const PlayerSettings& settings) {
  if (settings == settingsState.values) return;
  settingsState.values = settings;
  settingsState.changed = true;
  ApplyVolumes(settings);
}

}  // namespace kb
