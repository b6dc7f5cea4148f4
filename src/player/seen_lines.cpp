/*
 * Keeps a bit vector of marked line numbers for each scenario name, and reads and writes it in the
 * text format that seen_lines.h describes. Mark grows a scenario's vector only up to its highest
 * marked line. Parse builds a new map and installs it only when every line of the text is valid,
 * and Format writes text that Parse accepts.
 */
#include "player/seen_lines.h"

#include <charconv>

namespace kb {

// The transparent comparator lets a string_view be looked up without building a string; a line
// past the end of the vector was never marked.
bool SeenLines::Seen(std::string_view scenario, int line) const {
  const auto it = lines_.find(scenario);
  if (it == lines_.end() || line < 0 || line >= static_cast<int>(it->second.size())) return false;
  return it->second[static_cast<std::size_t>(line)];
}

void SeenLines::Mark(std::string_view scenario, int line) {
  // An empty name, a negative line or a line from kMaxSeenLine on is dropped silently, as is a new
  // scenario once kMaxSeenScenarios are held.
  if (scenario.empty() || line < 0 || line >= kMaxSeenLine) return;
  auto it = lines_.find(scenario);
  if (it == lines_.end()) {
    if (lines_.size() >= kMaxSeenScenarios) return;
    it = lines_.emplace(std::string(scenario), std::vector<bool>()).first;
  }
  std::vector<bool>& seen = it->second;
  if (static_cast<int>(seen.size()) <= line) seen.resize(static_cast<std::size_t>(line) + 1, false);
  // Marking a line a second time leaves changed_ as it was, so rereading text that was already
  // read does not force a rewrite.
  if (seen[static_cast<std::size_t>(line)]) return;
  seen[static_cast<std::size_t>(line)] = true;
  changed_ = true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadInt(std::string_view text, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole token must be digits: from_chars accepts a minus sign, so the range check is what
  // refuses negative numbers.
  return error == std::errc() && end == text.data() + text.size() && out >= 0 && out < kMaxSeenLine;
}

bool ParseLine(std::string_view line, std::map<std::string, std::vector<bool>, std::less<>>& into) {
  const std::size_t blank = line.find(' ');
  const std::string_view hex = line.substr(0, blank);
  if (hex.empty() || hex.size() % 2 != 0) return false;
  std::string name;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    name += static_cast<char>(hi * 16 + lo);
  }
  // A repeated scenario name makes the line invalid, and so the whole file.
  if (into.count(name) || into.size() >= kMaxSeenScenarios) return false;
  std::vector<bool>& seen = into[name];
  std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  while (!rest.empty()) {
    const std::size_t next = rest.find(' ');
    const std::string_view range = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    const std::size_t dash = range.find('-');
    int first = 0, last = 0;
    // Each token is an inclusive FIRST-LAST pair; a token without a dash, a reversed pair such as
    // 9-3, or the empty token between two blanks fails.
    if (dash == std::string_view::npos || !ReadInt(range.substr(0, dash), first) ||
        !ReadInt(range.substr(dash + 1), last) || last < first)
      return false;
    if (static_cast<int>(seen.size()) <= last) seen.resize(static_cast<std::size_t>(last) + 1, false);
    for (int i = first; i <= last; ++i) seen[static_cast<std::size_t>(i)] = true;
  }
  return true;
}

}  // namespace

bool SeenLines::Parse(std::string_view text) {
  // Cleared first so that a failed read leaves nothing seen.
  lines_.clear();
  changed_ = false;
  if (text.size() > kMaxSeenFileBytes) return false;
  decltype(lines_) read;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Only '\n' splits lines; empty lines, such as the one after a final newline, are skipped.
    if (line.empty()) continue;
    if (!ParseLine(line, read)) return false;
  }
  lines_ = std::move(read);
  return true;
}

std::string SeenLines::Format() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const auto& [name, seen] : lines_) {
    for (unsigned char c : name) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    for (std::size_t i = 0; i < seen.size();) {
      if (!seen[i]) {
        ++i;
        continue;
      }
      // A run of marked lines becomes one range: the vector 1,1,0,1 is written as " 0-1 3-3".
      std::size_t last = i;
      while (last + 1 < seen.size() && seen[last + 1]) ++last;
      out += ' ' + std::to_string(i) + '-' + std::to_string(last);
      i = last + 1;
    }
    out += '\n';
  }
  return out;
}

}  // namespace kb
