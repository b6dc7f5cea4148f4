#pragma once
// What the packer tells its user: a line per kind of file at the end (files
// and bytes written), and the files no scenario line names.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

class PackReport {
 public:
  // A file written, by its path inside the game folder.
  void Add(const std::filesystem::path& relative, std::uintmax_t bytes);
  // One line per kind, then the total, on standard output.
  void Print(bool unpacking) const;

 private:
  struct Count {
    int files = 0;
    std::uintmax_t bytes = 0;
  };
  std::map<int, Count> kinds_;  // by the kind's place in the summary
};

// The files of a plain game folder that its scenarios name, as the
// scenario checker sees them (paths inside the folder, "/" between
// folders), with the files a game uses without naming them: the start
// scenario, "mero.ini", the font folder and the CD tracks.
std::set<std::string> NamedGameFiles(const std::filesystem::path& gameFolder);
// Whether a file (its path inside the folder) is one the game uses.
bool NamedOrUsed(const std::set<std::string>& named, const std::filesystem::path& relative);
