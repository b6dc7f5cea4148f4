// Saved games through the real executable: the bytes on disk, the checks a
// load makes, the confirming forms, scrambled saves, saves that survive a
// kill at any moment, and a game folder that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/game_fixture.h"
#include "support/picture_files.h"

using kbtest::Sjis;
using kbtest::TempFolder;
namespace fs = std::filesystem;

namespace {

const char* const kWindowIni = "＃ウインドウ\n＃注意オフ\n";

// The lines of a save file as UTF-8, each with its CR LF.
std::string SaveLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += Sjis(l) + "\r\n";
  return out;
}

// The file of a game with A = a and 名前 = name, saved from start.txt at
// depth 0 on line `counter`.
std::string SavedFile(int a, const std::string& name, int counter) {
  return SaveLines({"－－－－－－－－－－－－カタリベドリ変数データ", "1", "Ａ", std::to_string(a),
                    "－－－－－－－－－－－－カタリベドリ文字変数データ", "1", "名前", name,
                    "－－－－－－別シナリオ履歴", "0", "start.txt", "0", "－－－－－今の行数",
                    std::to_string(counter), "－－－－－－－－－－－－カタリベドリデータ終了"});
}

const char* const kDeclarations = "＃変数宣言\nＡ\n\n＃変数宣言文字\n名前\n\n";  // lines 1-6

struct Page {
  std::string message, detail;
};

std::vector<Page> Pages(const kbtest::RunResult& run) {
  std::vector<Page> pages;
  for (const auto& e : run.Events("error")) {
    if (e.Text("message") == "シナリオが終了しました。") break;
    pages.push_back({e.Text("message"), e.Text("detail")});
  }
  return pages;
}

// Runs the start scenario, dismissing up to `clicks` pages.
kbtest::RunResult RunGame(const TempFolder& game, const std::string& start, int clicks = 4,
                      const std::vector<std::string>& extra = {}) {
  game.WriteText("start.txt", start);
  std::string script = "wait\n";
  for (int i = 0; i < clicks; ++i) script += "click 1 1\nwait\n";
  return kbtest::RunHeadless(game.path(), script, extra);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveGame, EmptyVariablesFileLineByLine) {
  TempFolder game;
  game.WriteText("mero.ini", kWindowIni);
  auto run = RunGame(game, "＃セーブ\nsave1.dat\n＃クリック待ち\n", 0);
  EXPECT_TRUE(Pages(run).empty());
  EXPECT_EQ(game.ReadBytes("save1.dat"),
            SaveLines({"－－－－－－－－－－－－カタリベドリ変数データ", "0",
                       "－－－－－－－－－－－－カタリベドリ文字変数データ", "0", "－－－－－－別シナリオ履歴", "0",
                       "start.txt", "0", "－－－－－今の行数", "1",
                       "－－－－－－－－－－－－カタリベドリデータ終了"}));
  const auto files = run.Events("file");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Text("op"), "write");
  EXPECT_EQ(files[0].Text("name"), "save1.dat");
}

TEST(SaveGame, ValuesRoundTripAndRestoreContinuesAfterTheSaveInASubScenario) {
  TempFolder game;
  game.WriteText("mero.ini", kWindowIni);
  // The sub-scenario saves; the line after the save shows A through a
  // report naming 見:A:.  The empty line is skipped by a confirming load.
  game.WriteText("sub.txt", "＃セーブ\ns.dat\n\n見［Ａ］＝0\n");
  const std::string start = std::string(kDeclarations) +
                            "＃ロード確認復帰\ns.dat\n初回\n"  // 7-9
                            "＃ラベル\n初回\n"                   // 10-11
                            "Ａ＝５\n＃文字変数代入\n名前\n”（名前）”太郎\n"
                            "＃別シナリオ\nsub.txt\n";
  auto first = RunGame(game, start, 1);
  ASSERT_FALSE(Pages(first).empty());
  EXPECT_EQ(Pages(first)[0].detail, "見:5:");
  const std::string saved = game.ReadBytes("s.dat");
  EXPECT_NE(saved.find(Sjis("Ａ\r\n5\r\n")), std::string::npos);
  EXPECT_NE(saved.find(Sjis("名前\r\n太郎\r\n")), std::string::npos);
  EXPECT_NE(saved.find(Sjis("start.txt\r\n16\r\nsub.txt\r\n0\r\n－－－－－今の行数\r\n1\r\n")),
            std::string::npos);

  // The second run finds the file, loads it with its history and goes on
  // in the sub-scenario after the save command, with A restored.
  auto second = RunGame(game, start, 1);
  const auto errors = second.Events("error");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].Text("detail"), "見:5:");
  EXPECT_EQ(errors[0].Text("scenario"), "sub.txt");
  EXPECT_EQ(errors[0].Number("line"), 4);
  EXPECT_EQ(game.ReadBytes("s.dat"), saved);
}

