// Any answer is refused or becomes a sequence that the keyboard can type
// and that fits what an answer of its length may give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "typing/typing_keys.h"

namespace {

bool AllTypeable(const std::string& sequence) {
  for (char c : sequence)
    if (kb::TypingKeyOf(static_cast<unsigned char>(c)) == kb::kNoTypingKey) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  std::string out;
  // No character gives more than three letters (two bytes a character).
  if (kb::ToRomaji(answer, out) && (out.size() > size * 3 / 2 + 1 || !AllTypeable(out))) __builtin_trap();
  if (kb::ToKanaKeys(answer, out) && (out.size() > size || !AllTypeable(out))) __builtin_trap();
  return 0;
}
