#include "shell/config.h"

#include <array>
#include <optional>
#include <string>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/game_config.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/utf8_text.h"

namespace kb {
namespace {

void ShowBox(std::string_view text) {
  GetPlatform().ShowMessageBox(gameConfig.caption.view(), text, MessageButtons::Ok);
}

using Slot = FixedText<kConfigSlotBytes>;

// The longest stored file within the limits: 201 lines of 95 bytes and
// 200 line ends of CR LF.
constexpr std::size_t kConfigFileBytes = (kConfigLines + 1) * kConfigLineBytes + kConfigLines * 2;

// Splits the file into slots.  Returns the line count (slots used), or -1
// after a limit message.
int ReadSlots(std::string_view text, std::array<Slot, kConfigSlots>& slots) {
  int n = 0, lineFeeds = 0;
  std::string current;
  for (char b : text) {
    if (b == '\n') {
      slots[static_cast<std::size_t>(n)].Set(current);
      current.clear();
      ++n;
      if (++lineFeeds > kConfigLines) {
        ShowBox("INIファイルの行数が２００行を超えています"_sj);
        return -1;
      }
      continue;
    }
    current.push_back(b);
    if (current.size() > static_cast<std::size_t>(kConfigLineBytes)) {
      ShowBox("INIファイルに９５文字を超えた行があります"_sj);
      return -1;
    }
  }
  slots[static_cast<std::size_t>(n)].Set(current);
  slots[static_cast<std::size_t>(n) + 1].Clear();
  slots[static_cast<std::size_t>(n) + 2].Clear();
  return n + 2;
}

const ConfigKey kConfigKeys[] = {
    {{"＃ウインドウ"_sj, "＃ウィンドウ"_sj}, ConfigSetting::WindowMode},
    {{"＃ゲーム名"_sj, "＃ゲームタイトル"_sj}, ConfigSetting::Caption},
    {{"＃注意オフ"_sj}, ConfigSetting::NoticeOff},
    {{"＃ＭＰ３選択"_sj}, ConfigSetting::AskMp3Mode},
    {{"＃セーブ"_sj}, ConfigSetting::SaveKey},
    {{"＃チャンク"_sj}, ConfigSetting::WaveChannelKey},
};

const ConfigKey* FindKey(std::string_view line) {
  for (const ConfigKey& key : kConfigKeys)
    for (std::string_view spelling : key.spellings)
      if (!spelling.empty() && StartsWith(line, spelling)) return &key;
  return nullptr;
}

// The file's text in CP932.  Only as much as a file within the limits can
// hold, and one byte more: a longer file meets a limit in that much,
// whatever follows.  A plain game's file may be UTF-8, which takes up to
// three bytes where CP932 takes one: such a file is read whole up to three
// times that, and converted.
std::optional<std::string> ReadConfigurationText() {
  constexpr std::size_t kUtf8Bytes = 3 * (kConfigFileBytes + 1) + 3;
  if (!packedMode.packed) {
    FileRead whole = ReadGameFileLimited("mero.ini", kUtf8Bytes);
    if (whole.status == ReadStatus::Read) {
      GameText text = DecodeGameText(whole.bytes);
      if (!text.ok) {
        ShowBox(Format("%s\n%s"_sj, {TextProblemMessage(text.problem), TextProblemDetail("mero.ini", text.problem)}));
        return std::nullopt;
      }
      return std::move(text.cp932);
    }
  }
  return ReadGameFileStart("mero.ini", kConfigFileBytes + 1);
}

}  // namespace

std::span<const ConfigKey> ConfigurationKeys() { return kConfigKeys; }

void ReadConfiguration() {
  if (ProbePath("mero.ini") != 2) return;
  auto stored = ReadConfigurationText();
  if (!stored) return;
  std::array<Slot, kConfigSlots> slots;
  const int count = ReadSlots(TextModeBytes(*stored), slots);
  if (count < 0) return;

  for (int j = 0; j < count; ++j) {
    std::string_view line = slots[static_cast<std::size_t>(j)].view();
    if (line.empty() || StartsWith(line, "//") || StartsWith(line, "／／"_sj)) continue;
    const ConfigKey* key = FindKey(line);
    if (!key) {
      ShowBox(Format("INIファイルの設定ミスです\n%s"_sj, {line}));
      continue;
    }
    switch (key->setting) {
      case ConfigSetting::WindowMode: gameConfig.windowMode = ByteContains(line, "選択"_sj) ? 2 : 1; break;
      case ConfigSetting::Caption:
        // The caption is the whole next line, which is consumed; on the last
        // line the caption becomes empty.
        ++j;
        gameConfig.caption.Set(j < count ? slots[static_cast<std::size_t>(j)].view() : std::string_view());
        break;
      case ConfigSetting::NoticeOff: gameConfig.noticeOff = 1; break;
      case ConfigSetting::AskMp3Mode: gameConfig.askMp3Mode = 1; break;
      case ConfigSetting::SaveKey: gameConfig.saveKey = 1; break;
      case ConfigSetting::WaveChannelKey: gameConfig.waveChannelKey = 1; break;
    }
  }

  if (gameConfig.windowMode == 2) {
    MessageAnswer a = GetPlatform().ShowMessageBox(
        gameConfig.caption.view(),
        "●ゲームモードの設定\n\nゲームをウインドウ・タイプでプレイしますか？\n\n（いいえを選ぶと全画面モードになります）\n\n"_sj,
        MessageButtons::YesNo);
    gameConfig.windowMode = a == MessageAnswer::Yes ? 1 : 0;
  }
}

}  // namespace kb
