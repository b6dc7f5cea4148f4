#pragma once
// The author's overlays: lines of text the platform draws over the frame it
// shows, never into the game's surfaces, saves or screenshots.  A headless
// run keeps its frames as the game made them; the trace says what the
// overlays do.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kb {

enum class OverlayPanel {
  Notice,     // a line at the bottom left (a scenario read again, a restart)
  Developer,  // the developer overlay (F3), at the top left
};

// Sets a panel's lines (UTF-8); none hides it.
void SetOverlayLines(OverlayPanel panel, std::vector<std::string> lines);
bool OverlayShown(OverlayPanel panel);

// A copy of a 640x480 R, G, B frame with the panels drawn over it, in out;
// false (out untouched) when no panel is shown.
bool PaintOverlay(const std::uint8_t* rgb, std::vector<std::uint8_t>& out);

// The window platform shows its last frame again through this when a panel
// changes while the game presents nothing new.
void SetOverlayRepaint(std::function<void()> repaint);
void RepaintOverlay();

}  // namespace kb
