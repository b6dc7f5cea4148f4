#!/bin/sh
# Makes the screen pictures of the tutorial (docs/tutorial/*.png) from the
# tutorial game itself: plays a copy of games/tutorial headless with
# games/tutorial.play and keeps the shots the tutorial shows.  The test
# suite checks that the committed pictures are still what the game shows.
#   scripts/make_tutorial_pictures.sh [GAME_EXECUTABLE]   (default build/bin/kataribedori)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/bin/kataribedori}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/games/tutorial" "$work/game"
mkdir "$work/shots"
"$program" --headless --script "$root/games/tutorial.play" --trace "$work/trace.jsonl" \
  --shots "$work/shots" "$work/game"
if grep -q '"ev":"error"' "$work/trace.jsonl"; then
  echo "the tutorial game showed an error page:" >&2
  grep '"ev":"error"' "$work/trace.jsonl" >&2
  exit 1
fi
mkdir -p "$root/docs/tutorial"
rm -f "$root/docs/tutorial/"*.png
for shot in 01-title 02-fading 03-park 04-menu 05-choice 06-overlap 07-mountain 09-sea; do
  cp "$work/shots/$shot.png" "$root/docs/tutorial/"
done
echo "pictures written to $root/docs/tutorial/"
