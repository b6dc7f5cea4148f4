// Random lines as picture lines of an overlap or wipe.  One variable is
// declared, so that coordinates may use it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/sjis_literal.h"
#include "display/transitions.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "shell/wait_state.h"
#include "vars/expression.h"
#include "vars/variables.h"

using kb::operator""_sj;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::SetPlatform(std::make_unique<kb::HeadlessPlatform>(0, 16));
  kb::OpenNumericDeclarations();
  kb::DeclareNumericVariable("Ｖ"_sj);
  kb::EndDeclarationBlocks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const kb::PictureSpec spec = kb::ParsePictureSpec(line);
  const std::string_view name = spec.name.view();
  // The name is a piece of the line, never longer than its buffer, and
  // neither starts nor ends with a blank.
  if (name.size() > 255 || line.find(name) == std::string_view::npos) std::abort();
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ' || name.starts_with("　"_sj))) std::abort();
  for (const kb::WorkingText* error : {&spec.xError, &spec.yError})
    if (!error->empty() && error->size() > kb::kWorkingTextLimit) std::abort();
  if (!spec.xError.empty() && spec.x != 0) std::abort();
  if (!spec.yError.empty() && spec.y != 0) std::abort();
  kb::waitState = kb::WaitState{};
  return 0;
}
