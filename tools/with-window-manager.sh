#!/usr/bin/env bash
# Runs a command on a virtual display (Xvfb) with openbox as its window
# manager, as on a desktop. Exits 77 (skipped) when either is missing.
# QUILLBAY_TEST_SCREEN gives the display's size and depth (1280x800x24).
set -euo pipefail

for tool in xvfb-run openbox xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done

# shellcheck disable=SC2016
exec xvfb-run -a -s "-screen 0 ${QUILLBAY_TEST_SCREEN:-1280x800x24} -nolisten tcp" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  trap "kill $manager 2>/dev/null || true" EXIT
  # The manager is up once it owns the screen.
  for _ in $(seq 100); do
    if xdotool get_desktop >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  QT_QPA_PLATFORM=xcb "$@"
' with-window-manager "$@"
