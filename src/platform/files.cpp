#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/cp932.h"
#include "platform/stale_files.h"

namespace kb {
namespace {

std::string gameFolder = ".";
FolderWritableProbe writableProbe;
std::optional<bool> gameFolderWritable;  // asked once per game folder
std::string runFolder;                   // made on the first temporary copy of a read-only game
CaseMatchObserver caseMatchObserver;
FoundObserver foundObserver;
bool runFolderCleanupInstalled = false;

constexpr std::size_t kCopyChunk = 65536;  // a multiple of 4: word scrambling stays aligned
constexpr std::size_t kMaxStartScenarioBytes = std::size_t{4} << 20;  // what the game would read of it

bool LinkStat(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The temporary copies made by name in the game folder's top level.
bool IsTemporaryName(std::string_view name) {
  for (std::string_view fixed : {"jp_deco", "MP3_DECO", "MID_CPY"})
    if (EqualsIgnoringAsciiCase(name, fixed)) return true;
  constexpr std::string_view movie = "av_deco";
  if (name.size() <= movie.size() || !EqualsIgnoringAsciiCase(name.substr(0, movie.size()), movie)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(movie.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return {};
  return buf;
}

// Whether the resolved path lies in root or below it.
bool Inside(const std::string& real, const std::string& realRoot) {
  if (real.empty() || realRoot.empty()) return false;
  if (real == realRoot) return true;
  if (realRoot == "/") return real[0] == '/';
  return real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
         real[realRoot.size()] == '/';
}

// Makes the folders of path that lie below base, which must exist.
bool MakeFoldersBelow(const std::string& base, const std::string& path) {
  if (!HostFolderExists(base) || path.compare(0, base.size(), base) != 0) return false;
  for (std::size_t i = base.size() + 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return HostFolderExists(path);
}

// Where the data folder lies: below $XDG_DATA_HOME, else below
// ~/.local/share, each only when the folder the environment names (the
// root) exists: a missing home folder is never made.  Empty when there is
// none.
HostPlace FindDataPlace() { return FindHostPlace("XDG_DATA_HOME", ".local/share"); }

// The game folder's own name, as the data folder names it.
std::string GameFolderName() {
  std::string name = gameFolder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(name.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == "..") name = "game";
  return name;
}

// Eight hex digits of a hash of the start scenario's bytes (FNV-1a, 64
// bits folded to 32): the same game has them wherever it lies, two games
// almost never.  Empty when there is no start scenario.
std::optional<std::string> startHash;  // per game folder
const std::string& StartScenarioHash() {
  if (startHash) return *startHash;
  startHash.emplace();
  for (const char* name : {"start.st1", "start.txt"}) {
    auto bytes = ReadGameFileStart(name, kMaxStartScenarioBytes);
    if (!bytes) continue;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : *bytes) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3ull;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>((h >> 32) ^ h));
    *startHash = hex;
    break;
  }
  return *startHash;
}

bool dataFolderMoved = false;   // the old folder has been looked for, per game folder
bool noDataFolderSaid = false;  // the message that there is no data folder, once a run

// $XDG_DATA_HOME/kataribedori/<game folder name>-<start hash>/.  Saves an
// earlier version kept in .../<game folder name>/ are moved there the first
// time the folder is asked for.  Empty when there is no folder to put it in.
std::string DataFolder() {
  const std::string base = FindDataPlace().base;
  if (base.empty()) return {};
  const std::string name = GameFolderName();
  const std::string& hash = StartScenarioHash();
  const std::string folder = base + "/kataribedori/" + name + (hash.empty() ? "" : "-" + hash);
  if (!dataFolderMoved && !hash.empty()) {
    dataFolderMoved = true;
    const std::string old = base + "/kataribedori/" + name;
    struct stat st {};
    if (!LinkStat(folder, &st) && LinkStat(old, &st) && S_ISDIR(st.st_mode))
      rename(old.c_str(), folder.c_str());
  }
  return folder;
}

void RemoveRunFolderAtExit() { RemoveRunFolder(); }

int runFolderLock = -1;  // held while the run folder lives, so no other run sweeps it

bool MakeRunFolder() {
  if (!runFolder.empty()) return true;
  // A sweep by another run may take a folder between its making and its
  // lock: then it is made anew.
  for (int attempt = 0; attempt < 3 && runFolder.empty(); ++attempt) {
    std::string pattern = RunFolderBase() + "/kataribedori-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    const int lock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0 && HoldMadeEntry(lock, pattern)) {
      runFolder = pattern;
      runFolderLock = lock;
    } else {
      if (lock >= 0) close(lock);
      rmdir(pattern.c_str());
    }
  }
  if (runFolder.empty()) return false;
  if (!runFolderCleanupInstalled) {
    runFolderCleanupInstalled = true;
    std::atexit(RemoveRunFolderAtExit);
  }
  return true;
}

// The folder a path of an area is resolved in.  Empty when it has no
// folder yet (and `make` does not ask for one).
std::string RootFor(std::string_view path, FileArea area, bool make) {
  if (GameFolderWritable()) return gameFolder;
  if (area == FileArea::Saves) {
    std::string data = DataFolder();
    if (data.empty() && make && !noDataFolderSaid) {
      noDataFolderSaid = true;
      std::fprintf(stderr,
                   "kataribedori: the game folder cannot be written and there is no folder for saved games: "
                   "neither $XDG_DATA_HOME nor $HOME names a folder that exists (%s cannot be made)\n",
                   AreaFolder(FileArea::Saves).c_str());
    }
    if (data.empty()) return {};
    if (make && !MakeFoldersBelow(FindDataPlace().root, data)) return {};
    return data;
  }
  if (!IsTemporaryName(path)) return gameFolder;
  if (make && !MakeRunFolder()) return {};
  return runFolder;
}

// Finds the entry of folder that a CP932 component names: as written, as
// UTF-8, then ignoring ASCII case.  Entries are taken by name, links
// included (even dangling ones, which a write then replaces).  Empty when
// nothing matches.
std::string MatchComponent(const std::string& folder, std::string_view cp932) {
  std::string raw(cp932);
  std::string utf8 = Cp932ToUtf8(cp932);
  struct stat st {};
  if (LinkStat(folder + "/" + raw, &st)) return raw;
  if (LinkStat(folder + "/" + utf8, &st)) return utf8;
  std::string found;
  if (DIR* dir = opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
    // Sorted, so that two entries that differ only in case resolve the same
    // way on every run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (EqualsIgnoringAsciiCase(name, utf8) || EqualsIgnoringAsciiCase(name, raw)) {
        found = name;
        if (caseMatchObserver) caseMatchObserver(utf8, found);
        break;
      }
    }
  }
  return found;
}

std::optional<std::string> Resolve(const std::string& root, std::string_view path, bool mustExist) {
  if (path.empty() || root.empty()) return std::nullopt;
  // Absolute paths and drive letters leave the game folder.
  if (path[0] == '\\' || path[0] == '/') return std::nullopt;
  if (path.size() >= 2 && path[1] == ':') return std::nullopt;

  // Split on "\" and "/".  A "\" byte can be the second byte of a
  // double-byte character ("表" is 0x95 0x5C), so walk by characters.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size();) {
    unsigned char b = static_cast<unsigned char>(path[i]);
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (lead) {
      i += 2;
      continue;
    }
    if (b == '\\' || b == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  parts.push_back(path.substr(start));

  std::vector<std::string> resolved;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::string_view part = parts[k];
    bool last = k + 1 == parts.size();
    if (part.empty() || part == ".") {
      if (last && part.empty() && resolved.empty()) return std::nullopt;
      continue;
    }
    if (part == "..") {
      if (resolved.empty()) return std::nullopt;
      resolved.pop_back();
      continue;
    }
    std::string folder = root;
    for (const std::string& r : resolved) folder += "/" + r;
    std::string name = MatchComponent(folder, part);
    if (name.empty()) {
      if (!last || mustExist) return std::nullopt;
      name = Cp932ToUtf8(part);
    }
    resolved.push_back(name);
  }
  std::string out = root;
  std::string relative;
  for (const std::string& r : resolved) {
    out += "/" + r;
    relative += (relative.empty() ? "" : "/") + r;
  }
  if (mustExist && foundObserver) foundObserver(relative);
  return out;
}

// Opens a regular file whose real place is inside root, without blocking
// (a FIFO would otherwise wait for a writer for ever).  -1 when there is
// none; size gets the file's size.
int OpenRegularInside(const std::string& host, const std::string& root, std::uint64_t& size) {
  const std::string real = RealPath(host);
  if (!Inside(real, RealPath(root))) return -1;
  const int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// Reads at most limit + 1 bytes, so that a file that grows while it is
// read is still caught by the caller's limit.
bool ReadUpTo(int fd, std::size_t limit, std::string& out) {
  char buf[kCopyChunk];
  while (out.size() <= limit) {
    const std::size_t want = std::min(sizeof buf, limit + 1 - out.size());
    const ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Creates a private file beside hostTarget (exclusively, so it is new and
// nobody else's), lets fill write it, and renames it over hostTarget.
WriteStatus WriteBeside(const std::string& hostTarget, const std::string& root, bool durable,
                        const std::function<bool(int fd)>& fill) {
  const std::size_t slash = hostTarget.find_last_of('/');
  if (slash == std::string::npos) return WriteStatus::NotCreated;
  const std::string folder = hostTarget.substr(0, slash);
  if (!Inside(RealPath(folder), RealPath(root))) return WriteStatus::NotCreated;
  struct stat st {};
  if (LinkStat(hostTarget, &st) && S_ISDIR(st.st_mode)) return WriteStatus::NotCreated;

  // The new file is locked until it has its name, so that the start-up
  // sweep of another run leaves it alone; one such sweep may take it in
  // the instant before the lock, and then it is made anew.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    temp = folder + "/.kb-new-XXXXXX";
    fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return WriteStatus::NotCreated;
    if (!HoldMadeEntry(fd, temp)) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return WriteStatus::NotCreated;
  const int lock = dup(fd);
  WriteStatus status = lock < 0 ? WriteStatus::NotCreated : WriteStatus::Written;
  if (status == WriteStatus::Written && (fchmod(fd, 0644) != 0 || !fill(fd) || (durable && fsync(fd) != 0)))
    status = WriteStatus::WriteFailed;
  if (close(fd) != 0 && status == WriteStatus::Written) status = WriteStatus::CloseFailed;
  if (status == WriteStatus::Written && rename(temp.c_str(), hostTarget.c_str()) != 0)
    status = WriteStatus::CloseFailed;
  if (status != WriteStatus::Written) unlink(temp.c_str());
  if (lock >= 0) close(lock);
  if (status != WriteStatus::Written) return status;
  if (durable) SyncFolder(folder);
  return status;
}

}  // namespace

std::string GameDataFolder() { return DataFolder(); }

HostPlace FindHostPlace(const char* xdgVariable, const char* homeFolder) {
  if (const char* xdg = std::getenv(xdgVariable); xdg && xdg[0] == '/' && HostFolderExists(xdg)) return {xdg, xdg};
  if (const char* home = std::getenv("HOME"); home && home[0] == '/' && HostFolderExists(home))
    return {home, std::string(home) + "/" + homeFolder};
  return {};
}

bool WriteFileBelow(const std::string& root, const std::string& hostPath, std::string_view bytes) {
  const std::size_t slash = hostPath.find_last_of('/');
  if (root.empty() || slash == std::string::npos || slash == 0) return false;
  const std::string folder = hostPath.substr(0, slash);
  if (folder != root && !MakeFoldersBelow(root, folder)) return false;
  return WriteBeside(hostPath, folder, false, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }) ==
         WriteStatus::Written;
}

void SetGameFolder(const std::string& hostPath) {
  gameFolder = hostPath;
  gameFolderWritable.reset();
  startHash.reset();
  dataFolderMoved = false;
}
const std::string& GameFolder() { return gameFolder; }

void SetCaseMatchObserver(CaseMatchObserver observer) { caseMatchObserver = std::move(observer); }
void SetFoundObserver(FoundObserver observer) { foundObserver = std::move(observer); }

void SetFolderWritableProbe(FolderWritableProbe probe) {
  writableProbe = std::move(probe);
  gameFolderWritable.reset();
}

bool GameFolderWritable() {
  if (!gameFolderWritable) {
    gameFolderWritable = writableProbe ? writableProbe(gameFolder) : access(gameFolder.c_str(), W_OK) == 0;
  }
  return *gameFolderWritable;
}

std::string AreaFolder(FileArea area) {
  if (GameFolderWritable()) return gameFolder;
  if (area != FileArea::Saves) return gameFolder;
  const std::string data = DataFolder();
  if (!data.empty()) return data;
  // Where the folder would be, for the messages that say saving failed.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = xdg && xdg[0] == '/' ? std::string(xdg)
                           : home && home[0] == '/' ? std::string(home) + "/.local/share"
                                                    : std::string("~/.local/share");
  return base + "/kataribedori/" + GameFolderName();
}

const std::string& RunFolder() { return runFolder; }

void RemoveRunFolder() {
  if (runFolder.empty()) return;
  if (DIR* dir = opendir(runFolder.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    closedir(dir);
    for (const std::string& name : names)
      if (name != "." && name != "..") unlink((runFolder + "/" + name).c_str());
  }
  rmdir(runFolder.c_str());
  runFolder.clear();
  if (runFolderLock >= 0) close(runFolderLock);
  runFolderLock = -1;
}

std::string SweptFolder() { return runFolder.empty() ? gameFolder : runFolder; }

std::string RunFolderBase() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && dir[0] == '/' && HostFolderExists(dir)) return dir;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/' && HostFolderExists(tmp)) return tmp;
  return "/tmp";
}

int SweepStaleFiles() {
  int removed = SweepHalfWrittenFiles(gameFolder);
  const std::string saves = AreaFolder(FileArea::Saves);
  if (!saves.empty() && saves != gameFolder) removed += SweepHalfWrittenFiles(saves);
  return removed + SweepRunFolders(RunFolderBase());
}

std::optional<std::string> ResolveGamePath(std::string_view path, bool mustExist, FileArea area) {
  const std::string root = RootFor(path, area, !mustExist);
  auto host = Resolve(root, path, mustExist);
  if (!host) return host;
  if (!mustExist) {
    // The folder's real path and the name: the same path a file that
    // exists resolves to, also once it has gone.
    const std::size_t slash = host->find_last_of('/');
    const std::string folder = RealPath(host->substr(0, slash));
    if (!Inside(folder, RealPath(root))) return std::nullopt;
    return folder + host->substr(slash);
  }
  // A library that opens the answer by name must neither leave the folder
  // nor block on a FIFO: the real path of a regular file or a folder only.
  const std::string real = RealPath(*host);
  if (!Inside(real, RealPath(root))) return std::nullopt;
  struct stat st {};
  if (stat(real.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return std::nullopt;
  return real;
}

PathKind ProbeGamePath(std::string_view path, FileArea area) {
  const std::string root = RootFor(path, area, false);
  auto host = Resolve(root, path, true);
  if (!host) return PathKind::Missing;
  const std::string real = RealPath(*host);
  if (!Inside(real, RealPath(root))) return PathKind::Missing;
  struct stat st {};
  if (stat(real.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Missing;
}

FileRead ReadGameFileLimited(std::string_view path, std::size_t limit, FileArea area) {
  FileRead result;
  const std::string root = RootFor(path, area, false);
  auto host = Resolve(root, path, true);
  if (!host) return result;
  std::uint64_t size = 0;
  const int fd = OpenRegularInside(*host, root, size);
  if (fd < 0) return result;
  if (size > limit) {
    close(fd);
    result.status = ReadStatus::TooLarge;
    return result;
  }
  result.bytes.reserve(static_cast<std::size_t>(size));
  const bool ok = ReadUpTo(fd, limit, result.bytes);
  close(fd);
  if (!ok) {
    result.bytes.clear();
    return result;
  }
  if (result.bytes.size() > limit) {
    result.bytes.clear();
    result.status = ReadStatus::TooLarge;
    return result;
  }
  result.status = ReadStatus::Read;
  return result;
}

std::optional<std::string> ReadGameFile(std::string_view path, std::size_t limit) {
  FileRead read = ReadGameFileLimited(path, limit);
  if (read.status != ReadStatus::Read) return std::nullopt;
  return std::move(read.bytes);
}

std::optional<std::string> ReadGameFileStart(std::string_view path, std::size_t maxBytes) {
  const std::string root = RootFor(path, FileArea::Game, false);
  auto host = Resolve(root, path, true);
  if (!host) return std::nullopt;
  std::uint64_t size = 0;
  const int fd = OpenRegularInside(*host, root, size);
  if (fd < 0) return std::nullopt;
  std::string data;
  const bool ok = maxBytes == 0 || ReadUpTo(fd, maxBytes - 1, data);
  close(fd);
  if (!ok) return std::nullopt;
  return data;
}

WriteStatus WriteGameFileStatus(std::string_view path, std::string_view bytes, FileArea area, bool durable) {
  const std::string root = RootFor(path, area, true);
  auto host = Resolve(root, path, false);
  if (!host) return WriteStatus::NotCreated;
  return WriteBeside(*host, root, durable, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

bool WriteGameFile(std::string_view path, std::string_view bytes, FileArea area, bool durable) {
  return WriteGameFileStatus(path, bytes, area, durable) == WriteStatus::Written;
}

bool DeleteGameFile(std::string_view path, FileArea area) {
  const std::string root = RootFor(path, area, false);
  auto host = Resolve(root, path, true);
  if (!host) return false;
  const std::size_t slash = host->find_last_of('/');
  if (!Inside(RealPath(host->substr(0, slash)), RealPath(root))) return false;
  struct stat st {};
  if (!LinkStat(*host, &st) || S_ISDIR(st.st_mode)) return false;
  return unlink(host->c_str()) == 0;
}

bool CopyGameFile(std::string_view source, std::string_view target, const CopyTransform& transform,
                  std::uint64_t maxBytes) {
  const std::string sourceRoot = RootFor(source, FileArea::Game, false);
  auto sourceHost = Resolve(sourceRoot, source, true);
  if (!sourceHost) return false;
  std::uint64_t size = 0;
  const int in = OpenRegularInside(*sourceHost, sourceRoot, size);
  if (in < 0) return false;
  bool ok = size > 0 && size <= std::min(maxBytes, kMaxCopyFileBytes);
  if (ok) {
    const std::string targetRoot = RootFor(target, FileArea::Game, true);
    auto targetHost = Resolve(targetRoot, target, false);
    ok = targetHost && WriteStatus::Written == WriteBeside(*targetHost, targetRoot, false, [&](int out) {
           char buf[kCopyChunk];
           std::uint64_t offset = 0;
           while (offset < size) {
             const ssize_t n = read(in, buf, sizeof buf);
             if (n < 0 && errno == EINTR) continue;
             if (n <= 0) return false;
             const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), size - offset);
             if (transform) transform(buf, static_cast<std::size_t>(count), offset);
             if (!WriteAll(out, buf, static_cast<std::size_t>(count))) return false;
             offset += count;
           }
           return true;
         });
  }
  close(in);
  return ok;
}

std::optional<std::vector<FolderEntry>> ListGameFolder(std::string_view path) {
  auto host = path.empty() ? std::optional<std::string>(gameFolder) : ResolveGamePath(path, true);
  if (!host) return std::nullopt;
  DIR* dir = opendir(host->c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    bool isFolder = stat((*host + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({Utf8ToCp932(name), isFolder});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::string AbsoluteHostPath(const std::string& path) {
  std::string real = RealPath(path);
  return real.empty() ? path : real;
}

bool HostFolderExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostCurrentFolder() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) return buf;
  return ".";
}

bool SetHostCurrentFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace kb
