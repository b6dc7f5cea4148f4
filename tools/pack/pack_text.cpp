/*
 * Converts a scenario or the top-level mero.ini from UTF-8 to CP932 before packing. Text already
 * detected as CP932 and every other file are left untouched, and any character with no CP932 form
 * or any invalid byte stops the file.
 */
#include "pack/pack_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf8_text.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

bool PackedText(const std::filesystem::path& relative, std::string& data) {
  const std::string name = Lower(relative.filename().string());
  const bool scenario = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
  const bool config = !relative.has_parent_path() && name == "mero.ini";
  if (!scenario && !config) return true;
  if (kb::DetectTextEncoding(data) == kb::TextEncoding::Cp932) return true;
  kb::Cp932FromUtf8 text = kb::Utf8TextToCp932(data);
  for (const kb::Utf8Problem& p : text.problems) {
    // A zero code point marks bytes that are not UTF-8; otherwise the character is valid but has
    // no CP932 form.
    if (p.codePoint != 0)
      std::fprintf(stderr, "kataribedori-pack: %s:%d: %s (%s) has no CP932 form\n", relative.c_str(), p.line,
                   p.bytes.c_str(), p.Name().c_str());
    else
      std::fprintf(stderr, "kataribedori-pack: %s:%d: bytes that are not UTF-8: %s\n", relative.c_str(), p.line,
                   p.Name().c_str());
  }
  if (text.problemCount > 0) {
    std::fprintf(stderr, "kataribedori-pack: %s not packed\n", relative.c_str());
    return false;
  }
  // The data is replaced only when no problem was found.
  data = std::move(text.text);
  return true;
}
