#!/usr/bin/env bash
# Measures the bar's start-up side by side, turn by turn on one virtual
# display (Xvfb): the bar with 200 buttons of real programs, settings files
# and folders in four sections of 50, the bar with no buttons, and, with
# --against lxqt-panel, Debian's lxqt-panel (installed when missing) with the
# same 200 items in its quick-launch area; with --against floor, the floor
# the toolkit sets: a bare Qt Widgets program (tools/startup-floor.cpp), one
# window the bar's size with eight push buttons. Every start is timed the
# same way, from the program's launch until its window is mapped, and until
# it is shown and painted (the X server's DAMAGE extension,
# tools/window-shown.cpp); its resident memory is read a second later, when
# the bar has drawn all its icons. Prints each turn, then the medians and
# their ratios.
#
#   tools/measure-startup.sh [--against lxqt-panel|floor] [--program FILE] [TURNS]
#   tools/measure-startup.sh --windows [--program FILE] [--beside FILE] [TURNS]
#
# --windows: quillbay.exe under Wine against the Win32 floor, a bare Win32
# window the bar's size with eight push buttons
# (tools/measure-startup-windows.sh says how).
#
# TURNS: 12 unless given. --program: time this build of the bar (another
# version, say) instead of building one.
#
# Targets: the 200-button start within 10% of the empty start and at most
# 0.75 x lxqt-panel's; resident memory at most 0.5 x lxqt-panel's. Against the
# floor: the empty bar at most 1.35 x its time to shown and painted and
# 1.5 x its time to the map; the 200-button bar at most 1.15 x its memory.
set -euo pipefail
cd "$(dirname "$0")/.."

peer=""
turns=12
program=""
while (($#)); do
  case "$1" in
  --windows)
    shift
    exec tools/measure-startup-windows.sh "$@"
    ;;
  --against)
    peer="${2:-}"
    [ "$peer" = lxqt-panel ] || [ "$peer" = floor ] ||
      { echo "measure-startup: --against takes lxqt-panel or floor" >&2; exit 2; }
    shift 2
    ;;
  --program)
    program=$(realpath "${2:-}")
    [ -x "$program" ] || { echo "measure-startup: --program needs the bar's program file" >&2; exit 2; }
    shift 2
    ;;
  *)
    turns="$1"
    shift
    ;;
  esac
done

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ "$peer" = lxqt-panel ] && ! command -v lxqt-panel >/dev/null; then
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends lxqt-panel >/dev/null
fi
if ! pkg-config --exists xcb-damage; then
  echo "measure-startup: the XCB DAMAGE headers are missing; run tools/install-deps.sh" >&2
  exit 2
fi

build="${QUILLBAY_BUILD:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_targets=(sound_cues)
[ -n "$program" ] || build_targets+=(quillbay)
cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}" >/dev/null
[ -n "$program" ] || program="$build/quillbay"
# shellcheck disable=SC2046
c++ -O2 -std=c++20 tools/window-shown.cpp -o "$build/window-shown" $(pkg-config --cflags --libs xcb xcb-damage)
if [ "$peer" = floor ]; then
  # Built as the bar is: optimised, from Debian's Qt.
  # shellcheck disable=SC2046
  c++ -O2 -fPIC -std=c++20 tools/startup-floor.cpp -o "$build/startup-floor" $(pkg-config --cflags --libs Qt6Widgets)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 200 different real items, as a user's bar holds them. Each list is read
