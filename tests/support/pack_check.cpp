#include "support/pack_check.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kbtest {

namespace fs = std::filesystem;

namespace {

bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// A box only plain mode shows: the notice that the game is being written,
// and the colour question of a full-screen game.
bool PlainOnlyBox(const TraceEvent& e) {
  const std::string text = e.Text("text");
  return e.ev == "messagebox" &&
         (StartsWith(text, "このソフトは\n簡単ゲーム") || StartsWith(text, "●画面カラーの設定"));
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// A game folder the packer takes whole, quickly: regular files of a few
// megabytes and folders only (the huge files of the limit tests are left
// to those tests).
bool PlainFilesAndFolders(const std::string& folder) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status s = it->symlink_status(ec);
    if (ec || (!fs::is_regular_file(s) && !fs::is_directory(s))) return false;
    if (fs::is_regular_file(s) && it->file_size(ec) > (std::uintmax_t{16} << 20)) return false;
  }
  return !ec;
}

// One line per event, its fields in order, file names without the packed
// extensions and the game folder named alike.
// The error page shows the scenario's file name, so its frames differ.
std::vector<std::string> Story(const std::vector<TraceEvent>& trace, bool withFrames,
                               const std::string& folder, const std::string& plainFolder) {
  std::vector<std::string> lines;
  for (const TraceEvent& e : trace) {
    if (e.ev == "error") withFrames = false;
    // The copy that unscrambles a packed game's JPEG picture.
    const bool jpegCopy = e.ev == "file" && e.Text("name") == "jp_deco";
    if (PlainOnlyBox(e) || jpegCopy || (!withFrames && e.ev == "present")) continue;
    std::string line = std::to_string(e.t) + " " + e.ev;
    for (const auto& [key, value] : e.number)
      if (key != "t" && !(key == "frame" && !withFrames)) line += " " + key + "=" + std::to_string(value);
    for (auto [key, value] : e.text) {
      if (key == "ev") continue;
      ReplaceAll(value, folder, plainFolder);
      ReplaceAll(value, "start.st1", "start.txt");
      for (const char* ext : {".st1", ".sb1", ".sj1", ".sw1", ".sm1", ".sp3", ".sa1"})
        ReplaceAll(value, ext, "");
      line += " " + key + "=" + value;
    }
    lines.push_back(line);
  }
  return lines;
}

// The script for the packed run: the answers queued at its top for boxes
// only plain mode shows are left out.
std::string PackedScript(const std::string& script, const std::vector<TraceEvent>& plainTrace) {
  std::vector<bool> plainOnly;
  for (const TraceEvent& e : plainTrace)
    if (e.ev == "messagebox") plainOnly.push_back(PlainOnlyBox(e));
  std::istringstream in(script);
  std::string out, line;
  std::size_t answer = 0;
  bool top = true;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    const bool ignored = first == std::string::npos || line[first] == '#';
    if (top && !ignored) {
      if (line.compare(first, 6, "answer") == 0) {
        const bool skip = answer < plainOnly.size() && plainOnly[answer];
        ++answer;
        if (skip) continue;
      } else {
        top = false;
      }
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::unique_ptr<PackCheck> PackCheck::Begin(const std::string& executable, const std::string& gameFolder) {
  if (std::getenv("KB_PACK_CHECK") == nullptr || executable != GameExecutable()) return nullptr;
  const fs::path folder(gameFolder);
  std::error_code ec;
  if (!fs::is_regular_file(folder / "start.txt", ec) || fs::exists(folder / "start.st1", ec) ||
      !PlainFilesAndFolders(gameFolder))
    return nullptr;
  auto check = std::unique_ptr<PackCheck>(new PackCheck);
  check->executable_ = executable;
  check->plainFolder_ = fs::absolute(folder).lexically_normal().string();
  while (check->plainFolder_.size() > 1 && check->plainFolder_.back() == '/') check->plainFolder_.pop_back();
  // The copy has the plain folder's name, as the data folder is named
  // after it.
  const std::string packed = check->PackedFolder();
  const std::string err = check->work_.path() + "/pack.txt";
  const std::string cmd =
      std::string(KB_PACK_EXECUTABLE) + " '" + gameFolder + "' '" + packed + "' 2>'" + err + "'";
  // A game the packer refuses (a scenario it cannot store, say) says so
  // itself, and the packer's own tests cover that.  Files it does not know
  // (saved games of an earlier run, most often) are copied as they are,
  // and a packed game does not read a plain game's saves.
  if (gameFolder.find('\'') != std::string::npos || std::system(cmd.c_str()) != 0) return nullptr;
  std::ifstream in(err);
  std::stringstream listed;
  listed << in.rdbuf();
  if (listed.str().find("not a game file") != std::string::npos) return nullptr;
  return check;
}

void PackCheck::Compare(const std::string& script, const std::vector<std::string>& extraArgs,
                        const RunResult& plain) {
  std::vector<std::string> args = extraArgs;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--audio") args[i + 1] = work_.path() + "/packed.wav";
  // A game refused for the place of its folder, or ended at plain mode's
  // colour question, has nothing to compare, nor has a bad command line.
  if (plain.exitCode == 2) return;
  for (const TraceEvent& e : plain.trace)
    if ((PlainOnlyBox(e) && e.Text("answer") == "cancel") ||
        StartsWith(e.Text("text"), "●このゲームのフォルダのある位置が深すぎる"))
      return;
  const std::string packedFolder = PackedFolder();
  // The packed copy keeps what a read-only run saves in a data folder of
  // its own, out of the test's sight (when the test names one at all).
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const std::string savedDataHome = dataHome ? dataHome : "";
  if (dataHome) setenv("XDG_DATA_HOME", work_.path().c_str(), 1);
  const RunResult packed =
      RunHeadlessProgram(executable_, packedFolder, PackedScript(script, plain.trace), args);
  if (dataHome) setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
  // Plain mode's colour question may choose 24-bit colour, which a packed
  // game never uses; then only the frames differ.
  bool sameColours = true;
  for (const TraceEvent& e : plain.trace)
    if (PlainOnlyBox(e) && StartsWith(e.Text("text"), "●画面カラー") && e.Text("answer") == "yes")
      sameColours = false;
  const auto plainStory = Story(plain.trace, sameColours, plainFolder_, plainFolder_);
  const auto packedStory = Story(packed.trace, sameColours, packedFolder, plainFolder_);
  EXPECT_EQ(packed.exitCode, plain.exitCode) << "the packed game ended otherwise: " << packed.stderrText;
  std::size_t i = 0;
  while (i < plainStory.size() && i < packedStory.size() && plainStory[i] == packedStory[i]) ++i;
  if (i < plainStory.size() || i < packedStory.size())
    ADD_FAILURE() << "the packed game " << plainFolder_ << " plays otherwise from event " << i
                  << ":\n  plain:  " << (i < plainStory.size() ? plainStory[i] : "(end)")
                  << "\n  packed: " << (i < packedStory.size() ? packedStory[i] : "(end)");
}

}  // namespace kbtest