TEST(SaveGame, ConfirmingForms) {
  const struct Case {
    const char* name;
    bool fileThere;
    std::string start;
    std::string report;  // the detail of the first page: which way it went
    bool written;
  } cases[] = {
      {"save, no file: saves", false, "＃セーブ確認\ns.dat\nあり\n見［１］＝0\n＃ラベル\nあり\n見［２］＝0\n", "見:1:", true},
      {"save, file there: jumps", true, "＃セーブ確認\ns.dat\nあり\n見［１］＝0\n＃ラベル\nあり\n見［２］＝0\n", "見:2:", false},
      {"load, no file: jumps", false, "＃ロード確認\ns.dat\nなし\n見［１］＝0\n＃ラベル\nなし\n見［２］＝0\n", "見:2:", false},
      {"load, file there: loads, then after the label line", true,
       "＃ロード確認\ns.dat\nなし\n見［Ａ］＝0\n＃ラベル\nなし\n見［２］＝0\n", "見:9:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder game;
    game.WriteText("mero.ini", kWindowIni);
    const std::string old = SavedFile(9, "x", 1);
    if (c.fileThere) game.WriteBytes("s.dat", old);
    auto run = RunGame(game, kDeclarations + c.start, 1);
    const auto pages = Pages(run);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].detail, c.report);
    if (c.fileThere) {
      EXPECT_EQ(game.ReadBytes("s.dat"), old);
    } else {
      EXPECT_EQ(game.Exists("s.dat"), c.written);
    }
  }
}

TEST(LoadGame, DamagedOrForeignFilesAreRefusedAndChangeNothing) {
  const std::string good = SavedFile(7, "花子", 20);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(Sjis(from)), Sjis(from).size(), Sjis(to));
    return s;
  };
  const std::string pathOf = "\\s.dat";
  const struct Case {
    const char* name;
    std::string file;
    std::string message;
    bool restore;
  } cases[] = {
      {"not a save", "hello\r\n", "データ形式が 違います", false},
      {"no footer", good.substr(0, good.size() - 20), "フッター が破壊されています", false},
      {"count mismatch", replaced("変数データ\r\n1\r\nＡ\r\n7\r\n", "変数データ\r\n2\r\nＡ\r\n7\r\nＢ\r\n1\r\n"),
       "このデータは現在のゲームデータではありません", false},
      {"name mismatch", replaced("\r\nＡ\r\n", "\r\nＢ\r\n"), "このデータは現在のゲームデータではありません", false},
      {"count not a number", replaced("変数データ\r\n1\r\n", "変数データ\r\nx\r\n"),
       " カタリベドリ文字変数データが破壊されています", false},
      {"negative count", replaced("変数データ\r\n1\r\n", "変数データ\r\n-1\r\n"),
       " カタリベドリ文字変数データが破壊されています", false},
      {"huge string count", replaced("文字変数データ\r\n1\r\n", "文字変数データ\r\n99999999999\r\n"),
       "シナリオ履歴データ が破壊されています", false},
      {"value not a number", replaced("Ａ\r\n7\r\n", "Ａ\r\n7x\r\n"), "データ形式が 違います", false},
      {"210-byte line", replaced("花子", std::string(210, 'a')), "１行のデータが長すぎます（データ破壊）", false},
      {"depth above the call levels", replaced("履歴\r\n0\r\n", "履歴\r\n5000\r\n"),
       "シナリオ復帰データが破壊されています", true},
      {"negative depth", replaced("履歴\r\n0\r\n", "履歴\r\n-1\r\n"), "シナリオ復帰データが破壊されています", true},
      {"counter outside the scenario", replaced("行数\r\n20\r\n", "行数\r\n4000\r\n"),
       "シナリオ復帰データが破壊されています", true},
      {"counter not a number", replaced("行数\r\n20\r\n", "行数\r\n２０\r\n"), "シナリオ復帰データが破壊されています",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder game;
    game.WriteText("mero.ini", kWindowIni);
    game.WriteBytes("s.dat", c.file);
    // A holds 3 before the load and must still hold it after.
    auto run = RunGame(game, std::string(kDeclarations) + "Ａ＝３\n" + (c.restore ? "＃ロード復帰\n" : "＃ロード\n") +
                             "s.dat\n見［Ａ］＝0\n", 2);
    const auto pages = Pages(run);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].message, c.message);
    EXPECT_EQ(pages[1].detail, "見:3:");
  }
}