# whole and cut here: a pipe cut short by head would stop the lists after
# it under pipefail.
mapfile -t programs < <(find /usr/bin -maxdepth 1 -type f -perm -u+x | sort)
mapfile -t settings_files < <(find /etc -maxdepth 1 -type f -name '*.conf' | sort)
mapfile -t folders < <(find /usr/share -mindepth 1 -maxdepth 1 -type d | sort)
targets=("${programs[@]:0:120}" "${settings_files[@]:0:40}" "${folders[@]:0:80}")
if ((${#targets[@]} < 200)); then
  echo "fewer than 200 items found; repeating them" >&2
  while ((${#targets[@]} < 200)); do targets+=("${targets[@]}"); done
fi
targets=("${targets[@]:0:200}")

options='[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\nWindowHeight=5000\n'
for bar in full empty; do
  mkdir "$work/$bar"
  cp "$program" "$work/$bar/quillbay"
  cp "$build"/*.wav "$work/$bar/"
done
printf '%b' "$options" >"$work/empty/Quillbay.ini"
{
  printf '%b' "$options"
  printf 'SectionNum=4\nSection1Name=Tools\nSection2Name=Files\nSection3Name=Docs\nSection4Name=More\n'
  printf '[Buttons]\n'
  for k in $(seq 1 200); do
    target=${targets[$((k - 1))]}
    name=${target##*/}
    printf 'Button%d=%s\377%d\377%s\377%s\377\n' "$k" "$target" $(((k - 1) / 50 + 1)) "$name" "$name"
  done
} >"$work/full/Quillbay.ini"

# The peer's quick-launch area holds the same items: programs and files as
# desktop entries, folders as themselves.
if [ "$peer" = lxqt-panel ]; then
  mkdir -p "$work/peer/lxqt" "$work/peer/entries"
  printf '[General]\nicon_theme=Adwaita\n' >"$work/peer/lxqt/lxqt.conf"
  {
    printf 'panels=panel1\n\n[panel1]\nplugins=quicklaunch\nposition=Bottom\ndesktop=0\n\n'
    printf '[quicklaunch]\ntype=quicklaunch\nalignment=Left\n'
    for k in $(seq 1 200); do
      target=${targets[$((k - 1))]}
      if [ -d "$target" ]; then
        printf 'apps\\%d\\file=%s\n' "$k" "$target"
        continue
      fi
      entry="$work/peer/entries/$k.desktop"
      if [ -x "$target" ]; then
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nIcon=application-x-executable\n' \
          "${target##*/}" "$target" >"$entry"
      else
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=xdg-open %s\nIcon=text-x-generic\n' \
          "${target##*/}" "$target" >"$entry"
      fi
      printf 'apps\\%d\\desktop=%s\n' "$k" "$entry"
    done
    printf 'apps\\size=200\n'
  } >"$work/peer/lxqt/panel.conf"
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# One virtual display for all turns, so that only the starts are timed.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash -c '
  build=$1 work=$2 turns=$3 peer=$4
  measure() { # LABEL NAME PROGRAM... -> "LABEL SHOWN_MS MB MAPPED_MS"
    local label=$1 name=$2
    shift 2
    local out
    out=$("$build/window-shown" "$name" 1000 "$@" 2>/dev/null) || { echo "$label failed" >&2; return; }
    echo "$label $(sed -n "s/^shown //p" <<<"$out") $(sed -n "s/^resident //p" <<<"$out") $(sed -n "s/^mapped //p" <<<"$out")"
  }
  for turn in $(seq 1 "$turns"); do
    measure full "Ostra Quillbay" "$work/full/quillbay"
    measure empty "Ostra Quillbay" "$work/empty/quillbay"
    case "$peer" in
    lxqt-panel) XDG_CONFIG_HOME=$work/peer measure peer "LXQt Panel" lxqt-panel ;;
    floor) measure peer "Quillbay floor" "$build/startup-floor" ;;
    esac
  done
' measure "$build" "$work" "$turns" "$peer" >"$work/results" 2> >(grep -v XDG_RUNTIME_DIR >&2)
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { # LABEL FIELD
  awk -v label="$1" -v field="$2" '$1 == label { print $field }' "$work/results" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
per_turn=2
[ -z "$peer" ] || per_turn=3
awk -v n="$per_turn" '{ printf "turn %-3d %-6s mapped %7.1f ms, shown %7.1f ms, resident %5.1f MB\n", int((NR - 1) / n) + 1, $1, $4, $2, $3 }' \
  "$work/results"
ratio() { awk "BEGIN { printf \"%.3f\", $1 / $2 }"; }
full_ms=$(median full 2) full_mb=$(median full 3) empty_ms=$(median empty 2) empty_mb=$(median empty 3)
empty_map=$(median empty 4)
printf 'medians: 200 buttons %.1f ms, %.1f MB; no buttons %.1f ms (mapped at %.1f ms), %.1f MB\n' \
  "$full_ms" "$full_mb" "$empty_ms" "$empty_map" "$empty_mb"
printf 'ratio: 200 buttons / no buttons %s (start)\n' "$(ratio "$full_ms" "$empty_ms")"
case "$peer" in
lxqt-panel)
  peer_ms=$(median peer 2) peer_mb=$(median peer 3)
  printf 'medians: lxqt-panel with 200 items %.1f ms, %.1f MB\n' "$peer_ms" "$peer_mb"
  printf 'ratio: 200 buttons / lxqt-panel %s (start), %s (resident memory)\n' \
    "$(ratio "$full_ms" "$peer_ms")" "$(ratio "$full_mb" "$peer_mb")"
  ;;
floor)
  floor_ms=$(median peer 2) floor_mb=$(median peer 3) floor_map=$(median peer 4)
  printf 'medians: the floor %.1f ms (mapped at %.1f ms), %.1f MB\n' "$floor_ms" "$floor_map" "$floor_mb"
  printf 'ratio: no buttons / floor %s (shown and painted), %s (mapped), %s (resident memory)\n' \
    "$(ratio "$empty_ms" "$floor_ms")" "$(ratio "$empty_map" "$floor_map")" "$(ratio "$empty_mb" "$floor_mb")"
  printf 'ratio: 200 buttons / floor %s (shown and painted), %s (resident memory)\n' \
    "$(ratio "$full_ms" "$floor_ms")" "$(ratio "$full_mb" "$floor_mb")"
  ;;
esac
