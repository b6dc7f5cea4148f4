// Random bytes as a plain game's scenario or configuration file, told apart
// and converted as the loader does.  The converted text is never longer than
// the input, a file told to be UTF-8 without a mark holds no bytes that are
// not UTF-8, and every problem names a line of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kb::TextEncoding encoding = kb::DetectTextEncoding(bytes);
  const kb::Cp932FromUtf8 out = kb::Utf8TextToCp932(bytes, 8);
  if (out.text.size() > size) std::abort();
  if (out.problems.size() > 8 || out.problemCount < out.problems.size()) std::abort();
  std::size_t lines = 1;
  for (char c : bytes) lines += c == '\n';
  int last = 0;
  for (const kb::Utf8Problem& p : out.problems) {
    if (p.line < last || p.line < 1 || static_cast<std::size_t>(p.line) > lines) std::abort();
    if (p.offset >= size || p.bytes.empty() || p.Name().empty()) std::abort();
    if (encoding == kb::TextEncoding::Utf8 && p.codePoint == 0) std::abort();
    last = p.line;
  }
  const kb::GameText game = kb::DecodeGameText(bytes);
  if (encoding == kb::TextEncoding::Cp932 && game.cp932 != bytes) std::abort();
  if (game.ok != (encoding == kb::TextEncoding::Cp932 || out.problemCount == 0)) std::abort();
  return 0;
}
