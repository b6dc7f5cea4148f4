/*
 * Times the machine with one untimed clear-and-compose of workA and then five timed ones. The
 * summed tick differences, divided by five with truncation, go into the numeric variable named on
 * the next line. An error in that line is reported only after the timing has run.
 */
#include "display/machine_check.h"

#include <cstdint>
#include <string>

#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/platform.h"
#include "vars/variables.h"

namespace kb {
namespace {

constexpr int kTimedPasses = 5;

void ClearAndPresent() {
  FillRect(SurfaceOf(SurfaceId::workA), 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  ComposeScreen();
}

}  // namespace

void HandleMachineCheck() {
  Platform& platform = GetPlatform();
  ClearAndPresent();
  std::uint32_t sum = 0;
  for (int i = 0; i < kTimedPasses; ++i) {
    const std::uint32_t start = platform.Ticks();
    ClearAndPresent();
    sum += platform.Ticks() - start;
  }
  const std::string name(NextLine());
  if (name.empty()) {
    ReportError("スペックを代入する変数を指定してください"_sj, "");
    return;
  }
  const int slot = FindNumericVariable(name);
  if (slot < 0) {
    ReportError("該当する変数が宣言されていません"_sj, name);
    return;
  }
  // A slot found at or beyond kNumericSlots is given no value, and no error is reported.
  if (slot < kNumericSlots)
    numericVariables.values[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(sum / kTimedPasses);
}

}  // namespace kb
