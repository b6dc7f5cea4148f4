// Random lines as picture lines of an overlap or wipe.  One variable is
// declared, so that coordinates may use it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/fixed_text.h"
#include "base/sjis_literal.h"
#include "core/wait_state.h"
#include "display/transitions.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "vars/expression.h"
#include "vars/variables.h"

using kb::operator""_sj;

namespace {

std::size_t CharLength(std::string_view text, std::size_t at) {
  return kb::IsSjisLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

std::string_view LastChar(std::string_view text) {
  std::size_t at = 0;
  while (at + CharLength(text, at) < text.size()) at += CharLength(text, at);
  return text.substr(at);
}

bool IsBlank(std::string_view c) {
  return c == "　"_sj || (c.size() == 1 && std::isspace(static_cast<unsigned char>(c[0])));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  kb::OpenNumericDeclarations();
  kb::DeclareNumericVariable("Ｖ"_sj);
  kb::EndDeclarationBlocks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Scenario lines are texts: none holds a NUL byte.
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\0'));
  const kb::PictureLine picture = kb::ParsePictureLine(line);
  const std::string_view name = picture.name.view();
  // The name is a piece of the line, never longer than its buffer, and
  // neither starts nor ends with a blank.
  if (name.size() > 255 || line.find(name) == std::string_view::npos) std::abort();
  if (!name.empty() && (IsBlank(name.substr(0, CharLength(name, 0))) || IsBlank(LastChar(name))))
    std::abort();
  for (const kb::WorkingText* error : {&picture.xError, &picture.yError})
    if (!error->empty() && error->size() > kb::kWorkingTextLimit) std::abort();
  if (!picture.xError.empty() && picture.x != 0) std::abort();
  if (!picture.yError.empty() && picture.y != 0) std::abort();
  kb::waitState = kb::WaitState{};
  return 0;
}
