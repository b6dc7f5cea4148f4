/*
 * Runs the two scenario commands that draw random numbers. Each command reads its arguments from
 * the following scenario lines and checks them, reporting any failure on the error page. Results
 * are written into numeric variable slots through Store, and the variable display is then redrawn.
 * HandleRandom computes its maximum with ComputeNumberOrReport. HandleShuffle gets the element
 * name 名前:n: from RewriteSubscripts and deals the numbers 1 to n, with no repeats, into the n
 * slots that end at that element's slot.
 */
#include "vars/random_numbers.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/scenario_store.h"
#include "platform/crt.h"
#include "vars/references.h"
#include "vars/variables.h"

namespace kb {
namespace {

void Store(int slot, std::int32_t value) {
  // A slot outside the table is dropped without a report, so a failed lookup never writes outside
  // the values.
  if (slot >= 0 && slot < kNumericSlots) numericVariables.values[static_cast<std::size_t>(slot)] = value;
}

}  // namespace

void HandleRandom() {
  const std::string name(NextLine());
  if (name.empty()) {
    ReportError("＃ランダムで使用する"_sj, "「変数」が指定されていません"_sj);
    return;
  }
  const int slot = FindNumericVariable(name);
  if (slot < 0) {
    ReportError("該当する変数が宣言されていません"_sj, name);
    return;
  }
  const std::string expression(NextLine());
  if (expression.empty()) {
    ReportError("＃ランダムで使用する"_sj, "「最大数」が指定されていません"_sj);
    return;
  }
  std::int32_t maximum = 0;
  if (!ComputeNumberOrReport(expression, expression, maximum)) return;
  if (maximum < 1) {
    ReportError("乱数の最大値は１以上にしてください"_sj, expression);
    // A maximum below 1 is reported, and the variable still ends up holding 1.
    Store(slot, 1);
  } else {
    // For a maximum of 6, a non-negative draw leaves a remainder from 0 to 5, which becomes 1 to
    // 6.
    Store(slot, CrtRandom() % maximum + 1);
  }
  RedrawVariablesShown();
}

void HandleShuffle() {
  const std::string line(NextLine());
  if (line.empty()) {
    ReportError("＃切り直しで使用する"_sj, "「変数」が指定されていません"_sj);
    return;
  }
  // A line without brackets has no subscript: n stays 0, which is refused
  // as an array of no elements.
  std::int32_t n = 0;
  const WorkingText element = RewriteSubscripts(line, &n);
  if (IsErrorText(element.view())) n = 0;  // reported by the rewrite; it gives no n
  if (n < 1) {
    ReportError("変数の配列が異常です"_sj, line);
    return;
  }
  // The rewrite turned the brackets into ":n:", so this is the slot of the highest element.
  const int last = FindNumericVariable(element.view());
  if (last < 0) {
    ReportError("該当する変数が宣言されていません"_sj, element.view());
    return;
  }
  if (n > kMaxShuffleCount) {
    ReportError("配列の数が５５００を超えています"_sj, line);
    return;
  }
  // Elements n, n-1, … 1 lie in consecutive slots below the slot of
  // 名前:n:; element 0 is not dealt.
  if (last - n + 1 < 0) {
    ReportError("変数の配列が異常です"_sj, line);
    return;
  }
  std::array<std::int32_t, kMaxShuffleCount> pool{};
  for (int i = 0; i < n; ++i) pool[static_cast<std::size_t>(i)] = i + 1;
  int left = n;
  // Each pass picks one of the numbers still in the pool, stores it, and closes the gap. With n =
  // 3 and picks 1, 1, 0: the pool {1,2,3} gives 2 to the last slot, {1,3} gives 3 to the slot
  // below it, and {1} gives 1 to the slot below that.
  for (int slot = last; left > 0; --slot) {
    const int pick = CrtRandom() % left;
    Store(slot, pool[static_cast<std::size_t>(pick)]);
    for (int i = pick; i + 1 < left; ++i) pool[static_cast<std::size_t>(i)] = pool[static_cast<std::size_t>(i) + 1];
    --left;
  }
  RedrawVariablesShown();
}

}  // namespace kb
