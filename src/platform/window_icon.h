// The application icon on the program's windows, so a desktop shows the
// same picture in its task bar as in its menu.
#pragma once

struct SDL_Window;

namespace kb {

void SetWindowIcon(SDL_Window* window);

}  // namespace kb
