// The documents cannot drift from the program: every keyword of the command
// table and every key of "mero.ini" has its entry in the reference, read
// from the engine's own tables, and every example scenario in docs/ passes
// the scenario checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/cp932.h"
#include "shell/command_table.h"
#include "shell/config.h"
#include "shell/run_options.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = KB_SOURCE_DIR;

using kbtest::ReadFile;

// An entry names a keyword in double quotes, exactly: "＃絵" is not the
// entry of "＃絵" when it is only written inside "＃絵オフ".
std::vector<std::string> MissingEntries(const std::string& book, const std::vector<std::string_view>& keywords) {
  std::vector<std::string> missing;
  for (std::string_view keyword : keywords) {
    const std::string quoted = "\"" + kb::Cp932ToUtf8(keyword) + "\"";
    if (book.find(quoted) == std::string::npos) missing.push_back(quoted);
  }
  return missing;
}

std::vector<std::string_view> TableKeywords() {
  std::vector<std::string_view> all;
  for (auto rows : {kb::LeadingCommands(), kb::CommandRows()})
    for (const kb::CommandEntry& e : rows)
      for (std::string_view k : e.keywords)
        if (!k.empty()) all.push_back(k);
  return all;
}

std::vector<std::string_view> ConfigKeywords() {
  std::vector<std::string_view> all;
  for (const kb::ConfigKey& key : kb::ConfigurationKeys())
    for (std::string_view k : key.spellings)
      if (!k.empty()) all.push_back(k);
  return all;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += s + " ";
  return out;
}

TEST(Docs, EveryCommandKeywordHasAnEntryInTheReference) {
  const std::string book = ReadFile(kSource / "docs/language.md");
  ASSERT_FALSE(book.empty());
  const std::vector<std::string_view> keywords = TableKeywords();
  ASSERT_GT(keywords.size(), 100u);  // the table was read
  EXPECT_EQ(Joined(MissingEntries(book, keywords)), "") << "keywords without an entry in docs/language.md";
}

TEST(Docs, EveryConfigurationKeyHasAnEntryInTheReference) {
  const std::string book = ReadFile(kSource / "docs/language.md");
  ASSERT_FALSE(book.empty());
  const std::vector<std::string_view> keys = ConfigKeywords();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(Joined(MissingEntries(book, keys)), "") << "mero.ini keys without an entry in docs/language.md";
}

// The texts of the program's string literals (escapes \n and \" read), from
// every source file under src/; comments are passed over.
std::vector<std::string> ProgramTexts() {
  std::vector<std::string> texts;
  for (const fs::directory_entry& f : fs::recursive_directory_iterator(kSource / "src")) {
    const std::string ext = f.path().extension().string();
    if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
    const std::string code = ReadFile(f.path());
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (code.compare(i, 2, "//") == 0) {
        i = code.find('\n', i);
        if (i == std::string::npos) break;
      } else if (code.compare(i, 2, "/*") == 0) {
        i = code.find("*/", i + 2);
        if (i == std::string::npos) break;
        ++i;
      } else if (code[i] == '\'') {
        i = code.find('\'', i + (code[i + 1] == '\\' ? 3 : 2));
        if (i == std::string::npos) break;
      } else if (code[i] == '"') {
        std::string text;
        for (++i; i < code.size() && code[i] != '"'; ++i) {
          if (code[i] == '\\' && i + 1 < code.size()) {
            ++i;
            text += code[i] == 'n' ? '\n' : code[i];
          } else {
            text += code[i];
          }
        }
        texts.push_back(text);
      }
    }
  }
  return texts;
}

bool HasJapanese(const std::string& utf8) {
  // Any character of three bytes or more in UTF-8: kana, kanji, full-width forms.
  for (unsigned char c : utf8)
    if (c >= 0xE0) return true;
  return false;
}