TEST(SaveGame, ScrambledSavesOnDiskAndBack) {
  TempFolder game;
  game.WriteText("mero.ini", std::string(kWindowIni) + "＃セーブ\n");
  std::string start = Sjis(std::string(kDeclarations) + "Ａ＝４\n＃セーブ\ns.dat\nＡ＝０\n＃ロード\ns.dat\n見［Ａ］＝0\n");
  for (char& c : start) c = static_cast<char>(c ^ 0x9D);
  game.WriteBytes("start.st1", start);
  auto run = kbtest::RunHeadless(game.path(), "wait\n");
  const auto pages = Pages(run);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].detail, "見:4:");
  std::string onDisk = game.ReadBytes("s.dat");
  for (char& c : onDisk) c = static_cast<char>(c ^ 0x9D);
  EXPECT_EQ(onDisk.substr(0, Sjis("－－－－－－－－－－－－カタリベドリ変数データ\r\n").size()),
            Sjis("－－－－－－－－－－－－カタリベドリ変数データ\r\n"));
  EXPECT_NE(onDisk.find(Sjis("Ａ\r\n4\r\n")), std::string::npos);
  EXPECT_FALSE(game.Exists("SAV_D_DMY"));
  EXPECT_FALSE(game.Exists("LOD_D_DMY"));
}

// Whether bytes are one whole save of the saving loop below: A's value
// line, the history and the footer all present.
bool WholeSave(const std::string& bytes) {
  return bytes.rfind(Sjis("－－－－－－－－－－－－カタリベドリ変数データ\r\n1\r\nＡ\r\n"), 0) == 0 &&
         bytes.size() >= Sjis("－－－－－－－－－－－－カタリベドリデータ終了\r\n").size() &&
         bytes.compare(bytes.size() - Sjis("－－－－－－－－－－－－カタリベドリデータ終了\r\n").size(),
                       std::string::npos, Sjis("－－－－－－－－－－－－カタリベドリデータ終了\r\n")) == 0;
}

