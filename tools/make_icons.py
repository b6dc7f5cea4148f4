#!/usr/bin/env python3
"""Makes the application icon's PNG sizes from packaging/desktop/icons/kataribedori.svg
(with rsvg-convert, from librsvg2-bin) and the window icon's pixels
(src/platform/window_icon_pixels.h, 64x64 RGBA, with ImageMagick's convert).
The results are committed; run this after changing the SVG."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICONS = os.path.join(ROOT, "packaging", "desktop", "icons")
SVG = os.path.join(ICONS, "kataribedori.svg")
SIZES = (16, 24, 32, 48, 64, 128, 256)
WINDOW_SIZE = 64


def main():
    for size in SIZES:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), SVG, "-o",
                        os.path.join(ICONS, "kataribedori-%d.png" % size)], check=True)
    png = os.path.join(ICONS, "kataribedori-%d.png" % WINDOW_SIZE)
    rgba = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    assert len(rgba) == WINDOW_SIZE * WINDOW_SIZE * 4
    lines = []
    for i in range(0, len(rgba), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in rgba[i:i + 16]) + ",")
    with open(os.path.join(ROOT, "src", "platform", "window_icon_pixels.h"), "w") as out:
        out.write("// The window icon: the application icon at %dx%d, R, G, B, A bytes a pixel,\n"
                  "// rows from the top.  Made by tools/make_icons.py from the SVG; do not edit.\n"
                  "#pragma once\n\n#include <cstdint>\n\nnamespace kb {\n\n"
                  "inline constexpr int kWindowIconSize = %d;\n"
                  "inline constexpr std::uint8_t kWindowIconPixels[] = {\n%s\n};\n\n}  // namespace kb\n"
                  % (WINDOW_SIZE, WINDOW_SIZE, WINDOW_SIZE, "\n".join(lines)))


if __name__ == "__main__":
    main()
