/*
 * Records each scenario mistake and traces it with its scenario name, then halts the interpreter
 * by setting the click wait. The page and beep come only when pageOff is 0, and errorsOff skips
 * everything.
 */
#include "core/error_reporter.h"

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/core_hooks.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace kb {

ErrorReporter errorReporter;
CoreHooks coreHooks;

void ReportError(std::string_view message, std::string_view detail) {
  if (errorReporter.errorsOff) return;
  const int lineNumber = programCounter + 1;
  errorReporter.lastMessage = message;
  errorReporter.lastDetail = detail;
  errorReporter.lastLine = lineNumber;
  Trace("error", {TraceField::Text("message", message), TraceField::Text("detail", detail),
                  TraceField("line", lineNumber), TraceField::Text("scenario", callStack.CurrentName())});
  // The halt is the same with or without a page, so stepping stops for the checker too.
  if (errorReporter.pageOff) {
    waitState.clickWait = 1;
    waitState.halted = 1;
    return;
  }
  if (coreHooks.showErrorPage) coreHooks.showErrorPage(message, detail, lineNumber);
  GetPlatform().Beep();
  waitState.clickWait = 1;
  waitState.halted = 1;
}

// Any other line, such as "＃エラー", sets errorsOff back to 0.
void HandleErrorSwitch() { errorReporter.errorsOff = StartsWith(CurrentLine(), "＃エラーオフ"_sj) ? 1 : 0; }

}  // namespace kb
