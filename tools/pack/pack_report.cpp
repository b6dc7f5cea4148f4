/*
 * Sorts written files into the summary's kinds and totals them, and tells which files a game uses.
 * Add classifies a path with KindOf and adds one file and its bytes to that kind. Print writes a
 * line for each kind that has files, then the total. NamedGameFiles collects the names the
 * scenarios use, and NamedOrUsed tests a path against them.
 */
#include "pack/pack_report.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "lint/scenario_lint.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"

namespace {

// Unused slots of extensions stay null, so lookups must skip them.
struct Kind {
  const char* name;
  const char* extensions[3];
};

// The summary's kinds, in its order; the last two have no extensions.
const Kind kKinds[] = {
    {"scenarios", {".txt"}},        {"pictures", {".bmp", ".jpg", ".jpeg"}}, {"sounds", {".wav"}},
    {"MIDI music", {".mid", ".midi"}}, {"MP3 music", {".mp3"}},              {"movies", {".mpg", ".mpeg", ".avi"}},
    {"configuration and fonts", {".ini", ".ttf", ".ttc"}},                   {"CD tracks", {}},
    {"other files", {}},
};
constexpr int kCdTracks = 7, kOther = 8;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The kind of a file by its own name (a packed name without its packed
// extension).
int KindOf(const std::filesystem::path& relative) {
  if (relative.has_parent_path() && Lower(relative.begin()->string()) == "cdaudio") return kCdTracks;
  std::string name = Lower(relative.filename().string());
  // A packed name first loses its four-character packed extension, so "bg.bmp.sb1" is judged as
  // "bg.bmp", and "start.st1" becomes "start", which the next test counts as a scenario.
  for (const char* packed : {".st1", ".sb1", ".sj1", ".sw1", ".sm1", ".sp3", ".sa1"})
    if (name.size() > 4 && name.compare(name.size() - 4, 4, packed) == 0) name.resize(name.size() - 4);
  if (name == "start") return 0;
  for (int k = 0; k < kOther; ++k)
    for (const char* ext : kKinds[k].extensions) {
      if (!ext) continue;
      const std::string e(ext);
      if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return k;
    }
  if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".otf") == 0 || name.compare(name.size() - 4, 4, ".fon") == 0))
    return 6;
  return kOther;
}

// 1234567 as "1,234,567".
std::string Grouped(std::uintmax_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: with 7 digits,
    // before the second and the fifth.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

void PackReport::Add(const std::filesystem::path& relative, std::uintmax_t bytes) {
  Count& c = kinds_[KindOf(relative)];
  c.files += 1;
  c.bytes += bytes;
}

void PackReport::Print(bool unpacking) const {
  Count total;
  // The map runs in ascending kind order, so the lines follow the summary's order, and a kind with
  // no file gets no line.
  for (const auto& [kind, count] : kinds_) {
    std::printf("%-24s %6d %-5s %14s bytes\n", (std::string(kKinds[kind].name) + ":").c_str(), count.files,
                count.files == 1 ? "file" : "files", Grouped(count.bytes).c_str());
    total.files += count.files;
    total.bytes += count.bytes;
  }
  std::printf("%-24s %6d %-5s %14s bytes\n", unpacking ? "unpacked:" : "packed:", total.files,
              total.files == 1 ? "file" : "files", Grouped(total.bytes).c_str());
}

std::set<std::string> NamedGameFiles(const std::filesystem::path& gameFolder) {
  std::set<std::string> named;
  // The scenario checker runs with a headless platform installed for this call only, and the
  // platform is removed again before returning.
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  kb::LintGame(gameFolder.string(), &named);
  kb::SetPlatform(nullptr);
  return named;
}

bool NamedOrUsed(const std::set<std::string>& named, const std::filesystem::path& relative) {
  if (named.count(relative.generic_string())) return true;
  const std::string top = Lower(relative.begin()->string());
  if (relative.has_parent_path()) return top == "cdaudio" || top == "merofont";
  return top == "start.txt" || top == "mero.ini";
}
