/*
 * Turns stored scenario bytes into the text plain mode reads, then scans that text byte by byte
 * for what the packed form cannot hold. It notes at most one problem per line, with lines numbered
 * by line feeds.
 */
#include "pack/scenario_text.h"

#include <cctype>

#include "core/packed_mode.h"
#include "platform/crt.h"

namespace kbpack {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

ScenarioText PlainModeText(std::string_view stored) {
  ScenarioText out{kb::TextModeBytes(stored), {}};
  const std::string& text = out.lines;
  int line = 1;
  bool reported = false;  // one message a line
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      ++line;
      reported = false;
      continue;
    }
    const char* what = nullptr;
    // The match ignores case and can start anywhere in the line, so any name ending in start.txt
    // also counts.
    if (i + 9 <= text.size() && EqualsIgnoringCase(std::string_view(text).substr(i, 9), "start.txt"))
      what = "names start.txt, which the packed game knows only as start.st1";
    else if ((b ^ kb::kByteKey) == 0x1A)
      what =
          "holds the byte 0x87 (a symbol such as a circled number), which would end the packed scenario "
          "there";
    else if ((b ^ kb::kByteKey) == '\r' && i + 1 < text.size() &&
             (static_cast<unsigned char>(text[i + 1]) ^ kb::kByteKey) == '\n')
      what = "holds the bytes 0x90 0x97, which the packed scenario would lose";
    // When a line holds several problems, only the first one found is reported.
    if (what && !reported) {
      out.problems.push_back("line " + std::to_string(line) + " " + what);
      reported = true;
    }
  }
  return out;
}

}  // namespace kbpack