// "＃1", "＃１２": a number label, which is a scenario line of its own.
bool IsNumberLabel(const std::string& utf8) {
  const std::string sharp = "＃", fullZero = "０";
  if (utf8.rfind(sharp, 0) != 0 || utf8.size() == sharp.size()) return false;
  for (std::size_t i = sharp.size(); i < utf8.size();) {
    if (utf8[i] >= '0' && utf8[i] <= '9') {
      ++i;
    } else if (utf8.compare(i, 2, fullZero, 0, 2) == 0 && i + 2 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 2]) >= 0x90 && static_cast<unsigned char>(utf8[i + 2]) <= 0x99) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Every Japanese text the reference quotes ("…" pairs on one line) is the
// program's own, byte for byte: a message, a keyword or an option word, or a
// scenario line that begins with a keyword.  "…", "%d" and "%s" stand for
// parts left out; the pieces between them are looked up one by one.
TEST(Docs, EveryQuotedJapaneseTextIsTheProgramsOwn) {
  const std::string book = ReadFile(kSource / "docs/language.md");
  const std::vector<std::string> texts = ProgramTexts();
  std::vector<std::string> keywords;
  for (std::string_view k : TableKeywords()) keywords.push_back(kb::Cp932ToUtf8(k));
  for (std::string_view k : ConfigKeywords()) keywords.push_back(kb::Cp932ToUtf8(k));
  const auto inProgram = [&](const std::string& piece) {
    for (const std::string& t : texts)
      if (t.find(piece) != std::string::npos) return true;
    return false;
  };
  std::istringstream in(book);
  std::string line;
  bool inBlock = false;
  int checked = 0;
  std::vector<std::string> strangers;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) inBlock = !inBlock;
    if (inBlock) continue;
    for (std::size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
      const std::size_t close = line.find('"', open + 1);
      if (close == std::string::npos) break;
      const std::string quoted = line.substr(open + 1, close - open - 1);
      open = close + 1;
      if (!HasJapanese(quoted)) continue;
      ++checked;
      if (std::any_of(keywords.begin(), keywords.end(),
                      [&](const std::string& k) { return quoted.rfind(k, 0) == 0; }) ||
          IsNumberLabel(quoted))
        continue;
      std::string rest = quoted;
      for (const char* gap : {"…", "%d", "%s"})
        for (std::size_t at; (at = rest.find(gap)) != std::string::npos;) rest.replace(at, std::strlen(gap), "\x01");
      std::istringstream pieces(rest);
      for (std::string piece; std::getline(pieces, piece, '\x01');) {
        const std::size_t a = piece.find_first_not_of(' '), b = piece.find_last_not_of(' ');
        if (a == std::string::npos) continue;
        if (!inProgram(piece.substr(a, b - a + 1))) strangers.push_back("\"" + quoted + "\"");
      }
    }
  }
  EXPECT_GT(checked, 300);
  EXPECT_EQ(Joined(strangers), "") << "quoted in docs/language.md but not in the program";
}

