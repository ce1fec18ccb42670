#!/usr/bin/env bash
# Runs a command on a virtual X display (Xvfb) with openbox as its window
# manager, as on a desktop, and exits with the command's status (77 when
# the display or the window manager is not installed): for the tests of
# what a real X server and window manager do with the bar's windows.
set -euo pipefail

skip=77
for tool in xvfb-run openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit "$skip"; }
done

# shellcheck disable=SC2016
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
  openbox >/dev/null 2>&1 &
  manager=$!
  # Time for openbox to take the screen over.
  sleep 1
  status=0
  QT_QPA_PLATFORM=xcb "$@" || status=$?
  kill "$manager" 2>/dev/null || true
  wait "$manager" 2>/dev/null || true
  exit "$status"
' openbox_session "$@"
