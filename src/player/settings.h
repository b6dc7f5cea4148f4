#pragma once
// The player's settings: how loud music, sounds and movies are, what skip
// skips, auto-advance and its pace, the screen's scaling and self-voicing.
// They belong to the player, not to a game: one file for every game,
// $XDG_CONFIG_HOME/kataribedori/settings.ini (~/.config/... by default), or
// the file --settings names.
//
// The file is plain "key = value" lines; "#" or ";" starts a comment line.
// Lines this program does not know (keys of a later version, comments) are
// kept as they stand when the file is written again.  A file that cannot be
// read as a whole (a line without "=", a value out of its range) counts as
// broken: every setting takes its default, and one warning says which line
// is wrong.
#include <string>
#include <string_view>
#include <vector>

namespace kb {

enum class SkipMode { Read, All };
enum class Scaling { Sharp, Smooth };

struct PlayerSettings {
  int musicVolume = 100;  // 0 … 100
  int soundVolume = 100;
  int movieVolume = 100;
  bool mute = false;
  SkipMode skip = SkipMode::Read;
  bool autoAdvance = false;  // auto-advance on from the start
  int autoDelayMs = 1500;    // a page waits this long …
  int autoMsPerChar = 60;    // … and this long for each character on it
  Scaling scaling = Scaling::Sharp;
  bool speech = false;

  bool operator==(const PlayerSettings&) const = default;
};

// The ranges of the numeric settings.
inline constexpr int kMaxVolume = 100;
inline constexpr int kMaxAutoDelayMs = 60000;
inline constexpr int kMaxAutoMsPerChar = 1000;
// A settings file is a few hundred bytes; anything far larger is refused
// before it is read.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// The settings file as read: its values, and its lines for writing it
// again with the unknown ones kept.
struct SettingsFile {
  PlayerSettings values;
  std::vector<std::string> lines;  // as read, without line ends
  bool broken = false;
};

// Reads the text of a settings file.  On a broken file the values are the
// defaults, `broken` is set and `warning` says what is wrong (the line
// number and why); the lines are kept all the same.
SettingsFile ParseSettings(std::string_view text, std::string& warning);

// The text of the file with the given values: every line as read, known
// keys with their new values, and known keys the file did not hold added
// at its end.  A broken file's lines are not reused.
std::string FormatSettings(const SettingsFile& file, const PlayerSettings& values);

}  // namespace kb