// "--help" names the player's keys and the documents, and every document it
// names is linked from the README.
TEST(Docs, HelpListsThePlayersKeysAndTheDocs) {
  const std::string help = kb::UsageText();
  for (const char* key : {"left click", "Enter", "Space", "arrow keys", "right click", "Ctrl", "Esc", "Alt+Enter",
                          "F12", "F1"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
  for (const char* doc : {"language.md", "headless.md", "files.md", "tutorial.md", "tutorial.ja.md"}) {
    EXPECT_NE(help.find(doc), std::string::npos) << doc;
    const std::string readmeLink = std::string("(docs/") + doc + ")";
    EXPECT_NE(ReadFile(kSource / "README.md").find(readmeLink), std::string::npos) << "README links " << doc;
  }
  for (const char* doc : {"language.md", "headless.md", "files.md"}) EXPECT_TRUE(fs::exists(kSource / "docs" / doc)) << doc;
}

// A fenced block whose info string is "scenario", with the game folder it
// is checked in: docs/examples/, or the folder named by an
// "<!-- example-game: FOLDER -->" line right before the fence.
struct Example {
  std::string where;  // document:line of the fence
  std::string text;   // UTF-8
  fs::path game;
};

std::vector<Example> ExamplesIn(const fs::path& document) {
  std::vector<Example> found;
  std::istringstream in(ReadFile(document));
  std::string line, previous;
  int n = 0;
  const auto next = [&] {
    if (!std::getline(in, line)) return false;
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  const std::string gameMark = "<!-- example-game:";
  while (next()) {
    const bool fenceLine = line.rfind("```", 0) == 0 || line.rfind("~~~", 0) == 0;
    if (!fenceLine) {
      previous = line;
      continue;
    }
    // A block runs to a line of at least as many of the fence's characters.
    const std::string fence = line.substr(0, std::min(line.size(), line.find_first_not_of(line[0])));
    std::string info = line.substr(fence.size());
    info = info.substr(0, info.find_first_of(" \t"));
    Example e;
    e.where = fs::relative(document, kSource).string() + ":" + std::to_string(n);
    e.game = kSource / "docs/examples";
    if (previous.rfind(gameMark, 0) == 0) {
      std::string folder = previous.substr(gameMark.size());
      folder = folder.substr(0, folder.find("-->"));
      folder.erase(0, folder.find_first_not_of(' '));
      folder.erase(folder.find_last_not_of(' ') + 1);
      e.game = kSource / folder;
    }
    while (next() && !(line.rfind(fence, 0) == 0 && line.find_first_not_of(fence[0]) == std::string::npos))
      e.text += line + "\n";
    if (info == "scenario") found.push_back(e);
    previous = line;
  }
  return found;
}

struct LintResult {
  int exitCode = -1;
  std::string out;
};

LintResult Lint(const std::string& folder) {
  LintResult r;
  FILE* p = popen((std::string(KB_LINT_EXECUTABLE) + " '" + folder + "' 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Checks one example as the start scenario of a copy of its game folder;
// returns what is wrong, or "".
std::string CheckExample(const Example& e) {
  if (!fs::is_directory(e.game)) return e.where + ": no example game folder " + e.game.string();
  const std::string bytes = kb::Utf8ToCp932(e.text);
  if (kb::Cp932ToUtf8(bytes) != e.text) return e.where + ": the example holds characters that CP932 has not";
  kbtest::TempFolder game("kbdocs");
  fs::copy(e.game, game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(fs::path(game.path()) / "start.st1");
  game.WriteBytes("start.txt", bytes);
  const LintResult r = Lint(game.path());
  if (r.exitCode != 0) return e.where + ": kataribedori-lint exit " + std::to_string(r.exitCode) + "\n" + r.out;
  return "";
}

TEST(Docs, EveryExampleScenarioPassesTheChecker) {
  std::vector<Example> examples;
  for (const fs::directory_entry& f : fs::recursive_directory_iterator(kSource / "docs")) {
    if (!f.is_regular_file() || f.path().extension() != ".md") continue;
    for (Example& e : ExamplesIn(f.path())) examples.push_back(std::move(e));
  }
  ASSERT_FALSE(examples.empty()) << "no scenario example found in docs/";
  for (const Example& e : examples) EXPECT_EQ(CheckExample(e), "");
}

// The reference's examples also play: run headless with clicks (on the first
// answer of a choice, where one stands) and time going by, none of them
// brings up the error page but for the notice at the scenario's end.  The lines after a wait that nothing ends (a
// picture choice, typing) are the checker's to judge.
TEST(Docs, ReferenceExamplesPlayWithoutAnErrorPage) {
  // Composing every pass of 12 virtual seconds for each example takes minutes;
  // the pass that does it checks the game, which the other tests drive.
  if (std::getenv("KB_COMPOSE_CHECK")) GTEST_SKIP() << "the examples play in the ordinary pass";
  std::string script = "wait\n";
  for (int i = 0; i < 6; ++i) script += "advance 2000\nwait\nclick 120 213\nwait\n";
  script += "quit\n";
  for (const Example& e : ExamplesIn(kSource / "docs/language.md")) {
    if (e.game != kSource / "docs/examples") continue;
    kbtest::TempFolder game("kbdocs");
    fs::copy(e.game, game.path(), fs::copy_options::recursive);
    game.WriteBytes("start.txt", kb::Utf8ToCp932(e.text));
    const kbtest::RunResult run = kbtest::RunHeadless(game.path(), script);
    EXPECT_EQ(run.exitCode, 0) << e.where << "\n" << run.stderrText;
    for (const kbtest::TraceEvent& error : run.Events("error"))
      if (error.Text("message") != "シナリオが終了しました。")  // the end: the game starts again
        ADD_FAILURE() << e.where << ": " << error.Text("message") << " / " << error.Text("detail") << " at line "
                    << error.Number("line");
  }
}

// The example finder itself, on a document that marks one block for another
// game, leaves one unmarked and has a block of another language.
TEST(Docs, ExamplesAreFoundWithTheirGameFolders) {
  kbtest::TempFolder docs("kbdocs");
  docs.WriteBytes("a.md",
                  "Text.\n"
                  "```scenario\n＃絵\nbg.bmp\n```\n"
                  "<!-- example-game: games/demo -->\n"
                  "~~~~scenario\n＃終了\n```\n~~~~\n"
                  "```sh\nnot a scenario\n```\n"
                  "```\n```scenario inside a plain block\n```\n");
  const std::vector<Example> found = ExamplesIn(fs::path(docs.path()) / "a.md");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].text, "＃絵\nbg.bmp\n");
  EXPECT_EQ(found[0].game, kSource / "docs/examples");
  EXPECT_EQ(found[1].text, "＃終了\n```\n");
  EXPECT_EQ(found[1].game, kSource / "games/demo");
}

// The reference's right-click menu (docs/examples/menu.txt) saves and loads
// with "＃ロード確認復帰", which comes back one line after the save's lines:
// the comment there is what lets the menu end (without it the game runs on
// into the load and loads for ever).  The game counts its click waits in a
// variable shown in the dialogue box: the load brings back the count saved.
TEST(Docs, RightClickMenuExampleSavesAndLoads) {
  kbtest::TempFolder game("kbdocs");
  fs::copy(kSource / "docs/examples", game.path(), fs::copy_options::recursive);
  game.WriteText("start.txt",
                 "＃変数宣言\n回数\n\n＃右クリックシナリオ\nmenu.txt\n"
                 "＃ラベル\nloop\n＃セリフ\n＃（回数）＃\n\n回数＝回数＋１\n＃ＧＯ\nloop\n");
  const kbtest::RunResult run = kbtest::RunHeadless(game.path(),
                                                    "answer ok\nwait\n"
                                                    "rclick 10 10\nwait\nclick 120 213\nwait\n"  // save at 0; then 1
                                                    "shot saved.png\n"
                                                    "click 10 10\nwait\nshot on.png\n"  // 2
                                                    "rclick 10 10\nwait\nclick 120 233\nwait\n"  // load 0; then 1
                                                    "shot loaded.png\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(run.Events("error").size(), 0u);
  const auto files = run.Events("file");
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const kbtest::TraceEvent& e) { return e.Text("op") == "write"; }),
            1);
  const kbtest::Frame saved = run.Shot("saved.png"), on = run.Shot("on.png"), loaded = run.Shot("loaded.png");
  ASSERT_FALSE(saved.rgb.empty());
  EXPECT_TRUE(loaded.rgb == saved.rgb) << "the load did not bring back the saved count";
  EXPECT_FALSE(on.rgb == saved.rgb) << "the count is not shown";
}

}  // namespace
