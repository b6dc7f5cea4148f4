// Random bytes as the player's settings file: read, written back with the
// values it held, and read again.  A file that reads whole must give the
// same values after the round trip; a broken one must give the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "player/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string warning;
  const kb::SettingsFile file = kb::ParseSettings(text, warning);
  if (file.broken != !warning.empty()) std::abort();
  if (file.broken && !(file.values == kb::PlayerSettings{})) std::abort();
  const std::string written = kb::FormatSettings(file, file.values);
  const kb::SettingsFile again = kb::ParseSettings(written, warning);
  // Lines kept from a whole file are comments, blanks or unknown keys,
  // which read back as they did.
  if (!file.broken && (again.broken || !(again.values == file.values))) std::abort();
  if (file.broken && again.broken) std::abort();
  return 0;
}
