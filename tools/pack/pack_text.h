#pragma once
// The text files of a packed game are CP932 only: scenarios and "mero.ini"
// written in UTF-8 are converted as they are packed.
#include <filesystem>
#include <string>

// Converts `data`, the bytes of the game file `relative`, to CP932 when it
// is a scenario or "mero.ini" in UTF-8 (other files and CP932 text are
// left as they are).  False, after a message naming the file, the line and
// the character, when a character has no CP932 form or the bytes are not
// UTF-8 after a byte-order mark; `data` is then not to be written.
bool PackedText(const std::filesystem::path& relative, std::string& data);
