/*
 * A start window for choosing a game when none was given: RunGameOpener reads the recent-games
 * file into OpenerState, checks each folder, opens a display and loops on events until a dropped,
 * clicked or entered path passes CheckGameFolder, or the window is closed or events run out. Each
 * pass redraws the whole screen into an RGB buffer and presents it. The missing flags run parallel
 * to the games list, and Forget keeps the two in step. RememberPlayedGame appends the running game
 * to the same file, but only after SetRememberPlayedGames(true).
 */
#include "shell/game_opener.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/game_folders.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/text_renderer.h"
#include "platform/trace.h"
#include "shell/headless_driver.h"
#include "shell/recent_games.h"

namespace kb {
namespace {

// The window's layout, in game-screen pixels.
constexpr int kMargin = 24;
// Row r starts at 150 + 38r; seven rows end at 416, just above the "more games" line at 420.
constexpr int kListTop = 150;
constexpr int kRowHeight = 38;
constexpr int kVisibleRows = 7;
// The remove button spans x 540 to 615, drawn only on missing rows.
constexpr int kRemoveX = 540;  // the missing game's remove button
constexpr int kRemoveWidth = 76;
constexpr int kMoreTop = 420;  // "more games" below the list
constexpr int kMessageTop = 448;

// Colours for the window's R, G, B frame.
constexpr std::uint32_t kBackground = RgbTextColour(30, 32, 80);
constexpr std::uint32_t kRowColour = RgbTextColour(48, 52, 112);
constexpr std::uint32_t kSelectedColour = RgbTextColour(92, 74, 150);
constexpr std::uint32_t kText = RgbTextColour(255, 255, 255);
constexpr std::uint32_t kDim = RgbTextColour(170, 176, 210);
constexpr std::uint32_t kMissing = RgbTextColour(150, 150, 160);
constexpr std::uint32_t kWarning = RgbTextColour(255, 214, 110);
constexpr std::uint32_t kButton = RgbTextColour(200, 70, 100);

bool rememberPlayedGames = false;

struct OpenerState {
  std::vector<RecentGame> games;
  // Indexed like games; an entry is true when CheckGameFolder did not answer Game.
  std::vector<bool> missing;  // one per game
  int first = 0;              // the game in the top row (the arrow keys scroll)
  // -1 when no row is selected.
  int selected = -1;          // the game the pointer or the arrow keys are on
  std::string message;        // UTF-8, shown at the bottom
  // Screen-sized, three bytes per pixel, rebuilt on every Draw.
  std::vector<std::uint8_t> rgb;
};

void FillRect(std::vector<std::uint8_t>& rgb, int x, int y, int w, int h, std::uint32_t colour) {
  FillTarget(PixelTarget{rgb.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3, 3}, x, y, w, h, colour);
}

// UTF-8 text drawn in CP932 (what CP932 cannot write draws nothing), cut
// at the front with "..." to fit the width when it is longer.
void DrawLine(std::vector<std::uint8_t>& rgb, int x, int y, int width, std::string_view utf8, std::uint32_t colour) {
  const PixelTarget target{rgb.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3, 3};
  // No character is narrower than half the font's 16-pixel cell: of a
  // longer text only the last width / 8 characters can show.
  std::string_view rest = utf8;
  std::size_t characters = 0, start = rest.size();
  // Walks back from the end counting UTF-8 lead bytes (those not of the form 10xxxxxx); it stops
  // once one character more than width / 8 is counted. For width 592 that keeps the last 75
  // characters of a longer text.
  while (start > 0 && characters <= static_cast<std::size_t>(width / 8)) {
    --start;
    if ((static_cast<unsigned char>(rest[start]) & 0xC0) != 0x80) ++characters;
  }
  if (characters > static_cast<std::size_t>(width / 8)) rest.remove_prefix(start);
  // The "..." is added only when something was actually cut.
  std::string text = (rest.size() < utf8.size() ? "..." : "") + Utf8ToCp932(rest);
  // Drops one whole UTF-8 character at a time from the front (a lead byte and its continuation
  // bytes) until the measured width fits, or nothing is left but "...".
  while (MeasureText(DefaultFont(), text).width > width && !rest.empty()) {
    std::size_t cut = 1;
    while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) ++cut;
    rest.remove_prefix(cut);
    text = "..." + Utf8ToCp932(rest);
  }
  DrawText(target, DefaultFont(), x, y, text, colour);
}

int RowTop(int row) { return kListTop + row * kRowHeight; }

// The listed game (its index) under a point, or -1; `onRemove` when the
// point is on a missing game's remove button.
int GameAt(const OpenerState& s, int x, int y, bool& onRemove) {
  onRemove = false;
  // Points in the side margins or above the list hit nothing.
  if (x < kMargin || x >= kScreenWidth - kMargin || y < kListTop) return -1;
  const int row = (y - kListTop) / kRowHeight;
  const int game = s.first + row;
  // The last 4 pixels of each 38-pixel row are the gap between rows; y = 186 is in row 0 but past
  // 184, so it hits nothing.
  if (row >= kVisibleRows || game >= static_cast<int>(s.games.size()) || y >= RowTop(row) + kRowHeight - 4) return -1;
  onRemove = s.missing[static_cast<std::size_t>(game)] && x >= kRemoveX && x < kRemoveX + kRemoveWidth;
  return game;
}

// Keeps the selected game in view, and the list's rows filled.
void Scroll(OpenerState& s) {
  const int count = static_cast<int>(s.games.size());
  // With 10 games, first 0 and selected 8, first becomes 2 and rows show games 2 to 8. The clamp
  // to count − 7 keeps the rows filled, also after a removal shortens the list.
  if (s.selected >= 0 && s.selected < s.first) s.first = s.selected;
  if (s.selected >= s.first + kVisibleRows) s.first = s.selected - kVisibleRows + 1;
  s.first = std::clamp(s.first, 0, std::max(0, count - kVisibleRows));
}

void Draw(OpenerState& s) {
  // Clears the whole buffer before the background fill.
  s.rgb.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  FillRect(s.rgb, 0, 0, kScreenWidth, kScreenHeight, kBackground);
  const int width = kScreenWidth - 2 * kMargin;
  DrawLine(s.rgb, kMargin, 20, width, "カタリベドリ　ゲームを開く", kText);
  DrawLine(s.rgb, kMargin, 56, width, "ゲームのフォルダ（または start.txt・start.st1）を", kDim);
  DrawLine(s.rgb, kMargin, 76, width, "この窓にドロップすると、そのゲームが始まります。", kDim);
  DrawLine(s.rgb, kMargin, 96, width, "コマンドラインでは kataribedori ゲームのフォルダ", kDim);
  DrawLine(s.rgb, kMargin, 126, width, s.games.empty() ? "遊んだゲームはまだありません。" : "遊んだゲーム", kText);
  const int count = static_cast<int>(s.games.size());
  for (int row = 0; row < kVisibleRows && s.first + row < count; ++row) {
    const int index = s.first + row;
    const RecentGame& g = s.games[static_cast<std::size_t>(index)];
    const bool missing = s.missing[static_cast<std::size_t>(index)];
    const int top = RowTop(row);
    FillRect(s.rgb, kMargin, top, width, kRowHeight - 4, index == s.selected ? kSelectedColour : kRowColour);
    // On a missing row the text stops 8 pixels short of the remove button.
    const int right = missing ? kRemoveX - 8 : kScreenWidth - kMargin - 6;
    constexpr int kDateWidth = 136;
    DrawLine(s.rgb, kMargin + 6, top + 1, right - kDateWidth - 8 - (kMargin + 6), g.name, missing ? kMissing : kText);
    DrawLine(s.rgb, right - kDateWidth, top + 1, kDateWidth, LocalDateText(g.lastPlayed), kDim);
    // A missing game says so before its folder, which is cut at the front
    // when it is long.
    const int marker = missing ? 144 : 0;  // nine full-width characters
    if (missing) DrawLine(s.rgb, kMargin + 6, top + 17, marker, "（見つかりません）", kWarning);
    DrawLine(s.rgb, kMargin + 6 + marker, top + 17, right - (kMargin + 6) - marker, g.folder, missing ? kMissing : kDim);
    if (missing) {
      FillRect(s.rgb, kRemoveX, top + 5, kRemoveWidth, kRowHeight - 14, kButton);
      DrawLine(s.rgb, kRemoveX + 22, top + 10, kRemoveWidth, "削除", kText);
    }
  }
  // For 10 games with first 2 this reads "全 10 件の 3〜9 件目".
  if (count > kVisibleRows) {
    const std::string more = "全 " + std::to_string(count) + " 件の " + std::to_string(s.first + 1) + "〜" +
                             std::to_string(std::min(count, s.first + kVisibleRows)) + " 件目（↑↓キーで移動）";
    DrawLine(s.rgb, kMargin, kMoreTop, width, more, kDim);
  }
  if (!s.message.empty()) {
    DrawLine(s.rgb, kMargin, kMessageTop, width, s.message, kWarning);
  }
  GetPlatform().Present(s.rgb.data());
}

void Load(OpenerState& s) {
  // A game whose folder no longer checks out as a game stays listed, marked missing.
  s.games = ParseRecentGames(ReadRecentGamesFile());
  s.missing.clear();
  for (const RecentGame& g : s.games) {
    std::string folder;
    s.missing.push_back(CheckGameFolder(g.folder, folder) != GameFolderCheck::Game);
  }
  for (std::size_t i = 0; i < s.games.size(); ++i)
    Trace("opener_game", {TraceField::Utf8("name", s.games[i].name), TraceField::Utf8("folder", s.games[i].folder),
                          TraceField("missing", s.missing[i] ? 1 : 0)});
}

// A path the player gave: a game starts (true), or the window says why not.
bool TryOpen(OpenerState& s, const std::string& path, std::string& chosen) {
  std::string folder;
  const GameFolderCheck check = CheckGameFolder(path, folder);
  // The chosen folder is the one CheckGameFolder writes back, which need not equal the path given.
  if (check == GameFolderCheck::Game) {
    Trace("opener_start", {TraceField::Utf8("folder", folder)});
    chosen = folder;
    return true;
  }
  const char* reason = "";
  switch (check) {
    case GameFolderCheck::Missing:
      reason = "missing";
      s.message = "見つかりません: " + path;
      break;
    case GameFolderCheck::NoStartScenario:
      reason = "no start scenario";
      // This message shows the resolved folder; the other two show the path as given.
      s.message = "ゲームではありません（start.txt も start.st1 もない）: " + folder;
      break;
    case GameFolderCheck::NotAGame:
      reason = "not a game";
      s.message = "ゲームのフォルダか、その start.txt・start.st1 をドロップしてください: " + path;
      break;
    case GameFolderCheck::Game: break;
  }
  Trace("opener_refused", {TraceField::Utf8("path", path), TraceField::Utf8("reason", reason)});
  return false;
}

void Forget(OpenerState& s, int row) {
  // Copied by value before ForgetGame changes the list it came from.
  const std::string folder = s.games[static_cast<std::size_t>(row)].folder;
  ForgetGame(s.games, folder);
  s.missing.erase(s.missing.begin() + row);
  // The file is rewritten at once, so the removal lasts across runs.
  WriteRecentGamesFile(FormatRecentGames(s.games));
  Trace("opener_removed", {TraceField::Utf8("folder", folder)});
  s.message.clear();
  // The selection is cleared, and Scroll pulls first back if the list now ends above the last row.
  s.selected = -1;
  Scroll(s);
}

// The next event: from the window, or from the input script of a headless
// run (false at its end, which closes the window).
bool NextEvent(const RunOptions& options, InputEvent& event) {
  Platform& platform = GetPlatform();
  // In a headless run the input script supplies events, and its end closes the opener.
  if (platform.IsHeadless()) return TakeScriptEvent(options, event);
  while (!platform.PollEvent(event)) platform.WaitForEvent(1000);
  return true;
}

}  // namespace

