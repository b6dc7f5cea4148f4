/*
 * Turns the settings file's text into PlayerSettings and back, keeping every line it does not own.
 * ParseSettings stores each line, lets KeyOf split it, and lets Apply check and store a known
 * key's value. The first bad line marks the file broken, stops all further checks and puts the
 * values back to the defaults. FormatSettings replays the stored lines with the current values for
 * known keys, then appends each key of kKeys that is still unwritten, so kKeys, Apply and ValueOf
 * must use the same key names.
 */
#include "player/settings.h"

#include <charconv>
#include <cstdlib>

namespace kb {
namespace {

// Strips blanks and tabs from both ends, and a carriage return from the end only.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool ReadNumber(std::string_view text, int low, int high, int& out) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number and lie within low..high inclusive; on failure out keeps its
  // old value.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

bool ReadSwitch(std::string_view text, bool& out) {
  // The match is case-sensitive: "On" is not a switch value and makes the file broken.
  if (text == "on" || text == "true" || text == "yes" || text == "1")
    out = true;
  else if (text == "off" || text == "false" || text == "no" || text == "0")
    out = false;
  else
    return false;
  return true;
}

const char* SwitchName(bool on) { return on ? "on" : "off"; }

// The known keys, in the order a new file lists them.
constexpr const char* kKeys[] = {"music_volume", "sound_volume",  "movie_volume",     "mute",
                                 "skip",         "auto",          "auto_delay_ms",    "auto_ms_per_char",
                                 "scaling",      "speech"};

// Stores one known key's value; false with the reason when the value is
// not one the key takes.  Unknown keys are left alone (true).
bool Apply(std::string_view key, std::string_view value, PlayerSettings& s, std::string& why) {
  // Every numeric setting starts at 0, so only the upper bound differs from key to key.
  auto number = [&](int high, int& out) {
    if (ReadNumber(value, 0, high, out)) return true;
    why = std::string(key) + " takes a number from 0 to " + std::to_string(high);
    return false;
  };
  auto toggle = [&](bool& out) {
    if (ReadSwitch(value, out)) return true;
    why = std::string(key) + " takes on or off";
    return false;
  };
  if (key == "music_volume") return number(kMaxVolume, s.musicVolume);
  if (key == "sound_volume") return number(kMaxVolume, s.soundVolume);
  if (key == "movie_volume") return number(kMaxVolume, s.movieVolume);
  if (key == "mute") return toggle(s.mute);
  if (key == "auto") return toggle(s.autoAdvance);
  if (key == "speech") return toggle(s.speech);
  if (key == "auto_delay_ms") return number(kMaxAutoDelayMs, s.autoDelayMs);
  if (key == "auto_ms_per_char") return number(kMaxAutoMsPerChar, s.autoMsPerChar);
  if (key == "skip") {
    if (value == "read")
      s.skip = SkipMode::Read;
    else if (value == "all")
      s.skip = SkipMode::All;
    else {
      why = "skip takes read or all";
      return false;
    }
    return true;
  }
  if (key == "scaling") {
    if (value == "sharp")
      s.scaling = Scaling::Sharp;
    else if (value == "smooth")
      s.scaling = Scaling::Smooth;
    else {
      why = "scaling takes sharp or smooth";
      return false;
    }
    return true;
  }
  // A key this code does not know passes without breaking the file.
  return true;
}

std::string ValueOf(std::string_view key, const PlayerSettings& s) {
  if (key == "music_volume") return std::to_string(s.musicVolume);
  if (key == "sound_volume") return std::to_string(s.soundVolume);
  if (key == "movie_volume") return std::to_string(s.movieVolume);
  if (key == "mute") return SwitchName(s.mute);
  if (key == "auto") return SwitchName(s.autoAdvance);
  if (key == "speech") return SwitchName(s.speech);
  if (key == "auto_delay_ms") return std::to_string(s.autoDelayMs);
  if (key == "auto_ms_per_char") return std::to_string(s.autoMsPerChar);
  // Any mode other than All is written as read, and any scaling other than Smooth as sharp.
  if (key == "skip") return s.skip == SkipMode::All ? "all" : "read";
  if (key == "scaling") return s.scaling == Scaling::Smooth ? "smooth" : "sharp";
  return {};
}

bool IsKnown(std::string_view key) {
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

// A line's key, or empty for a blank or comment line.  False when the line
// is neither and has no "=".
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  line = Trim(line);
  key = value = {};
  // Because the line is trimmed first, an indented "#" still starts a comment.
  if (line.empty() || line.front() == '#' || line.front() == ';') return true;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  // A line such as "= 5" has an empty key and is refused; "mute =" has an empty value, which Apply
  // refuses for a known key.
  return !key.empty();
}

}  // namespace

SettingsFile ParseSettings(std::string_view text, std::string& warning) {
  SettingsFile file;
  warning.clear();
  int number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counting starts at 1 and includes blank and comment lines, so the number in the warning
    // matches the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    file.lines.emplace_back(line);
    // After the first error, later lines are still kept but are no longer checked, so the warning
    // names only one line.
    if (file.broken) continue;
    std::string_view key, value;
    std::string why;
    if (line.find('\0') != std::string_view::npos)
      why = "a NUL byte";
    else if (!KeyOf(line, key, value))
      why = "not a \"key = value\" line";
    else if (!key.empty())
      Apply(key, value, file.values, why);
    if (!why.empty()) {
      file.broken = true;
      warning = "line " + std::to_string(number) + ": " + why;
    }
  }
  // Lines before the bad one may already have changed values, so all the defaults are restored.
  if (file.broken) file.values = PlayerSettings{};
  return file;
}

std::string FormatSettings(const SettingsFile& file, const PlayerSettings& values) {
  std::string out;
  // One flag for each entry of kKeys, set once that key has been written.
  bool written[std::size(kKeys)] = {};
  // The lines of a broken file are dropped, so the output is every key of kKeys with the given
  // values, in that order.
  if (!file.broken) {
    for (const std::string& line : file.lines) {
      std::string_view key, value;
      if (KeyOf(line, key, value) && IsKnown(key)) {
        for (std::size_t i = 0; i < std::size(kKeys); ++i)
          if (key == kKeys[i]) {
            // A key given twice is written once, where it stood first.
            if (written[i]) key = {};
            written[i] = true;
          }
        if (key.empty()) continue;
        // The line of a known key is rebuilt as "key = value" and loses its own spacing; for a
        // repeated key, the value written is the one read last.
        out += std::string(key) + " = " + ValueOf(key, values) + "\n";
      } else {
        // Comments, blank lines and unknown keys are copied as read; a carriage return that was
        // stripped is not written back.
        out += line + "\n";
      }
    }
  }
  // Keys the file never held follow in kKeys order; for an empty file this is the whole default
  // listing.
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (!written[i]) out += std::string(kKeys[i]) + " = " + ValueOf(kKeys[i], values) + "\n";
  return out;
}


}  // namespace kb
