#include "player/player.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/mixer.h"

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
}

void EndPlayer() {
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
