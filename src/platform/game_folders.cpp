/*
 * Finds where the list of games played before is kept and reads and writes it, tells whether a
 * path given to the window is a game, and formats a time as local date text. The list's path is
 * built from DataPlace's base, and writes are passed DataPlace's root as the folder to write
 * below. CheckGameFolder resolves the path before it looks at it. A path is a game when it is a
 * folder holding a start scenario or is such a file, with the name matched in any letter case.
 */
#include "platform/game_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxListFileBytes = 1 << 20;

HostPlace DataPlace() { return FindHostPlace("XDG_DATA_HOME", ".local/share"); }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

bool IsStartScenarioName(const std::string& name) {
  const std::string lower = Lower(name);
  return lower == "start.st1" || lower == "start.txt";
}

bool HasStartScenario(const fs::path& folder) {
  std::error_code error;
  // A folder that cannot be listed counts as having no start scenario, and an entry with a start
  // scenario's name counts only if it is a regular file.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (IsStartScenarioName(it->path().filename().string()) && it->is_regular_file(error)) return true;
  return false;
}

}  // namespace

std::string RecentGamesFilePath() {
  const std::string base = DataPlace().base;
  // An empty base gives an empty path, which the reader and the writer take as "no file".
  return base.empty() ? base : base + "/kataribedori/recent-games.txt";
}

std::string ReadRecentGamesFile() {
  const std::string path = RecentGamesFilePath();
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  // One read into a buffer of the cap, shrunk to what arrived: a 3 MiB file yields its first 1
  // MiB, and a missing file yields nothing.
  std::string text(kMaxListFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

bool WriteRecentGamesFile(std::string_view text) {
  const std::string path = RecentGamesFilePath();
  return !path.empty() && WriteFileBelow(DataPlace().root, path, text);
}

GameFolderCheck CheckGameFolder(const std::string& hostPath, std::string& folder) {
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::absolute(hostPath, error), error);
  if (error) return GameFolderCheck::Missing;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return GameFolderCheck::Missing;
  // A start scenario given as a file names its folder, so "/g/Start.ST1" gives folder "/g" and
  // Game.
  if (fs::is_regular_file(status)) {
    if (!IsStartScenarioName(path.filename().string())) return GameFolderCheck::NotAGame;
    folder = path.parent_path().string();
    return GameFolderCheck::Game;
  }
  // Anything that is neither a file nor a folder leaves `folder` untouched.
  if (!fs::is_directory(status)) return GameFolderCheck::NotAGame;
  folder = path.string();
  // `folder` is set even without a start scenario, so the caller can still name it.
  return HasStartScenario(path) ? GameFolderCheck::Game : GameFolderCheck::NoStartScenario;
}

std::string LocalDateText(std::int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  // A time that localtime_r cannot convert gives an empty string.
  if (!localtime_r(&t, &local)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace kb
