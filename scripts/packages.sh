#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the Debian packages from the committed tree (git archive of HEAD) in a scratch folder,
# runs lintian on them (any error fails; warnings, information and pedantic notes are printed),
# unpacks them with dpkg -x into a scratch root, and against that root builds and runs the C host
# (with pkg-config and with the CMake package), the packaged tarquen-play and tarquen-qt and an
# import of the packaged binding, under a virtual X server and audio sink.
#   scripts/packages.sh
# TQ_FIXTURES names a folder of generated fixtures (made in the scratch folder when unset);
# TQ_KEEP=1 keeps the scratch folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

work=$(mktemp -d /tmp/tarquen-packages.XXXXXX)
cleanup() { [ "${TQ_KEEP:-0}" = 1 ] && echo "kept $work" || rm -rf "$work"; }
trap cleanup EXIT

echo "=== packages: build (git archive of HEAD $(git -C "$here" rev-parse --short HEAD))"
mkdir "$work/src"
git -C "$here" archive HEAD | tar -C "$work/src" -xf -
(cd "$work/src" && dpkg-checkbuilddeps) || {
  echo "packages: missing build dependencies (scripts/setup.sh installs them)" >&2; exit 1; }
# Any change of the libraries' exports against debian/libtarquen0.symbols fails the build here.
if ! (cd "$work/src" && DPKG_GENSYMBOLS_CHECK_LEVEL=4 dpkg-buildpackage -us -uc -b -j"$jobs") >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  exit 1
fi
changes=$(ls "$work"/tarquen_*.changes)

echo "=== packages: lintian $(basename "$changes")"
# It fails (status 1) on errors only; as root it also says so on stderr, which is left out.
lintian_status=0
lintian --display-info --pedantic "$changes" >"$work/lintian.txt" 2>"$work/lintian.err" || lintian_status=$?
cat "$work/lintian.txt"
[ -s "$work/lintian.txt" ] || echo "(no findings)"
grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
if [ "$lintian_status" -ne 0 ]; then
  echo "packages: lintian reports errors (status $lintian_status)" >&2
  exit 1
fi

echo "=== packages: dpkg -x into $work/root"
root=$work/root
for deb in "$work"/*.deb; do
  case $deb in *-dbgsym_*) continue ;; esac
  dpkg -x "$deb" "$root"
  echo "$(basename "$deb"):"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print "  " $6 ($7 ? " " $7 " " $8 : "") }'
done

source "$here/scripts/lib/services.sh"
if [ -z "${DISPLAY:-}" ]; then
  trap 'tq_services_stop; cleanup' EXIT
  tq_services_start
fi
fixtures=${TQ_FIXTURES:-$work/fixtures}
[ -s "$fixtures/h264_aac.mp4" ] || bash "$here/tests/fixtures/make-fixtures.sh" "$fixtures"
clip=$work/clip.mp4
cp "$fixtures/h264_aac.mp4" "$clip"
libdir=$root/usr/lib/$multiarch

# Each program must load the unpacked libraries, not an installed copy: shown by ldd, checked.
loads_root_libraries() {
  ldd "$1" | grep -E 'libtarquen(-platform)?\.so'
  [ "$(ldd "$1" | grep -E 'libtarquen(-platform)?\.so' | grep -c " => $libdir/")" = 2 ]
}

echo "=== packages: C host with pkg-config ($libdir/pkgconfig/tarquen.pc)"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror -o "$work/host-pkgconfig" "$here/tests/install/host.c" \
  $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs tarquen x11)
loads_root_libraries "$work/host-pkgconfig"
"$work/host-pkgconfig" "$clip"

echo "=== packages: C host with the CMake package ($libdir/cmake/Tarquen)"
cmake -S "$here/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF | grep -F 'Tarquen '
cmake --build "$work/consumer" >/dev/null
loads_root_libraries "$work/consumer/host"
"$work/consumer/host" "$clip"

echo "=== packages: tarquen-play --auto 2 (LD_LIBRARY_PATH=$libdir)"
LD_LIBRARY_PATH=$libdir "$root/usr/bin/tarquen-play" --auto 2 "$clip" >"$work/play.log" 2>&1 || {
  cat "$work/play.log"; exit 1; }
grep -E '^caption: |^snapshot: ' "$work/play.log"
grep -qx 'caption: PLAYING...' "$work/play.log"
man -l "$root/usr/share/man/man1/tarquen-play.1.gz" | grep -q 'tarquen-play \[--auto SECONDS\] \[FILE\]'

echo "=== packages: tarquen-qt until its title reads PLAYING... (LD_LIBRARY_PATH=$libdir)"
LD_LIBRARY_PATH=$libdir loads_root_libraries "$root/usr/bin/tarquen-qt"
LD_LIBRARY_PATH=$libdir "$root/usr/bin/tarquen-qt" "$clip" >"$work/qt.log" 2>&1 &
qt=$!
playing=$(timeout 20 xdotool search --sync --name '^PLAYING\.\.\.$' 2>/dev/null | head -n 1) || true
kill "$qt" 2>/dev/null || true
wait "$qt" 2>/dev/null || true
[ -n "$playing" ] || { cat "$work/qt.log"; echo "packages: tarquen-qt showed no window titled PLAYING..." >&2; exit 1; }
echo "window $playing: PLAYING..."
man -l "$root/usr/share/man/man1/tarquen-qt.1.gz" | grep -q 'tarquen-qt \[FILE\]'

echo "=== packages: import tarquen (PYTHONPATH=$root/usr/lib/python3/dist-packages, no TARQUEN_LIBRARY)"
mkdir "$work/run"
(cd "$work/run" && env -u TARQUEN_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$root/usr/lib/python3/dist-packages" \
  /usr/bin/python3 -P "$here/bindings/python/check_installed.py" "$root/usr/lib/python3/dist-packages" "$libdir")
echo "=== packages: passed"
