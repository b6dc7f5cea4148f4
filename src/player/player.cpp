#include "player/player.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/call_stack.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "media/movie.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/mixer.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "platform/speech.h"
#include "platform/trace.h"
#include "player/history.h"
#include "player/menu.h"
#include "player/seen_lines.h"
#include "script/choices.h"
#include "shell/frame_step.h"
#include "shell/player_hooks.h"
#include "shell/window_proc.h"
#include "text/message_window.h"
#include "text/text_output.h"
#include "text/text_style.h"

namespace kb {
namespace {

struct SettingsState {
  std::string path;     // empty: nothing is read or written (nor the seen lines)
  std::string root;     // the folder below which the file's folders may be made
  SettingsFile file;    // as read
  PlayerSettings values;
  bool changed = false;
};

SettingsState settingsState;

// The config place: $XDG_CONFIG_HOME, else ~/.config, whichever names a
// folder that exists (a missing home is never made); empty when neither.
HostPlace ConfigPlace() { return FindHostPlace("XDG_CONFIG_HOME", ".config"); }

// The default settings file, kataribedori/settings.ini in the config place.
std::string DefaultSettingsPath() {
  const std::string base = ConfigPlace().base;
  return base.empty() ? base : base + "/kataribedori/settings.ini";
}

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
  if (settingsState.file.broken && fs::exists(path, ec)) {
    fs::rename(path, path + ".broken", ec);
    if (!ec) std::fprintf(stderr, "kataribedori: the broken settings file is kept as %s.broken\n", path.c_str());
  }
  if (!WriteFileBelow(settingsState.root, path, FormatSettings(settingsState.file, settingsState.values)))
    std::fprintf(stderr, "kataribedori: cannot write the settings file %s\n", path.c_str());
}

// --- the player's state ------------------------------------------------------

struct PlayerState {
  TextHistory history;
  bool historyOpen = false;
  std::size_t historyBack = 0;  // the page shown, counted back from the newest
  bool skipping = false;
  SeenLines seen;
  bool seenRead = false;  // the seen lines were read from the data folder
  bool menuOpen = false;
  MenuView menu;
  std::uint64_t pageChanges = 0;   // text written into the history
  std::uint64_t pageSpoken = 0;    // pageChanges when the page was last spoken
  int choiceSpoken = 0;            // the answer last spoken, 0 none
  bool autoOn = false;
  bool autoArmed = false;   // a page's click wait is being timed
  std::uint32_t autoDue = 0;  // game clock at which it ends
};

// Skip runs the game's clock this many times as fast.
constexpr int kSkipClockRate = 8;

PlayerState player;

bool HoldsGame() { return player.historyOpen || player.menuOpen; }

// The game's clock: still while the game is held, else at its own pace.
void UpdateClock() {
  Platform& platform = GetPlatform();
  const int rate = HoldsGame() ? 0 : (player.skipping ? kSkipClockRate : 1);
  if (platform.ClockRate() != rate) platform.SetClockRate(rate);
}

class PlayerOverlay final : public ScreenOverlay {
 public:
  bool Visible() const override { return player.historyOpen || player.menuOpen; }
  void Draw(std::uint8_t* rgb) override {
    if (player.historyOpen)
      DrawHistoryPage(rgb, player.history, player.historyBack);
    else if (player.menuOpen)
      DrawMenu(rgb, CurrentSettings(), player.menu);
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
  ++player.pageChanges;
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
  ++player.pageChanges;
}

// --- self-voicing -------------------------------------------------------------

// Speaks CP932 text in its language: Japanese unless it is all ASCII.
void Say(std::string_view cp932) {
  if (!CurrentSettings().speech || cp932.empty()) return;
  bool ascii = true;
  for (unsigned char c : cp932) ascii = ascii && c < 0x80;
  const char* language = ascii ? "en" : "ja";
  const std::string text = Cp932ToUtf8(cp932);
  Trace("speech", {TraceField::Utf8("op", "say"), TraceField::Utf8("lang", language), TraceField::Utf8("text", text)});
  Speak(text, language);
}

void SetSpeech(bool on, const char* why) {
  if (CurrentSettings().speech == on) return;
  PlayerSettings s = CurrentSettings();
  s.speech = on;
  ChangeSettings(s);
  Trace("speech", {TraceField::Utf8("op", on ? "on" : "off"), TraceField::Utf8("why", why)});
  if (!on) StopSpeaking();
  // What is on the screen now is spoken at once.
  player.pageSpoken = 0;
  player.choiceSpoken = 0;
}

// After each frame step: a page is spoken once it is complete (its click
// wait or a choice holds it), an answer when it is highlighted.
void Voice() {
  if (!CurrentSettings().speech) return;
  const WaitState& w = waitState;
  const bool revealing = w.charByCharRunning && !w.charByCharPageWait;
  if ((w.clickWait || w.charByCharPageWait || w.choiceActive) && !revealing &&
      player.pageSpoken != player.pageChanges) {
    player.pageSpoken = player.pageChanges;
    if (const HistoryPage* page = player.history.Newest()) Say(page->Text());
  }
  const int answer = w.choiceActive ? HighlightedAnswer() : 0;
  if (answer != player.choiceSpoken) {
    player.choiceSpoken = answer;
    if (answer > 0) Say(ChoiceAnswerText(answer));
  }
}

// --- skip ------------------------------------------------------------------------

// The data folder's file of the lines this player has seen in this game;
// empty when the player's files are not kept (a headless run without
// --settings).
std::string SeenLinesPath() {
  if (settingsState.path.empty()) return {};
  const std::string folder = GameDataFolder();
  return folder.empty() ? std::string() : folder + "/seen-lines";
}

void ReadSeenLines() {
  player.seenRead = true;
  const std::string path = SeenLinesPath();
  if (path.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxSeenFileBytes) return;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!player.seen.Parse(text.str()))
    std::fprintf(stderr, "kataribedori: the seen lines in %s cannot be read; they start again\n", path.c_str());
}

void SetSkipping(bool on, const char* why) {
  if (player.skipping == on) return;
  player.skipping = on;
  UpdateClock();
  Trace("skip", {TraceField::Utf8("op", on ? "on" : "off"), TraceField::Utf8("why", why)});
}

// Why skip must stop now, or null.
const char* SkipStopReason() {
  const WaitState& w = waitState;
  if (w.halted) return "error";
  if (MoviePlaying()) return "movie";
  if (w.choiceActive || w.backChoiceActive) return "choice";
  if (w.textInputOpen) return "input";
  if (w.typingGameRunning) return "typing";
  if (w.clickPositionWait) return "click position";
  return nullptr;
}

void LineRuns() {
  if (!player.seenRead) ReadSeenLines();
  const std::string_view scenario = callStack.CurrentName();
  if (player.skipping && CurrentSettings().skip == SkipMode::Read && !player.seen.Seen(scenario, programCounter))
    SetSkipping(false, "unseen");
  player.seen.Mark(scenario, programCounter);
}

// After each frame step: skip draws the text at once and ends the click
// waits as Enter would.
void Skip() {
  if (!player.skipping) return;
  if (const char* why = SkipStopReason()) {
    SetSkipping(false, why);
    return;
  }
  for (int guard = 0; guard < 4096 && waitState.charByCharRunning && !waitState.charByCharPageWait; ++guard)
    RevealTick();
  if (waitState.clickWait || waitState.charByCharPageWait)
    HandleEvent(InputEvent{EventType::KeyDown, vk::kReturn, 0, 0, {}});
}

// --- auto-advance -------------------------------------------------------------

void SetAuto(bool on, const char* why) {
  if (player.autoOn == on) return;
  player.autoOn = on;
  player.autoArmed = false;
  Trace("auto", {TraceField::Utf8("op", on ? "on" : "off"), TraceField::Utf8("why", why)});
  PlayerSettings s = CurrentSettings();
  s.autoAdvance = on;
  ChangeSettings(s);
}

// A click wait that auto-advance may end: the page is drawn, and nothing
// but the click is awaited.
bool AutoMayEnd() {
  const WaitState& w = waitState;
  if (!(w.clickWait || w.charByCharPageWait) || SkipStopReason()) return false;
  if (w.charByCharRunning && !w.charByCharPageWait) return false;
  return !(w.pictureScrollClickWait || w.figureScrollClickWait || w.foregroundScrollClickWait);
}

// After each frame step: a page's click wait ends by itself once the page
// has stood for the delay and the time for each of its characters.
void AutoAdvance() {
  if (!player.autoOn || player.skipping || !AutoMayEnd()) {
    player.autoArmed = false;
    return;
  }
  Platform& platform = GetPlatform();
  const std::uint32_t now = platform.Ticks();
  if (!player.autoArmed) {
    const HistoryPage* page = player.history.Newest();
    const PlayerSettings& s = CurrentSettings();
    const int characters = page ? page->Characters() : 0;
    player.autoArmed = true;
    player.autoDue = now + static_cast<std::uint32_t>(s.autoDelayMs + characters * s.autoMsPerChar);
  }
  if (static_cast<std::int32_t>(now - player.autoDue) < 0) {
    WakeAt(player.autoDue);
    return;
  }
  player.autoArmed = false;
  Trace("auto", {TraceField::Utf8("op", "advance")});
  HandleEvent(InputEvent{EventType::KeyDown, vk::kReturn, 0, 0, {}});
}

void AfterStep() {
  if (HoldsGame()) return;
  Skip();
  AutoAdvance();
  Voice();
}

// --- the player menu ------------------------------------------------------------

void SayMenuRow() {
  Say(MenuRowText(static_cast<MenuItem>(player.menu.highlighted), CurrentSettings(), player.menu));
}

void OpenMenu() {
  player.menuOpen = true;
  player.menu.highlighted = 0;
  player.menu.keysShown = false;
  player.menu.autoOn = player.autoOn;
  player.menu.fullScreen = GetPlatform().FullScreen();
  UpdateClock();
  Trace("menu", {TraceField::Utf8("op", "open")});
  SayMenuRow();
  GetPlatform().PresentOverlayChange();
}

void CloseMenu() {
  player.menuOpen = false;
  UpdateClock();
  Trace("menu", {TraceField::Utf8("op", "close")});
  GetPlatform().PresentOverlayChange();
}

// The item changed one step; a setting is applied at once.
void ChangeItem(MenuItem item, int direction) {
  switch (item) {
    case MenuItem::History:
      if (direction == 0) {
        CloseMenu();
        OpenHistory();
      }
      return;
    case MenuItem::Keys:
      if (direction == 0) {
        player.menu.keysShown = true;
        Trace("menu", {TraceField::Utf8("op", "keys")});
      }
      break;
    case MenuItem::Close:
      if (direction == 0) CloseMenu();
      return;
    case MenuItem::Auto: SetAuto(!player.autoOn, "menu"); break;
    case MenuItem::Speech: SetSpeech(!CurrentSettings().speech, "menu"); break;
    case MenuItem::FullScreen: GetPlatform().SetFullScreen(!GetPlatform().FullScreen()); break;
    default: {
      PlayerSettings s = CurrentSettings();
      StepMenuItem(item, direction == 0 ? 1 : direction, s);
      ChangeSettings(s);
      if (item == MenuItem::Scaling) GetPlatform().SetSmoothScaling(s.scaling == Scaling::Smooth);
      break;
    }
  }
  player.menu.autoOn = player.autoOn;
  player.menu.fullScreen = GetPlatform().FullScreen();
  if (const char* key = MenuItemKey(item); *key)
    Trace("menu", {TraceField::Utf8("op", "set"), TraceField::Utf8("key", key),
                   TraceField::Utf8("value", MenuItemValue(item, CurrentSettings(), player.menu))});
  SayMenuRow();
  GetPlatform().PresentOverlayChange();
}

void MoveHighlight(int by) {
  player.menu.highlighted = (player.menu.highlighted + by + kMenuItems) % kMenuItems;
  SayMenuRow();
  GetPlatform().PresentOverlayChange();
}

// While the menu is open it takes every event except those of the window
// itself.
bool MenuEvent(const InputEvent& e) {
  const auto item = static_cast<MenuItem>(player.menu.highlighted);
  if (player.menu.keysShown) {
    // The list of keys: a click, Esc or Enter goes back to the menu.
    if (e.type == EventType::LeftButtonDown || e.type == EventType::RightButtonDown ||
        (e.type == EventType::KeyDown && (e.key == vk::kEscape || e.key == vk::kReturn))) {
      player.menu.keysShown = false;
      GetPlatform().PresentOverlayChange();
    }
    return e.type != EventType::CloseRequest && e.type != EventType::TypingSoundDone &&
           e.type != EventType::Exposed && e.type != EventType::PointerLeft;
  }
  bool right = false;
  switch (e.type) {
    case EventType::CloseRequest:
    case EventType::TypingSoundDone:
    case EventType::Exposed:
    case EventType::PointerLeft: return false;
    case EventType::Wheel: MoveHighlight(e.y > 0 ? -1 : 1); return true;
    case EventType::MouseMove: {
      const int row = MenuRowAt(e.x, e.y, right);
      if (row >= 0 && row != player.menu.highlighted) {
        player.menu.highlighted = row;
        GetPlatform().PresentOverlayChange();
      }
      return true;
    }
    case EventType::LeftButtonDown: {
      const int row = MenuRowAt(e.x, e.y, right);
      if (row < 0) return true;
      player.menu.highlighted = row;
      const auto hit = static_cast<MenuItem>(row);
      // On a value, the right half steps up and the left half down.
      ChangeItem(hit, *MenuItemKey(hit) && hit != MenuItem::Auto && hit != MenuItem::FullScreen
                          ? (right ? 1 : -1)
                          : 0);
      return true;
    }
    case EventType::RightButtonDown: CloseMenu(); return true;
    case EventType::KeyDown:
      switch (e.key) {
        case vk::kUp: MoveHighlight(-1); break;
        case vk::kDown: MoveHighlight(1); break;
        case vk::kLeft:
          if (*MenuItemKey(item)) ChangeItem(item, -1);
          break;
        case vk::kRight:
          if (*MenuItemKey(item)) ChangeItem(item, 1);
          break;
        case vk::kReturn:
        case vk::kSpace: ChangeItem(item, 0); break;
        case vk::kEscape: CloseMenu(); break;
        case vk::kF1:
          if (!e.shift) CloseMenu();
          break;
        default: break;
      }
      return true;
    default: return true;
  }
}

// --- events ----------------------------------------------------------------------

// A gamepad's button stands for a key or the right button: A is Enter, B
// the right button, the d-pad the arrows, Start the player menu, the
// shoulders the history and skip.  What it stands for then goes where that
// key would.
void PadButtonPressed(int button) {
  InputEvent key{EventType::KeyDown, 0, 0, 0, {}};
  switch (static_cast<PadButton>(button)) {
    case PadButton::A: key.key = vk::kReturn; break;
    case PadButton::B:
      HandleEvent(InputEvent{EventType::RightButtonDown, 0, pointerState.lastX, pointerState.lastY, {}});
      return;
    case PadButton::Up: key.key = vk::kUp; break;
    case PadButton::Down: key.key = vk::kDown; break;
    case PadButton::Left: key.key = vk::kLeft; break;
    case PadButton::Right: key.key = vk::kRight; break;
    case PadButton::Start: key.key = vk::kF1; break;
    case PadButton::LeftShoulder: key.key = vk::kPageUp; break;
    case PadButton::RightShoulder:
      // Tab is the typing game's while it runs: the shoulder gives it none.
      if (waitState.typingGameRunning && !HoldsGame()) return;
      key.key = vk::kTab;
      break;
    default: return;
  }
  HandleEvent(key);
}

bool TakeEvent(const InputEvent& e) {
  if (e.type == EventType::PadButton) {
    PadButtonPressed(e.key);
    return true;
  }
  if (player.historyOpen) return HistoryEvent(e);
  if (player.menuOpen) return MenuEvent(e);
  // The wheel and Page Up / Page Down are never the game's.
  if (e.type == EventType::Wheel) {
    if (e.y > 0 && !MoviePlaying()) OpenHistory();
    return true;
  }
  if (e.type != EventType::KeyDown) return false;
  // Tab is the typing game's while it runs (and the input box's, which
  // sees every key first).
  if (e.key == vk::kTab && !waitState.typingGameRunning) {
    if (player.skipping)
      SetSkipping(false, "key");
    else if (!SkipStopReason())
      SetSkipping(true, "key");
    return true;
  }
  // F1: the player menu.  Shift+F1 is the game's (the back-screen view of
  // a plain game).
  if (e.key == vk::kF1 && !e.shift) {
    if (!MoviePlaying()) OpenMenu();
    return true;
  }
  // A: auto-advance on or off (a letter types only in the typing game and
  // the input box).
  // V: self-voicing on or off.
  if (e.key == 'V' && !waitState.typingGameRunning) {
    SetSpeech(!CurrentSettings().speech, "key");
    Voice();
    return true;
  }
  if (e.key == 'A' && !waitState.typingGameRunning) {
    SetAuto(!player.autoOn, "key");
    AutoAdvance();  // a page already waiting is timed from now
    return true;
  }
  if (e.key == vk::kPageUp) {
    if (!MoviePlaying()) OpenHistory();
    return true;
  }
  return e.key == vk::kPageDown;
}

}  // namespace

