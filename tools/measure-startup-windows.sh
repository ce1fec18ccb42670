#!/usr/bin/env bash
# Measures quillbay.exe's start-up under Wine against the Win32 floor, turn by
# turn on one virtual display (Xvfb) with openbox, in a Wine prefix of its
# own whose server runs throughout (without a window manager, Wine waits up
# to 2 s for every window it hides, such as the welcome window): the bar with 200 buttons (programs, files and
# folders of the prefix) in four sections of 50, the bar with no buttons, and
# the floor: a bare Win32 program (tools/startup-floor-win32.cpp), one window
# the bar's size with eight push buttons. Each start is timed as on Linux
# (tools/window-shown.cpp), from the launch until the window is mapped, and
# until it is shown and painted; resident memory is read a second later.
# The bar's window is known by "Quillbay", the caption it is made with: it
# takes its full title only after it has painted.
# Prints each turn, then the medians and their ratios. Started by
# tools/measure-startup.sh --windows.
#
#   tools/measure-startup-windows.sh [--program FILE] [--beside FILE] [TURNS]
#
# TURNS: 9 unless given. --program: time this quillbay.exe (another version,
# say) instead of the Windows build's. --beside: time this quillbay.exe's
# empty bar too, in each turn (the build before a change, say): a change's
# effect shows through the noise of a virtual machine only turn by turn.
#
# Targets: the empty bar mapped within 2 x the floor's time; the 200-button
# bar within 1.2 x the empty bar's; resident memory within 1.5 x the floor's.
set -euo pipefail
cd "$(dirname "$0")/.."

turns=9
program=""
beside=""
while (($#)); do
  case "$1" in
  --program)
    program=$(realpath "${2:-}")
    [ -f "$program" ] || { echo "measure-startup: --program needs quillbay.exe" >&2; exit 2; }
    shift 2
    ;;
  --beside)
    beside=$(realpath "${2:-}")
    [ -f "$beside" ] || { echo "measure-startup: --beside needs quillbay.exe" >&2; exit 2; }
    shift 2
    ;;
  *)
    turns="$1"
    shift
    ;;
  esac
done

for tool in openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-startup: $tool is missing; run tools/install-deps.sh" >&2; exit 2; }
done
if ! pkg-config --exists xcb-damage; then
  echo "measure-startup: the XCB DAMAGE headers are missing; run tools/install-deps.sh" >&2
  exit 2
fi
build="${QUILLBAY_WINDOWS_BUILD:-build-windows}"
[ -f "$build/build.ninja" ] || tools/build-windows.sh "$build" >/dev/null
# A program given is timed as it is: only the floor is built.
targets=(quillbay-startup-floor)
[ -n "$program" ] || targets+=(quillbay)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
[ -n "$program" ] || program="$build/quillbay.exe"
floor="$build/quillbay-startup-floor.exe"
# shellcheck disable=SC2046
c++ -O2 -std=c++20 tools/window-shown.cpp -o "$build/window-shown" $(pkg-config --cflags --libs xcb xcb-damage)

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=
wine=$(command -v wine || echo /usr/lib/wine/wine64)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
"$wine" wineboot -i </dev/null >/dev/null 2>&1
wineserver -w

