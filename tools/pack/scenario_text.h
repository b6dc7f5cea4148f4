#pragma once
// A scenario as the packed game will read it.  Both forms are read in text
// mode, but a packed scenario's text mode works on the scrambled bytes, so
// the packer stores the lines exactly as plain mode reads them: a carriage
// return before a line feed is dropped and a byte 0x1A ends the text.  Two
// things a plain scenario may hold have no packed form, and are reported:
// the lead byte 0x87 (NEC symbols such as "①") scrambles to 0x1A and would
// end the packed scenario there, and the pair 0x90 0x97 scrambles to a
// carriage return and line feed, whose return text mode would drop.  A
// line that names "start.txt" is reported too: the packed start scenario
// is "start.st1", and a call of "start.txt" would find nothing.
#include <string>
#include <string_view>
#include <vector>

namespace kbpack {

struct ScenarioText {
  std::string lines;                  // plain, as plain mode reads them
  std::vector<std::string> problems;  // one message per line that cannot be packed
};

ScenarioText PlainModeText(std::string_view stored);

}  // namespace kbpack
