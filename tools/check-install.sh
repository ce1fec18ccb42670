#!/usr/bin/env bash
# Checks the installed bar and its Debian package, from a finished build in
# build/ (or the folder given); tools/test.sh runs it after the tests.
#  - Installs into a temporary DESTDIR and checks what the desktop reads: the
#    menu entry (desktop-file-validate), the AppStream catalogue entry
#    (appstreamcli validate), the icons, the manual page (renders without a
#    warning) and the sound cues.
#  - Starts the installed bar as on a user's first start, with HOME and
#    XDG_CONFIG_HOME in temporary folders, on a virtual X display (Xvfb) in a
#    session that also names a Wayland display, then on a Wayland display
#    alone (weston's headless compositor); each time it closes itself after
#    a screenshot, and its settings must be in $XDG_CONFIG_HOME/quillbay.
#  - Builds the package, lists it, and asks apt whether it would install it
#    (a simulation: nothing is installed).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
weston_pid=
cleanup() {
  if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

echo "-- install into a temporary DESTDIR"
dest="$work/dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
installed=(
  usr/bin/quillbay
  usr/share/applications/quillbay.desktop
  usr/share/metainfo/org.ostra.quillbay.metainfo.xml
  usr/share/man/man1/quillbay.1
  usr/share/icons/hicolor/scalable/apps/quillbay.svg
)
for size in 16 22 24 32 48 64 128 256; do installed+=("usr/share/icons/hicolor/${size}x$size/apps/quillbay.png"); done
for cue in welcome shade clickdown clickup bleep scroll optionopen nogood here; do
  installed+=("usr/share/quillbay/sounds/$cue.wav")
done
while read -r language; do installed+=("usr/share/locale/$language/LC_MESSAGES/quillbay.mo"); done <po/LINGUAS
for file in "${installed[@]}"; do [ -s "$dest/$file" ] || fail "not installed: /$file"; done
[ -x "$dest/usr/bin/quillbay" ] || fail "/usr/bin/quillbay cannot be run"

desktop-file-validate "$dest/usr/share/applications/quillbay.desktop"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.ostra.quillbay.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$dest/usr/share/metainfo/org.ostra.quillbay.metainfo.xml"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$dest/usr/share/man/man1/quillbay.1" 2>"$work/man.err")
[ ! -s "$work/man.err" ] || fail "the manual page renders with warnings: $(cat "$work/man.err")"
grep -q "quillbay - a program-starter bar" <<<"$page" || fail "the manual page has no NAME line"
[ "$("$dest/usr/bin/quillbay" --version)" = "Ostra Quillbay $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "the installed program gives another version"

# A first start as a new user: no settings anywhere yet.
first_start() {
  local name=$1
  shift
  mkdir -p "$work/$name/run"
  chmod 700 "$work/$name/run"
  env -u TEMP -u QT_QPA_PLATFORM HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/config" \
    XDG_RUNTIME_DIR="$work/$name/run" "$@" "$dest/usr/bin/quillbay" --screenshot "$work/$name/bar.png" ||
    fail "the installed bar failed on $name"
  [ -s "$work/$name/config/quillbay/Quillbay.ini" ] || fail "no settings in \$XDG_CONFIG_HOME/quillbay on $name"
  [ -s "$work/$name/bar.png" ] || fail "no screenshot of the bar on $name"
  [ ! -e "$work/$name/home/.config" ] || fail "the bar wrote into ~/.config although XDG_CONFIG_HOME was set"
}

echo "-- start the installed bar on X11 in a Wayland session (XWayland)"
# The Wayland display named is not there: the bar only starts if it keeps to X11.
first_start x11 xvfb-run -a -s "-screen 0 1280x800x24" env WAYLAND_DISPLAY=quillbay-no-such-display

echo "-- start the installed bar on Wayland alone"
if command -v weston >/dev/null; then
  runtime="$work/weston"
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=quillbay-check --idle-time=0 \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$runtime/quillbay-check" ] && break
    sleep 0.1
  done
  [ -S "$runtime/quillbay-check" ] || fail "weston did not start: $(cat "$work/weston.log")"
  first_start wayland env -u DISPLAY WAYLAND_DISPLAY="$runtime/quillbay-check"
  kill "$weston_pid"
  wait "$weston_pid" 2>/dev/null || true
  weston_pid=
else
  echo "weston is not installed: skipped"
fi

echo "-- build the Debian package"
if ! log=$(cpack --config "$build/CPackConfig.cmake" -B "$work/package" 2>&1); then
  echo "$log" >&2
  fail "cpack failed"
fi
deb=$(ls "$work"/package/quillbay_*.deb)
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v '/$' | tee "$work/contents"
for file in "${installed[@]}"; do grep -qx "./$file" "$work/contents" || fail "not in the package: /$file"; done
dpkg-deb --field "$deb" Depends | grep -q "libqt6widgets6" || fail "the package's dependencies miss Qt"
dpkg-deb --field "$deb" Depends | grep -q "libcanberra0" || fail "the package's dependencies miss the sound library"
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt would not install the package: $(cat "$work/apt.log")"
grep -q "^Inst quillbay " "$work/apt.log" || fail "apt would not install the package: $(cat "$work/apt.log")"
echo "install and package checks passed"
