#!/usr/bin/env bash
# Runs a command on a virtual display of its own, under a window manager:
#   on_display.sh none COMMAND...      no window manager
#   on_display.sh openbox COMMAND...   openbox with its default theme
#   on_display.sh thick COMMAND...     openbox with a theme of thick borders,
#                                      a tall title bar and a tall handle
# The command learns which through QUILLBAY_TEST_WINDOW_MANAGER. Exits 77
# (skipped) when Xvfb or openbox is not installed.
set -euo pipefail

manager=$1
shift
# shellcheck source=tests/x11/common.sh
source "$(dirname "$0")/common.sh"
needs Xvfb
[ "$manager" != none ] && needs openbox

mkdir -p "$work/runtime" "$work/config" "$work/data"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM=xcb QUILLBAY_TEST_WINDOW_MANAGER="$manager"
unset WAYLAND_DISPLAY

start_display -screen 0 1280x800x24

# Openbox takes the screen by setting this property on the root window.
manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

if [ "$manager" != none ]; then
  config=(--config-file /etc/xdg/openbox/rc.xml)
  if [ "$manager" = thick ]; then
    theme="$work/data/themes/Thick/openbox-3"
    mkdir -p "$theme"
    sed -e 's/^border\.width:.*/border.width: 9/' -e 's/^padding\.height:.*/padding.height: 12/' \
      -e 's/^window\.handle\.width:.*/window.handle.width: 16/' \
      /usr/share/themes/Clearlooks/openbox-3/themerc >"$theme/themerc"
    sed -e 's|<name>Clearlooks</name>|<name>Thick</name>|' /etc/xdg/openbox/rc.xml >"$work/rc.xml"
    config=(--config-file "$work/rc.xml")
  fi
  openbox --sm-disable "${config[@]}" >/dev/null 2>&1 &
  pids+=($!)
  # A loaded machine may take a while.
  for _ in $(seq 600); do
    manager_running && break
    sleep 0.1
  done
  manager_running || { echo "openbox did not start"; exit 1; }
fi

"$@"
