#!/bin/sh
# Makes the Debian packages into dist/: kataribedori (the runtime, its tools,
# documents and demo game), kataribedori-movies and kataribedori-midi (the
# codec modules).  Builds the Release configuration in build-package/ with
# the install prefix /usr, checks the packages with lintian (no error may
# remain), then plays the unpacked demo with the unpacked program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/deps.sh"

build=$root/build-package
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKB_TESTS=OFF -DKB_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
mkdir -p "$root/dist"
rm -f "$root"/dist/kataribedori*.deb
cp "$build"/packages/*.deb "$root/dist/"

# lintian prints its findings; --fail-on error makes an error fail the script.
lintian --fail-on error "$root"/dist/*.deb
"$root/tests/package/unpacked_package_test.sh" "$root/dist" "$root/games/demo.play"
ls -l "$root"/dist/*.deb