std::string GameFolderFromCommandLine(const std::string& path) {
  std::string folder;
  // Returns the path unchanged when it is empty, names an existing host folder, or is not a game;
  // only otherwise the resolved game folder.
  if (path.empty() || HostFolderExists(path) || CheckGameFolder(path, folder) != GameFolderCheck::Game) return path;
  return folder;
}

bool WantsGameOpener(const RunOptions& options) {
  // No opener when a game folder was given or a sweep runs.
  if (!options.gameFolder.empty() || options.sweep) return false;
  std::string exe = ExecutablePath();
  std::string folder;
  // Checks the executable's own folder with its trailing '/'; with no '/', find_last_of gives
  // npos, npos + 1 wraps to 0, and the checked path is empty.
  return CheckGameFolder(exe.substr(0, exe.find_last_of('/') + 1), folder) != GameFolderCheck::Game;
}

bool RunGameOpener(const RunOptions& options, std::string& chosenFolder) {
  Platform& platform = GetPlatform();
  OpenerState s;
  Load(s);
  // The list is loaded before the display opens, so its trace lines appear even when no window can
  // open.
  if (!platform.OpenDisplay(true, Utf8ToCp932("カタリベドリ"))) {
    std::fprintf(stderr, "kataribedori: no game folder given, and no window can be opened\n");
    return false;
  }
  Draw(s);
  InputEvent event;
  bool chosen = false;
  while (!chosen && NextEvent(options, event)) {
    bool onRemove = false;
    switch (event.type) {
      // Closing the window and the Escape key both close the display and return false.
      case EventType::CloseRequest: platform.CloseDisplay(); return false;
      case EventType::Drop: chosen = TryOpen(s, event.text, chosenFolder); break;
      case EventType::MouseMove: s.selected = GameAt(s, event.x, event.y, onRemove); break;
      case EventType::LeftButtonDown: {
        const int game = GameAt(s, event.x, event.y, onRemove);
        // A click on a missing row's remove button forgets the game; anywhere else on a row tries
        // to open it.
        if (game >= 0 && onRemove)
          Forget(s, game);
        else if (game >= 0)
          chosen = TryOpen(s, s.games[static_cast<std::size_t>(game)].folder, chosenFolder);
        break;
      }
      case EventType::KeyDown:
        if (event.key == vk::kEscape) {
          platform.CloseDisplay();
          return false;
        }
        if (event.key == vk::kUp || event.key == vk::kDown) {
          const int last = static_cast<int>(s.games.size()) - 1;
          // From no selection both arrows land on row 0 (up gives −2, clamped to 0); with no games
          // the range is −1 to −1, so nothing gets selected.
          s.selected = std::clamp(s.selected + (event.key == vk::kUp ? -1 : 1), last < 0 ? -1 : 0, last);
          Scroll(s);
        } else if (event.key == vk::kReturn && s.selected >= 0) {
          chosen = TryOpen(s, s.games[static_cast<std::size_t>(s.selected)].folder, chosenFolder);
        }
        break;
      default: break;
    }
    // After a successful choice the screen is not redrawn; the display is closed below.
    if (!chosen) Draw(s);
  }
  platform.CloseDisplay();
  return chosen;
}

void SetRememberPlayedGames(bool on) { rememberPlayedGames = on; }

void RememberPlayedGame(std::string_view captionCp932) {
  if (!rememberPlayedGames) return;
  RecentGame game;
  game.folder = GameFolder();
  game.name = Cp932ToUtf8(captionCp932);
  // Without a caption the name is the folder's last path part, or the whole folder when it has no
  // '/'.
  if (game.name.empty()) game.name = game.folder.substr(game.folder.find_last_of('/') + 1);
  game.lastPlayed = GetPlatform().WallClockSeconds();
  std::vector<RecentGame> games = ParseRecentGames(ReadRecentGamesFile());
  // The file is written only when RememberGame reports a change.
  if (RememberGame(games, std::move(game))) WriteRecentGamesFile(FormatRecentGames(games));
}

}  // namespace kb
