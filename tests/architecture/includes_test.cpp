// The floors of src/: a file may include headers of its own folder and of the
// folders on floors below its own, never of a folder above.  The floors and
// the few includes that still run back up are read from
// docs/architecture.md, so the document and the code cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;    // path under src/, e.g. "display/compose.cpp"
  std::string header;  // as written, e.g. "text/variable_display.h"
};

struct Layout {
  std::map<std::string, int> floorOf;  // folder -> floor; a higher number stands higher
  std::set<std::string> backIncludes;  // "file -> header" allowed to run back up
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The floor table ("| 3 | `core/` | ... |") and the list of the includes
// that still run back up ("display/compose.cpp -> text/variable_display.h").
Layout ReadLayout(const std::string& document) {
  Layout layout;
  static const std::regex floorRow(R"(^\|\s*([0-9]+)\s*\|([^|]*)\|)");
  static const std::regex folder("`([a-z_0-9]+)/`");
  static const std::regex backInclude(R"(^([a-z_0-9./]+\.(?:cpp|h)) -> ([a-z_0-9./]+\.h)\s*$)");
  std::istringstream lines(document);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, floorRow)) {
      const int floor = std::stoi(m[1]);
      const std::string cell = m[2];
      for (std::sregex_iterator it(cell.begin(), cell.end(), folder), end; it != end; ++it)
        layout.floorOf[(*it)[1]] = floor;
    } else if (std::regex_match(line, m, backInclude)) {
      layout.backIncludes.insert(m[1].str() + " -> " + m[2].str());
    }
  }
  return layout;
}

// Every quoted include of every source under src/.
std::vector<Include> ReadIncludes(const fs::path& src) {
  std::vector<Include> includes;
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
    const std::string file = entry.path().lexically_relative(src).generic_string();
    std::istringstream lines(ReadFile(entry.path()));
    std::string line;
    std::smatch m;
    while (std::getline(lines, line))
      if (std::regex_search(line, m, include)) includes.push_back({file, m[1]});
  }
  std::sort(includes.begin(), includes.end(),
            [](const Include& a, const Include& b) { return a.file + a.header < b.file + b.header; });
  return includes;
}

// The folder a path under src/ belongs to; "" for a file at the top (main.cpp).
std::string FolderOf(const std::string& path) {
  const auto slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The includes of `includes` that run from a lower floor to a higher one and
// are not listed, each as "file -> header"; and the folders no floor names.
struct Findings {
  std::vector<std::string> unlisted;
  std::set<std::string> folderWithoutFloor;
  std::set<std::string> used;  // listed back includes that the code still has
};

Findings Check(const Layout& layout, const std::vector<Include>& includes) {
  Findings found;
  for (const Include& inc : includes) {
    const std::string from = FolderOf(inc.file), to = FolderOf(inc.header);
    if (from.empty() || to.empty() || from == to) continue;  // main.cpp stands on top; own folder
    const auto fromFloor = layout.floorOf.find(from), toFloor = layout.floorOf.find(to);
    if (fromFloor == layout.floorOf.end()) found.folderWithoutFloor.insert(from);
    if (toFloor == layout.floorOf.end()) found.folderWithoutFloor.insert(to);
    if (fromFloor == layout.floorOf.end() || toFloor == layout.floorOf.end()) continue;
    if (toFloor->second <= fromFloor->second) continue;
    const std::string arrow = inc.file + " -> " + inc.header;
    if (layout.backIncludes.count(arrow))
      found.used.insert(arrow);
    else
      found.unlisted.push_back(arrow);
  }
  return found;
}

std::string Lines(const auto& items) {
  std::string text;
  for (const auto& item : items) text += "  " + item + "\n";
  return text;
}

const fs::path kSource = KB_SOURCE_DIR;

TEST(Includes, NoFileIncludesAHeaderOfAFolderAboveItsOwn) {
  const Layout layout = ReadLayout(ReadFile(kSource / "docs/architecture.md"));
  ASSERT_GE(layout.floorOf.size(), 5u) << "docs/architecture.md lost its table of floors";
  const Findings found = Check(layout, ReadIncludes(kSource / "src"));

  EXPECT_TRUE(found.folderWithoutFloor.empty())
      << "folders of src/ that the table of floors in docs/architecture.md does not place:\n"
      << Lines(found.folderWithoutFloor);
  EXPECT_TRUE(found.unlisted.empty())
      << "includes of a header of a folder above the file's own (move the code down, pass what is "
         "needed from above, or, where it must stay, list it with its reason in docs/architecture.md):\n"
      << Lines(found.unlisted);

  std::vector<std::string> stale;
  std::set_difference(layout.backIncludes.begin(), layout.backIncludes.end(), found.used.begin(),
                      found.used.end(), std::back_inserter(stale));
  EXPECT_TRUE(stale.empty()) << "docs/architecture.md lists back includes the code no longer has; "
                                "strike them:\n"
                             << Lines(stale);
}

// The check itself, on a small made-up house: a planted back include is
// found, a listed one passes, and includes downward or inside a folder are
// never reported.
TEST(Includes, CheckFindsAPlantedBackInclude) {
  const Layout layout = ReadLayout(
      "| Floor | Folders |\n| 3 | `shell/` |\n| 2 | `display/`, `text/` |\n| 1 | `core/` |\n\n"
      "```\ndisplay/compose.cpp -> shell/frame.h\n```\n");
  const std::vector<Include> includes = {
      {"display/compose.cpp", "shell/frame.h"},     // listed
      {"display/compose.cpp", "core/store.h"},      // down
      {"display/compose.cpp", "text/window.h"},     // same floor
      {"display/layers.cpp", "display/compose.h"},  // own folder
      {"core/store.cpp", "display/layers.h"},       // planted: up
      {"media/sound.cpp", "core/store.h"},          // folder without a floor
      {"main.cpp", "shell/frame.h"},
  };
  const Findings found = Check(layout, includes);
  EXPECT_EQ(found.unlisted, std::vector<std::string>{"core/store.cpp -> display/layers.h"});
  EXPECT_EQ(found.folderWithoutFloor, std::set<std::string>{"media"});
  EXPECT_EQ(found.used, std::set<std::string>{"display/compose.cpp -> shell/frame.h"});
}

}  // namespace