void StartPlayer(const RunOptions& options) {
  settingsState = SettingsState{};
  if (!options.settingsPath.empty()) {
    settingsState.path = options.settingsPath;
    settingsState.root = settingsState.path.substr(0, settingsState.path.find_last_of('/'));
  } else if (!options.headless) {
    settingsState.path = DefaultSettingsPath();
    settingsState.root = ConfigPlace().root;
  }
  if (!settingsState.path.empty()) ReadSettingsFile(settingsState.path);
  settingsState.values = settingsState.file.values;
  ApplyVolumes(settingsState.values);

  player = PlayerState{};
  player.autoOn = settingsState.values.autoAdvance;
  if (settingsState.values.scaling == Scaling::Smooth) GetPlatform().SetSmoothScaling(true);
  textLog.newPage = LogNewPage;
  textLog.text = LogText;
  playerHooks.takeEvent = TakeEvent;
  playerHooks.holdsGame = HoldsGame;
  playerHooks.lineRuns = LineRuns;
  playerHooks.afterStep = AfterStep;
  SetScreenOverlay(&overlay);
}

void EndPlayer() {
  EndSpeech();
  SetScreenOverlay(nullptr);
  playerHooks = PlayerHooks{};
  textLog = TextLogHooks{};
  if (settingsState.changed && !settingsState.path.empty()) WriteSettingsFile();
  if (player.seen.Changed() && !SeenLinesPath().empty() && !WriteFileBelow(FindHostPlace("XDG_DATA_HOME", ".local/share").root, SeenLinesPath(), player.seen.Format()))
    std::fprintf(stderr, "kataribedori: cannot write %s\n", SeenLinesPath().c_str());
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