# 200 items of the prefix, as a user's bar holds them: programs, files and
# folders, repeated when there are fewer.
windows="$WINEPREFIX/drive_c/windows"
mapfile -t programs < <(find "$windows/system32" -maxdepth 1 -type f -name '*.exe' -printf '%f\n' | sort)
mapfile -t files < <(find "$windows" -maxdepth 1 -type f -printf '%f\n' | sort)
mapfile -t folders < <(find "$windows" "$windows/system32" -mindepth 1 -maxdepth 1 -type d | sort)
targets=()
for name in "${programs[@]:0:120}"; do targets+=("C:\\windows\\system32\\$name"); done
for name in "${files[@]:0:40}"; do targets+=("C:\\windows\\$name"); done
for folder in "${folders[@]:0:40}"; do
  relative=${folder#"$WINEPREFIX/drive_c/"}
  targets+=("C:\\${relative//\//\\}")
done
while ((${#targets[@]} < 200)); do targets+=("${targets[@]}"); done
targets=("${targets[@]:0:200}")

options='[Options]\r\nEnableSound=0\r\nWindowLeft=1500\r\nWindowTop=1500\r\nWindowWidth=2500\r\nWindowHeight=5000\r\n'
# The program as it ships, without its debug information (as
# tools/package-windows.sh makes it): Wine reads a whole image into memory.
for bar in full empty; do
  mkdir "$work/$bar"
  x86_64-w64-mingw32-objcopy --strip-debug "$program" "$work/$bar/quillbay.exe"
done
printf '%b' "$options" >"$work/empty/Quillbay.ini"
if [ -n "$beside" ]; then
  mkdir "$work/beside"
  x86_64-w64-mingw32-objcopy --strip-debug "$beside" "$work/beside/quillbay.exe"
  cp "$work/empty/Quillbay.ini" "$work/beside/"
fi
{
  printf '%b' "$options"
  printf 'SectionNum=4\r\nSection1Name=Tools\r\nSection2Name=Files\r\nSection3Name=Docs\r\nSection4Name=More\r\n'
  printf '[Buttons]\r\n'
  for k in $(seq 1 200); do
    target=${targets[$((k - 1))]}
    name=${target##*\\}
    printf 'Button%d=%s\377%d\377%s\377%s\377\r\n' "$k" "$target" $(((k - 1) / 50 + 1)) "$name" "$name"
  done
} >"$work/full/Quillbay.ini"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# One virtual display and one Wine server for all turns, so that only the
# starts are timed.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash -c '
  build=$1 work=$2 turns=$3 wine=$4 floor=$5
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  trap "kill $manager 2>/dev/null || true" EXIT
  for _ in $(seq 100); do
    if xdotool get_desktop >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  wineserver -p </dev/null >/dev/null 2>&1
  "$wine" wineboot </dev/null >/dev/null 2>&1
  measure() { # LABEL NAME PROGRAM... -> "LABEL SHOWN_MS MB MAPPED_MS"
    local label=$1 name=$2
    shift 2
    local out
    out=$("$build/window-shown" "$name" 1000 "$@" 2>/dev/null) || { echo "$label failed" >&2; return; }
    echo "$label $(sed -n "s/^shown //p" <<<"$out") $(sed -n "s/^resident //p" <<<"$out") $(sed -n "s/^mapped //p" <<<"$out")"
  }
  for turn in $(seq 1 "$turns"); do
    measure full Quillbay "$wine" "$work/full/quillbay.exe"
    measure empty Quillbay "$wine" "$work/empty/quillbay.exe"
    [ ! -d "$work/beside" ] || measure beside Quillbay "$wine" "$work/beside/quillbay.exe"
    measure floor "Quillbay floor" "$wine" "$floor"
  done
  wineserver -k
' measure "$build" "$work" "$turns" "$wine" "$(realpath "$floor")" >"$work/results" 2> >(grep -v XDG_RUNTIME_DIR >&2)
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

middle() { # the median of the numbers on standard input, one a line
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
median() { # LABEL FIELD
  awk -v label="$1" -v field="$2" '$1 == label { print $field }' "$work/results" | middle
}
awk '$1 == "full" { turn++ } { printf "turn %-3d %-6s mapped %7.1f ms, shown %7.1f ms, resident %5.1f MB\n", turn, $1, $4, $2, $3 }' \
  "$work/results"
ratio() { awk "BEGIN { printf \"%.3f\", $1 / $2 }"; }
labels=(full empty floor)
[ -z "$beside" ] || labels=(full empty beside floor)
for label in "${labels[@]}"; do
  printf 'median %-6s mapped %.1f ms, shown %.1f ms, resident %.1f MB\n' "$label" "$(median "$label" 4)" \
    "$(median "$label" 2)" "$(median "$label" 3)"
done
printf 'ratio: no buttons / floor %s (mapped), %s (shown and painted), %s (resident memory)\n' \
  "$(ratio "$(median empty 4)" "$(median floor 4)")" "$(ratio "$(median empty 2)" "$(median floor 2)")" \
  "$(ratio "$(median empty 3)" "$(median floor 3)")"
printf 'ratio: 200 buttons / no buttons %s (mapped), %s (shown and painted)\n' \
  "$(ratio "$(median full 4)" "$(median empty 4)")" "$(ratio "$(median full 2)" "$(median empty 2)")"
printf 'ratio: 200 buttons / floor %s (resident memory)\n' "$(ratio "$(median full 3)" "$(median floor 3)")"
if [ -n "$beside" ]; then
  printf 'ratio: beside (no buttons) / floor %s (mapped), %s (shown and painted), %s (resident memory)\n' \
    "$(ratio "$(median beside 4)" "$(median floor 4)")" "$(ratio "$(median beside 2)" "$(median floor 2)")" \
    "$(ratio "$(median beside 3)" "$(median floor 3)")"
  # Turn by turn, the median of the two empty bars' ratio.
  by_turn=$(awk '$1 == "empty" { e[++n] = $4 } $1 == "beside" { b[++m] = $4 } END { for (i = 1; i <= n && i <= m; ++i) print e[i] / b[i] }' \
    "$work/results" | middle)
  printf 'ratio: no buttons / beside, turn by turn: median %.3f (mapped)\n' "$by_turn"
fi
