#pragma once
// Files of the game folder.  Scenarios name files the Windows way, in CP932:
// "bg\夕焼け.bmp", with "\" between folders and any letter case.  These
// functions resolve such a name inside the game folder: "\" and "/" both
// separate components; each component is matched against the folder's
// entries as written, then converted to UTF-8, then without regard to ASCII
// letter case.  A name that would leave the game folder (an absolute path,
// a drive letter, ".." above the folder) is treated as missing, so a game
// can neither read nor write files elsewhere.
//
// A game folder is downloaded from anywhere, so every access assumes it may
// be hostile:
// - Reading follows links only while their target stays inside the folder
//   (the game's own folders may be links inside it); only regular files
//   are read (a FIFO, device or folder is "missing"), opened without
//   blocking, and the size is checked before anything is read.
// - Writing never goes through a link: the bytes go to a private new file
//   beside the target, which is then renamed over the target's name.  A
//   link of that name is replaced, never followed, and a reader (or a
//   crash) never meets half a file.
//
// Where files are written: the game folder when it can be written.  When
// it cannot (a mounted disc image, a read-only install), saved games go to
// a data folder of their own, $XDG_DATA_HOME/kataribedori/<game folder
// name>-<hash of the start scenario>/ (so that games named alike never
// share it and a moved game keeps it), and the temporary copies ("jp_deco", "MP3_DECO", "MID_CPY",
// "av_deco<n>") to a private folder of this run under $XDG_RUNTIME_DIR (or
// the system's temporary folder), removed when the program ends.  Callers
// keep naming temporary files as if they lay in the game folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

// Sizes above which a file is refused before anything is read or
// allocated.  Pictures: far above any picture the screen can use.  Copies:
// the unscrambled or plain copies of music, sounds and movies, which are
// streamed and never held whole.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{64} << 20;
inline constexpr std::uint64_t kMaxCopyFileBytes = std::uint64_t{1} << 30;
// A MIDI file is a list of notes: a few hundred kilobytes for a long tune.
// The synthesiser reads it whole, so a larger one is refused.
inline constexpr std::uint64_t kMaxMidiFileBytes = std::uint64_t{8} << 20;

// The game folder, an absolute host path.  All game paths are relative to it.
void SetGameFolder(const std::string& hostPath);
const std::string& GameFolder();

// Whether the game folder can be written, asked once per game folder.  The
// probe is replaceable so that tests can make a folder read-only even for
// a user (root) whom permissions do not stop.
using FolderWritableProbe = std::function<bool(const std::string& hostFolder)>;
void SetFolderWritableProbe(FolderWritableProbe probe);  // empty: the system's answer
bool GameFolderWritable();

// Where a group of files lives.  Game: the game folder (temporary copies
// go to the run folder when the game folder is read-only).  Saves: saved
// games and their scrambling copies, in the game folder or the data folder.
enum class FileArea { Game, Saves };

// The host folder of an area as it stands now (the data folder is made on
// the first write).
std::string AreaFolder(FileArea area);
// The private folder of this run's temporary copies; empty while there is
// none.  Removed with everything in it by RemoveRunFolder (every way out
// of the program calls it).
const std::string& RunFolder();
void RemoveRunFolder();
// The folder the sweeper cleans after the game: the run folder when there
// is one, else the game folder.
std::string SweptFolder();
// The folder the run folders are made in: $XDG_RUNTIME_DIR, else $TMPDIR,
// else /tmp (the first that exists).
std::string RunFolderBase();
// At start-up: removes what killed runs left and no live run holds, the
// half-written files beside the game's files and saves and the run
// folders (see stale_files.h).  Answers how many entries went.
int SweepStaleFiles();

// The host path of a game path.  With mustExist the whole path must name an
// existing regular file or folder inside the area, and the answer is its
// real path (links resolved), fit to be handed to a library that opens it
// by name; otherwise the folders must exist and the last component may be
// new (its name is converted to UTF-8 when no entry matches).
std::optional<std::string> ResolveGamePath(std::string_view cp932Path, bool mustExist,
                                           FileArea area = FileArea::Game);

// Missing also covers what may not be read: FIFOs, devices, and links that
// lead out of the area.
enum class PathKind { Missing = 0, Folder = 1, File = 2 };
PathKind ProbeGamePath(std::string_view cp932Path, FileArea area = FileArea::Game);

