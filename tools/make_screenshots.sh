#!/bin/sh
# Makes the screenshots of the AppStream metadata (packaging/desktop/screenshots/)
# from the demo game, played headless by the built program with the demo's
# own input script: the dialogue box, the typing game and a sunset effect.
#   tools/make_screenshots.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build}/bin/kataribedori
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/games/demo" "$work/game"
mkdir "$work/shots"
"$program" --headless --script "$root/games/demo.play" --shots "$work/shots" "$work/game" >/dev/null
out=$root/packaging/desktop/screenshots
mkdir -p "$out"
cp "$work/shots/02-moved.png" "$out/dialogue.png"
cp "$work/shots/06a-typing-romaji.png" "$out/typing.png"
cp "$work/shots/10-sunset.png" "$out/sunset.png"
