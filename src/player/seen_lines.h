#pragma once
// The lines of a game this player has seen, by scenario file and line, so
// that skip can pass only text already read.  Kept per game in the data
// folder as "seen-lines": one scenario a line, its name (CP932) in
// hexadecimal, a blank, and the seen lines as ranges "FIRST-LAST" apart by
// blanks ("7374617274 0-41 50-50").  A file that cannot be read is taken as
// nothing seen and is rewritten whole.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

// Lines of one scenario beyond this are not kept (no store holds more).
inline constexpr int kMaxSeenLine = 8192;
// Scenarios kept at most, and the size of file read at most.
inline constexpr std::size_t kMaxSeenScenarios = 4096;
inline constexpr std::size_t kMaxSeenFileBytes = std::size_t{4} << 20;

class SeenLines {
 public:
  bool Seen(std::string_view scenario, int line) const;
  void Mark(std::string_view scenario, int line);
  bool Changed() const { return changed_; }

  // False (and nothing seen) when the text is not such a file.
  bool Parse(std::string_view text);
  std::string Format() const;

 private:
  std::map<std::string, std::vector<bool>, std::less<>> lines_;
  bool changed_ = false;
};

}  // namespace kb
