#pragma once
// The error page: a report painted over the screen, red with a white panel,
// the message and detail, the scenario and line, and the media folders.
#include <string_view>

namespace kb {

// Paints the page onto back and presents it (nothing without a display),
// and marks the screen changed: the page has replaced the composed screen.
// The error reporter (core/error_reporter.h) asks for it through its hook.
void ShowErrorPage(std::string_view message, std::string_view detail, int lineNumber);

}  // namespace kb