enum class ReadStatus { Read, Missing, TooLarge };
struct FileRead {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
};
// The whole file when it holds at most `limit` bytes; TooLarge (nothing
// read) when it holds more.
FileRead ReadGameFileLimited(std::string_view cp932Path, std::size_t limit,
                             FileArea area = FileArea::Game);
// Whole-file access.  nullopt when the file cannot be read or is larger
// than `limit`.
std::optional<std::string> ReadGameFile(std::string_view cp932Path, std::size_t limit = kMaxPictureFileBytes);
// At most the first maxBytes bytes of a file (fewer when it is shorter).
std::optional<std::string> ReadGameFileStart(std::string_view cp932Path, std::size_t maxBytes);

// Writes the file under a private name and renames it over cp932Path.
// Durable: the data reach the disk before the rename and the rename before
// the answer, so that after a crash the name holds the old file or the new
// one, whole.  False leaves what stood under the name untouched.
bool WriteGameFile(std::string_view cp932Path, std::string_view bytes, FileArea area = FileArea::Game,
                   bool durable = false);
// The same, saying where a failure happened: the new file could not be
// made, written (or flushed), or closed and put in place.
enum class WriteStatus { Written, NotCreated, WriteFailed, CloseFailed };
WriteStatus WriteGameFileStatus(std::string_view cp932Path, std::string_view bytes,
                                FileArea area = FileArea::Game, bool durable = false);
// Removes a file or a link (never a link's target, never a folder).
bool DeleteGameFile(std::string_view cp932Path, FileArea area = FileArea::Game);

// Streams source into a new target, passing each piece through transform
// (offset: where the piece begins in the file) on the way.  The target is
// written as WriteGameFile writes.  False when the source cannot be read,
// is empty or larger than maxBytes, or the target cannot be written; the
// target is then untouched.
using CopyTransform = std::function<void(char* bytes, std::size_t count, std::uint64_t offset)>;
bool CopyGameFile(std::string_view source, std::string_view target, const CopyTransform& transform,
                  std::uint64_t maxBytes = kMaxCopyFileBytes);

// Told of every component of a game path that matched an entry only
// without regard to letter case: the name as written (UTF-8) and the
// entry's own.  The scenario checker warns of these, as they work here but
// not where names are compared exactly.  Empty: nobody is told.
using CaseMatchObserver = std::function<void(const std::string& written, const std::string& entry)>;
void SetCaseMatchObserver(CaseMatchObserver observer);
// Told of every game path that named an existing file or folder: its path
// inside the area's folder (UTF-8, "/" between folders, as on disk).  The
// packer learns from it which files the scenarios name.  Empty: nobody is
// told.
using FoundObserver = std::function<void(const std::string& relativePath)>;
void SetFoundObserver(FoundObserver observer);

struct FolderEntry {
  std::string name;  // CP932, as a scenario would write it
  bool isFolder = false;
};
// The entries of a game folder (without "." and ".."), sorted by name so
// that every run sees the same order.  nullopt when it is not a folder.
std::optional<std::vector<FolderEntry>> ListGameFolder(std::string_view cp932Path);

// Where the program's files outside a game lie: `root` is the folder
// $`xdgVariable` names (XDG_DATA_HOME, XDG_CONFIG_HOME), else HOME, and only
// one that exists, as a missing home folder is never made; `base` is the
// folder below it that holds kataribedori's folder ($XDG_… itself, or
// HOME/`homeFolder`, such as ".local/share").  Both empty when there is none.
struct HostPlace {
  std::string root, base;
};
HostPlace FindHostPlace(const char* xdgVariable, const char* homeFolder);

// Writes a file of the program's own (the player's settings, the list of
// games, seen lines) whole: under a private name beside hostPath, renamed
// over it.  The folders between root, which must exist, and the file are
// made.  False when it cannot be written.
bool WriteFileBelow(const std::string& root, const std::string& hostPath, std::string_view bytes);

// The game's own folder in the data folder, $XDG_DATA_HOME/kataribedori/
// <game folder name>-<start scenario hash> (not made here); empty when there
// is no home.
std::string GameDataFolder();

// Host-path helpers for the entry point.
std::string AbsoluteHostPath(const std::string& path);
bool HostFolderExists(const std::string& path);
std::string HostCurrentFolder();
bool SetHostCurrentFolder(const std::string& path);

}  // namespace kb
