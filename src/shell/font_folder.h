#pragma once
// The game's own fonts: font files in the folder "merofont" of the game
// folder are added to the text renderer for the run, under the family names
// they carry, so that the face commands can name them.  Registered once at
// start-up before the window exists, removed when the display is released.
#include <array>

#include "base/fixed_text.h"

namespace kb {

inline constexpr int kFontFolderEntries = 28;  // the table's size
inline constexpr int kMaxGameFonts = 21;       // more files abandon the registration
inline constexpr int kFontFileNameBytes = 256;

struct FontFolder {
  // The accepted file names (without the folder), in listing order.
  std::array<FixedText<kFontFileNameBytes>, kFontFolderEntries> names;
  int count = 0;
  int registered = 0;  // the registration has run; the removal runs only when set
};

extern FontFolder fontFolder;

// Collects the font files of "merofont" and adds each to the text renderer.
// Every problem is a message box with OK; start-up always goes on.
void RegisterGameFonts();
// Removes the fonts RegisterGameFonts added.
void RemoveGameFonts();

// Whether a file name is that of a font file: longer than 4 bytes and ending
// in ".ttf", ".ttc" or ".fon", in any letter case.
bool IsFontFileName(std::string_view name);

}  // namespace kb
