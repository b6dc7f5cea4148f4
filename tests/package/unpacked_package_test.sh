#!/bin/sh
# Unpacks the runtime package with dpkg-deb -x and plays the unpacked demo
# game headless with the unpacked program: the program, its codec modules
# (the two module packages are unpacked into the same tree), the demo and
# the manual pages come from the packages alone, not from the build.
#
#   unpacked_package_test.sh DEB_DIR DEMO_SCRIPT
#
# Exit code 77 (skipped) when dpkg-deb is missing or DEB_DIR holds no
# runtime package.
set -eu
debs=$1 script=$2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: skipped"; exit 77; }
runtime=$(ls "$debs"/kataribedori_*.deb 2>/dev/null | tail -n 1)
[ -n "$runtime" ] || { echo "no runtime package in $debs: skipped"; exit 77; }

tree=$(mktemp -d)
trap 'chmod -R u+w "$tree"; rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

dpkg-deb -x "$runtime" "$tree"
for module in "$debs"/kataribedori-movies_*.deb "$debs"/kataribedori-midi_*.deb; do
  [ -f "$module" ] || fail "module package missing: $module"
  dpkg-deb -x "$module" "$tree"
done
program=$tree/usr/bin/kataribedori
demo=$tree/usr/share/kataribedori/games/demo
[ -x "$program" ] || fail "no usr/bin/kataribedori in $runtime"
[ -f "$demo/start.txt" ] || fail "no demo game in $runtime"
ls "$tree"/usr/lib/*/kataribedori/kataribedori-ffmpeg.so "$tree"/usr/lib/kataribedori/kataribedori-ffmpeg.so \
  2>/dev/null | grep -q . || fail "no FFmpeg module in the module package"
for page in kataribedori kataribedori-pack kataribedori-lint kataribedori-mpegdec; do
  [ -f "$tree/usr/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
done
for file in applications/org.kataribedori.Kataribedori.desktop metainfo/org.kataribedori.Kataribedori.metainfo.xml \
    icons/hicolor/scalable/apps/kataribedori.svg icons/hicolor/48x48/apps/kataribedori.png; do
  [ -f "$tree/usr/share/$file" ] || fail "no usr/share/$file"
done

# The installed demo cannot be written: its saved game goes to the data
# folder, its temporary copies to the run folder (--read-only-game makes
# it so for root too).
chmod -R a-w "$demo"
home=$tree/home
mkdir -p "$home/data"  # a data folder the environment names but that does not exist is never made
HOME=$home XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home TMPDIR=$home \
  "$program" --headless --read-only-game --script "$script" --trace "$tree/trace.jsonl" "$demo" 2>"$tree/stderr" \
  || fail "the unpacked program ended with $?: $(cat "$tree/stderr")"
cat "$tree/stderr"
! grep -q 'cannot be loaded' "$tree/stderr" || fail "a codec module did not load from the unpacked tree"
! grep -q '"ev":"error"' "$tree/trace.jsonl" || fail "the demo showed an error page: $(grep '"ev":"error"' "$tree/trace.jsonl")"
[ "$(grep -c '"ev":"movie"' "$tree/trace.jsonl")" -eq 2 ] || fail "the demo's two movies did not play"
grep -q '"ev":"exit","code":0' "$tree/trace.jsonl" || fail "the trace has no normal end"
find "$home/data" -name demo.sav | grep -q . || fail "the demo's saved game is not in the data folder"
echo "the unpacked program played the unpacked demo to its end"
