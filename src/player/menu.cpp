/*
 * Builds the player menu from the settings and a MenuView: each MenuItem gets a CP932 label and
 * shown value, a settings key and stored value, and a one-step change. It also draws the panel and
 * maps screen points back to its rows. DrawMenu and MenuRowAt share the panel constants, so the
 * rows drawn and the rows hit line up. An item whose shown value is empty (History, Keys, Close)
 * is an action: it draws no arrows and reads as its label alone.
 */
#include "player/menu.h"

#include <algorithm>

#include "player/player_text.h"
#include "platform/platform.h"
#include "player/history.h"

namespace kb {
namespace {

// Panel geometry used by both DrawMenu and MenuRowAt; changing it in one place only sends clicks
// to the wrong row. Rows begin 34 pixels below the panel top, under its 26-pixel title bar.
constexpr int kPanelX = 110, kPanelY = 36, kPanelW = 420;
constexpr int kRowsY = kPanelY + 34, kRowH = 26;
constexpr int kValueX = kPanelX + 250;

const std::string& Label(MenuItem item) {
  switch (item) {
    case MenuItem::History: return Sj("テキスト履歴");
    case MenuItem::Skip: return Sj("スキップ");
    case MenuItem::Auto: return Sj("オート");
    case MenuItem::AutoDelay: return Sj("オートの待ち時間");
    case MenuItem::MusicVolume: return Sj("音楽の音量");
    case MenuItem::SoundVolume: return Sj("効果音の音量");
    case MenuItem::MovieVolume: return Sj("ムービーの音量");
    case MenuItem::Mute: return Sj("消音");
    case MenuItem::FullScreen: return Sj("全画面");
    case MenuItem::Scaling: return Sj("拡大の仕方");
    case MenuItem::Speech: return Sj("読み上げ");
    case MenuItem::Keys: return Sj("キー一覧");
    case MenuItem::Close: return Sj("閉じる");
  }
  // Reached only for a value outside the enum's members.
  return Sj("");
}

std::string OnOff(bool on) { return on ? Sj("オン") : Sj("オフ"); }

// The value as the menu shows it (CP932).
std::string Shown(MenuItem item, const PlayerSettings& s, const MenuView& view) {
  switch (item) {
    case MenuItem::Skip: return s.skip == SkipMode::All ? Sj("すべて") : Sj("既読のみ");
    case MenuItem::Auto: return OnOff(view.autoOn);
    case MenuItem::AutoDelay:
      // Shows whole seconds and tenths, dropping the rest: 2750 ms gives 2750/1000 = 2 and
      // 2750/100 % 10 = 7, so "2.7秒", and 2250 ms shows as 2.2.
      return std::to_string(s.autoDelayMs / 1000) + "." + std::to_string(s.autoDelayMs / 100 % 10) + Sj("秒");
    case MenuItem::MusicVolume: return std::to_string(s.musicVolume);
    case MenuItem::SoundVolume: return std::to_string(s.soundVolume);
    case MenuItem::MovieVolume: return std::to_string(s.movieVolume);
    case MenuItem::Mute: return OnOff(s.mute);
    case MenuItem::FullScreen: return OnOff(view.fullScreen);
    case MenuItem::Scaling: return s.scaling == Scaling::Smooth ? Sj("なめらか") : Sj("くっきり");
    case MenuItem::Speech: return OnOff(s.speech);
    // History, Keys and Close return "", which DrawMenu and MenuRowText take to mean no value
    // column.
    default: return "";
  }
}

// Moves by one step and clamps to [0, high]: a value of 5 stepped down by 10 gives -5, which is
// held at 0.
void Step(int& value, int direction, int step, int high) { value = std::clamp(value + direction * step, 0, high); }

}  // namespace

std::string MenuRowText(MenuItem item, const PlayerSettings& s, const MenuView& view) {
  const std::string value = Shown(item, s, view);
  // A full-width space joins label and value, so speech hears them as two parts.
  return value.empty() ? Label(item) : Label(item) + Sj("　") + value;
}

// Callers test the first character for "" to decide whether left and right may change an item.
// Auto and FullScreen have keys even though their values come from the MenuView, not the settings.
const char* MenuItemKey(MenuItem item) {
  switch (item) {
    case MenuItem::Skip: return "skip";
    case MenuItem::Auto: return "auto";
    case MenuItem::AutoDelay: return "auto_delay_ms";
    case MenuItem::MusicVolume: return "music_volume";
    case MenuItem::SoundVolume: return "sound_volume";
    case MenuItem::MovieVolume: return "movie_volume";
    case MenuItem::Mute: return "mute";
    case MenuItem::FullScreen: return "fullscreen";
    case MenuItem::Scaling: return "scaling";
    case MenuItem::Speech: return "speech";
    default: return "";
  }
}

// The words written here are not those shown: "read" and "sharp" here, while Shown uses the
// Japanese labels.
std::string MenuItemValue(MenuItem item, const PlayerSettings& s, const MenuView& view) {
  switch (item) {
    case MenuItem::Skip: return s.skip == SkipMode::All ? "all" : "read";
    case MenuItem::Auto: return view.autoOn ? "on" : "off";
    case MenuItem::AutoDelay: return std::to_string(s.autoDelayMs);
    case MenuItem::MusicVolume: return std::to_string(s.musicVolume);
    case MenuItem::SoundVolume: return std::to_string(s.soundVolume);
    case MenuItem::MovieVolume: return std::to_string(s.movieVolume);
    case MenuItem::Mute: return s.mute ? "on" : "off";
    case MenuItem::FullScreen: return view.fullScreen ? "on" : "off";
    case MenuItem::Scaling: return s.scaling == Scaling::Smooth ? "smooth" : "sharp";
    case MenuItem::Speech: return s.speech ? "on" : "off";
    default: return "";
  }
}

// Skip, Mute, Scaling and Speech flip whatever the direction. Items whose state lies outside
// PlayerSettings, such as Auto and FullScreen, are left alone here.
void StepMenuItem(MenuItem item, int direction, PlayerSettings& s) {
  switch (item) {
    case MenuItem::Skip: s.skip = s.skip == SkipMode::All ? SkipMode::Read : SkipMode::All; break;
    case MenuItem::AutoDelay: Step(s.autoDelayMs, direction, 250, kMaxAutoDelayMs); break;
    case MenuItem::MusicVolume: Step(s.musicVolume, direction, 10, kMaxVolume); break;
    case MenuItem::SoundVolume: Step(s.soundVolume, direction, 10, kMaxVolume); break;
    case MenuItem::MovieVolume: Step(s.movieVolume, direction, 10, kMaxVolume); break;
    case MenuItem::Mute: s.mute = !s.mute; break;
    case MenuItem::Scaling: s.scaling = s.scaling == Scaling::Smooth ? Scaling::Sharp : Scaling::Smooth; break;
    case MenuItem::Speech: s.speech = !s.speech; break;
    default: break;
  }
}

// Only the settings panel's geometry is tested. rightHalf is written only when a row is hit. The
// split lies at x = 400, inside the value column. For example, y = 153 gives (153 - 70) / 26 = 3,
// the AutoDelay row.
int MenuRowAt(int x, int y, bool& rightHalf) {
  if (x < kPanelX || x >= kPanelX + kPanelW || y < kRowsY || y >= kRowsY + kMenuItems * kRowH) return -1;
  rightHalf = x >= kValueX + 40;
  return (y - kRowsY) / kRowH;
}

// Built once on first use. DrawMenu splits each line at its tab into a key column and a meaning
// column.
const std::vector<std::string>& PlayerKeyList() {
  static const std::vector<std::string> keys = {
      Sj("Enter・Space・クリック\t文章を進める（ゲームの操作）"),
      Sj("Ctrl\t文章の枠を隠す（ゲームの操作）"),
      Sj("Esc\tゲームを終える（ゲームの操作）"),
      Sj("ホイール上・Page Up\tテキスト履歴"),
      Sj("Tab\tスキップ"),
      Sj("A\tオート"),
      Sj("V\t読み上げ"),
      Sj("F1\tこのメニュー"),
      Sj("Shift+F1\t裏画面の表示（作者用）"),
      Sj("F12\t画面を保存"),
      Sj("Alt+Enter\t全画面"),
      Sj("パッド A / B\tEnter / 右ボタン"),
      Sj("パッド 十字 / Start\t矢印 / このメニュー"),
      Sj("パッド LB / RB\tテキスト履歴 / スキップ"),
  };
  return keys;
}

void DrawMenu(std::uint8_t* rgb, const PlayerSettings& s, const MenuView& view) {
  DarkenFrame(rgb);
  // In the key list each line takes one row. The panel height adds the 34-pixel header and a
  // 28-pixel footer to the rows.
  const int rows = view.keysShown ? static_cast<int>(PlayerKeyList().size()) : kMenuItems;
  // The list of keys takes a wider panel.
  const int panelX = view.keysShown ? 40 : kPanelX, panelW = view.keysShown ? 560 : kPanelW;
  FillFrameRect(rgb, panelX, kPanelY, panelW, 34 + rows * kRowH + 28, 16, 16, 48);
  FillFrameRect(rgb, panelX, kPanelY, panelW, 26, 40, 40, 110);
  DrawPlayerText(rgb, panelX + 12, kPanelY + 5, view.keysShown ? Sj("キー一覧") : Sj("メニュー"), 255, 255, 255);
  // The footer sits 6 pixels below the last row, in both views.
  const int footY = kRowsY + rows * kRowH + 6;
  if (view.keysShown) {
    int y = kRowsY;
    for (const std::string& line : PlayerKeyList()) {
      const std::size_t tab = line.find('\t');
      DrawPlayerText(rgb, panelX + 16, y + 4, line.substr(0, tab), 255, 255, 160);
      DrawPlayerText(rgb, panelX + 240, y + 4, line.substr(tab + 1), 230, 230, 230);
      y += kRowH;
    }
    DrawPlayerText(rgb, panelX + 16, footY, Sj("クリック・Esc：戻る"), 170, 170, 170);
    return;
  }
  // Rows follow the enum's order, so row i is MenuItem i, as MenuRowAt assumes.
  for (int i = 0; i < kMenuItems; ++i) {
    const auto item = static_cast<MenuItem>(i);
    const int y = kRowsY + i * kRowH;
    const bool lit = i == view.highlighted;
    // The highlight bar is inset 4 pixels on each side and 2 pixels short of the row, leaving a
    // gap between rows.
    if (lit) FillFrameRect(rgb, kPanelX + 4, y, kPanelW - 8, kRowH - 2, 70, 70, 150);
    DrawPlayerText(rgb, kPanelX + 16, y + 4, Label(item), 255, 255, 255);
    const std::string value = Shown(item, s, view);
    if (!value.empty()) {
      DrawPlayerText(rgb, kValueX, y + 4, Sj("←"), 150, 150, 200);
      DrawPlayerText(rgb, kValueX + 30, y + 4, value, 255, 255, 160);
      DrawPlayerText(rgb, kValueX + 130, y + 4, Sj("→"), 150, 150, 200);
    }
  }
  DrawPlayerText(rgb, kPanelX + 16, footY, Sj("↑↓：選ぶ  ←→・Enter：変える  Esc・F1：閉じる"), 170, 170, 170);
}

}  // namespace kb