TEST(SaveGame, AKillAtAnyMomentLeavesTheOldOrTheNewSave) {
  TempFolder game;
  game.WriteText("mero.ini", kWindowIni);
  game.WriteText("start.txt", "＃変数宣言\nＡ\n\n＃ラベル\n上\nＡ＝Ａ＋１\n＃セーブ\ns.dat\n＃ＧＯ\n上\n");
  TempFolder work;
  work.WriteBytes("script", "wait\n");
  const std::string trace = work.path() + "/trace";
  std::mt19937 random(12345);
  int kills = 0, seen = 0;
  for (; kills < 200; ++kills) {
    fs::remove(trace);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string exe = kbtest::GameExecutable(), script = work.path() + "/script";
      execl(exe.c_str(), exe.c_str(), "--headless", "--script", script.c_str(), "--trace", trace.c_str(),
            game.path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The kill falls into the saving loop: after the run's first save,
    // somewhere in the next few saves.
    for (int i = 0; i < 5000 && (!fs::exists(trace) || work.ReadBytes("trace").find("\"write\"") == std::string::npos);
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!game.Exists("s.dat")) continue;
    ++seen;
    ASSERT_TRUE(WholeSave(game.ReadBytes("s.dat"))) << "after kill " << kills;
  }
  EXPECT_EQ(seen, kills);
  // The last file loads without a message, and the run that loads it
  // first sweeps the half-written files the kills left beside it.
  int halfWritten = 0;
  for (const auto& name : FilesIn(game.path())) halfWritten += name.rfind(".kb-new-", 0) == 0;
  game.WriteText("start.txt", "＃変数宣言\nＡ\n\n＃ロード\ns.dat\n＃クリック待ち\n");
  auto run = kbtest::RunHeadless(game.path(), "wait\n");
  EXPECT_TRUE(Pages(run).empty());
  EXPECT_EQ(FilesIn(game.path()), (std::vector<std::string>{"mero.ini", "s.dat", "start.txt"}))
      << halfWritten << " half-written files after " << kills << " kills";
}

// A read-only game killed while it runs leaves its run folder (with the
// unscrambled copies) under the runtime folder; the next run of any game
// removes it, but never the folder of a run that is still going.
// KB_STALE_KILLS sets the number of kills (5 by default).
TEST(SaveGame, KilledRunsLeaveNothingOnceTheNextRunStarts) {
  TempFolder game, data, runtime, work;
  const int kills = std::getenv("KB_STALE_KILLS") ? std::atoi(std::getenv("KB_STALE_KILLS")) : 5;
  game.WriteText("mero.ini", kWindowIni);
  std::string start = Sjis("＃絵\nbg\n＃クリック待ち\n");
  for (char& c : start) c = static_cast<char>(c ^ 0x9D);
  game.WriteBytes("start.st1", start);
  std::string jpeg = kbtest::MakeJpeg(8, 8, 3, [](int, int) { return std::array<int, 4>{10, 200, 10, 0}; });
  for (char& c : jpeg) c = static_cast<char>(c ^ 0x9D);
  game.WriteBytes("bg.sj1", jpeg);
  // Long enough to be killed in: weeks of virtual time, each millisecond
  // a waiting pass.
  work.WriteBytes("script", "wait\nadvance 2000000000\n");
  const std::string trace = work.path() + "/trace";
  // A run that has made its run folder, running until it is killed.
  auto startRun = [&]() {
    fs::remove(trace);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_DATA_HOME", data.path().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
      const std::string exe = kbtest::GameExecutable(), script = work.path() + "/script";
      execl(exe.c_str(), exe.c_str(), "--headless", "--read-only-game", "--script", script.c_str(), "--trace",
            trace.c_str(), game.path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 10000 && (!fs::exists(trace) || work.ReadBytes("trace").find("jp_deco") == std::string::npos);
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pid;
  };
  auto stop = [](pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  };
  auto runAnother = [&]() {
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    TempFolder other;
    other.WriteText("mero.ini", kWindowIni);
    other.WriteText("start.txt", "＃終了\n");
    kbtest::RunHeadless(other.path(), "wait\n");
    unsetenv("XDG_RUNTIME_DIR");
  };
  // Each start sweeps the folder the kill before it left.
  std::mt19937 random(54321);
  for (int k = 0; k < kills; ++k) {
    const pid_t pid = startRun();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    stop(pid);
    EXPECT_EQ(FilesIn(runtime.path()).size(), 1u) << "after kill " << k;
  }
  const auto stale = FilesIn(runtime.path());

  // A run still going keeps its folder while another starts and sweeps.
  const pid_t live = startRun();
  ASSERT_GT(live, 0);
  runAnother();
  const auto left = FilesIn(runtime.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("kataribedori-", 0), 0u);
  EXPECT_NE(left, stale);
  stop(live);
  runAnother();
  EXPECT_TRUE(FilesIn(runtime.path()).empty());
}

TEST(SaveGame, AReadOnlyGameFolderSavesInTheDataFolder) {
  TempFolder game("kbreadonly"), data, runtime;
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // A packed game with scrambled saves and a JPEG picture, which is
  // unscrambled through a temporary copy.
  game.WriteText("mero.ini", std::string(kWindowIni) + "＃セーブ\n");
  std::string start = Sjis(std::string(kDeclarations) +
                           "＃絵\nbg\nＡ＝４\n＃セーブ確認\ns.dat\nあり\nＡ＝０\n＃ロード確認\ns.dat\nなし\n見［Ａ］＝0\n");
  for (char& c : start) c = static_cast<char>(c ^ 0x9D);
  game.WriteBytes("start.st1", start);
  std::string jpeg = kbtest::MakeJpeg(8, 8, 3, [](int, int) { return std::array<int, 4>{10, 200, 10, 0}; });
  for (char& c : jpeg) c = static_cast<char>(c ^ 0x9D);
  game.WriteBytes("bg.sj1", jpeg);
  const auto before = FilesIn(game.path());
  auto run = kbtest::RunHeadless(game.path(), "wait\nclick 1 1\nwait\n", {"--read-only-game"});
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_RUNTIME_DIR");

  std::vector<std::string> details;
  for (const auto& p : Pages(run)) details.push_back(p.detail);
  EXPECT_NE(std::find(details.begin(), details.end(), "見:4:"), details.end());
  EXPECT_EQ(FilesIn(game.path()), before);
  const auto folders = FilesIn(data.path() + "/kataribedori");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].rfind(fs::path(game.path()).filename().string() + "-", 0), 0u) << folders[0];
  EXPECT_EQ(FilesIn(data.path() + "/kataribedori/" + folders[0]), std::vector<std::string>{"s.dat"});
  // The run's own folder held the picture copy and is gone.
  EXPECT_TRUE(FilesIn(runtime.path()).empty());
  bool copied = false;
  for (const auto& e : run.Events("file")) copied = copied || (e.Text("op") == "create" && e.Text("name") == "jp_deco");
  EXPECT_TRUE(copied);
}

