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

namespace kb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxListFileBytes = 1 << 20;

std::string DataBase() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/kataribedori";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.local/share/kataribedori";
  return {};
}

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
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (IsStartScenarioName(it->path().filename().string()) && it->is_regular_file(error)) return true;
  return false;
}

}  // namespace

std::string RecentGamesFilePath() {
  const std::string base = DataBase();
  return base.empty() ? base : base + "/recent-games.txt";
}

std::string ReadRecentGamesFile() {
  const std::string path = RecentGamesFilePath();
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxListFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

bool WriteRecentGamesFile(std::string_view text) {
  const std::string path = RecentGamesFilePath();
  if (path.empty()) return false;
  const std::string folder = path.substr(0, path.rfind('/'));
  std::error_code error;
  fs::create_directories(folder, error);
  std::string temp = folder + "/.kb-new-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

GameFolderCheck CheckGameFolder(const std::string& hostPath, std::string& folder) {
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::absolute(hostPath, error), error);
  if (error) return GameFolderCheck::Missing;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return GameFolderCheck::Missing;
  if (fs::is_regular_file(status)) {
    if (!IsStartScenarioName(path.filename().string())) return GameFolderCheck::NotAGame;
    folder = path.parent_path().string();
    return GameFolderCheck::Game;
  }
  if (!fs::is_directory(status)) return GameFolderCheck::NotAGame;
  folder = path.string();
  return HasStartScenario(path) ? GameFolderCheck::Game : GameFolderCheck::NoStartScenario;
}

std::string LocalDateText(std::int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace kb