// Read-only games named alike (two discs, two folders called "game") keep
// their saves apart: the data folder is named for the folder and its start
// scenario.  The same game moved elsewhere finds its folder again, and the
// folder an earlier version named for the folder alone is taken over.
TEST(SaveGame, ReadOnlyGamesNamedAlikeKeepTheirOwnSaves) {
  TempFolder data, discA, discB, moved;
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const std::string saves = data.path() + "/kataribedori";
  // The start scenarios differ by a label; run.txt saves A = value.
  auto makeGame = [](const TempFolder& parent, const std::string& label, int value) {
    parent.WriteText("game/mero.ini", kWindowIni);
    parent.WriteText("game/start.txt", "＃ラベル\n" + label + "\n＃別シナリオ\nrun.txt\n");
    parent.WriteText("game/run.txt", "＃変数宣言\nＡ\n\nＡ＝" + std::to_string(value) + "\n＃セーブ\ns.dat\n");
    return parent.path() + "/game";
  };
  auto savedValue = [&](const std::string& folder) {
    std::ifstream in(saves + "/" + folder + "/s.dat", std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    const std::string key = Sjis("Ａ") + "\r\n";
    const auto at = bytes.find(key);
    return at == std::string::npos ? -1 : std::atoi(bytes.c_str() + at + key.size());
  };
  // An earlier version's folder, named for the game folder alone.
  fs::create_directories(saves + "/game");
  std::ofstream(saves + "/game/old.dat") << "kept";

  const std::string gameA = makeGame(discA, "一", 1), gameB = makeGame(discB, "二", 2);
  kbtest::RunHeadless(gameA, "wait\n", {"--read-only-game"});
  kbtest::RunHeadless(gameB, "wait\n", {"--read-only-game"});
  auto folders = FilesIn(saves);
  ASSERT_EQ(folders.size(), 2u);
  for (const auto& f : folders) EXPECT_EQ(f.rfind("game-", 0), 0u) << f;
  // Game A, the first to run, took over the old folder.
  const std::string folderA = fs::exists(saves + "/" + folders[0] + "/old.dat") ? folders[0] : folders[1];
  const std::string folderB = folderA == folders[0] ? folders[1] : folders[0];
  EXPECT_EQ(FilesIn(saves + "/" + folderA), (std::vector<std::string>{"old.dat", "s.dat"}));
  EXPECT_EQ(savedValue(folderA), 1);
  EXPECT_EQ(savedValue(folderB), 2);

  // Game A on another disc saves into its own folder again.
  const std::string movedA = makeGame(moved, "一", 3);
  kbtest::RunHeadless(movedA, "wait\n", {"--read-only-game"});
  EXPECT_EQ(FilesIn(saves), folders);
  EXPECT_EQ(savedValue(folderA), 3);
  EXPECT_EQ(savedValue(folderB), 2);
  unsetenv("XDG_DATA_HOME");
}

}  // namespace

namespace {

// A home folder that does not exist is never made: a writable game saves
// in its own folder, a read-only one says where saving failed.
TEST(SaveGame, AMissingHomeFolderIsNeverMade) {
  TempFolder place, game, readOnly;
  const std::string home = place.path() + "/gone";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  const std::string scenario = "＃変数宣言\nＡ\n\nＡ＝１\n＃セーブ\ns.dat\n＃クリック待ち\n";
  game.WriteText("mero.ini", kWindowIni);
  game.WriteText("start.txt", scenario);
  auto writable = kbtest::RunHeadless(game.path(), "wait\n");
  readOnly.WriteText("mero.ini", kWindowIni);
  readOnly.WriteText("start.txt", scenario);
  // The suite's packed-copy pass would give the packed run a data folder
  // of its own; here the point is that there is none.
  unsetenv("KB_PACK_CHECK");
  auto refused = kbtest::RunHeadless(readOnly.path(), "wait\n", {"--read-only-game"});
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");

  EXPECT_TRUE(Pages(writable).empty());
  EXPECT_TRUE(game.Exists("s.dat"));
  const auto pages = Pages(refused);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].message, "ファイルのオープンに失敗しました");
  EXPECT_EQ(pages[0].detail.rfind(home + "/.local/share/kataribedori/" + fs::path(readOnly.path()).filename().string() + "\\s.dat", 0), 0u)
      << pages[0].detail;
  EXPECT_NE(refused.stderrText.find("no folder for saved games"), std::string::npos) << refused.stderrText;
  EXPECT_FALSE(fs::exists(home));
  EXPECT_EQ(FilesIn(readOnly.path()), (std::vector<std::string>{"mero.ini", "start.txt"}));
}

}  // namespace
