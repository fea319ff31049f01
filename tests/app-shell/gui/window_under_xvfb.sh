#!/usr/bin/env bash
# Starts the real program with no arguments under a virtual X display, lets it show its main
# window, closes the window as a user would (the program's unattended-close timer) and
# checks the exit status and that the window's place was written on the way out.
set -euo pipefail
program=${1:?usage: window_under_xvfb.sh PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_REGISTRY_DIR="$work/registry"
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
export QV_TEST_CLOSE_AFTER_MS=1500
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
status=0
timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" "$program" >"$work/out" 2>&1 || status=$?
cat "$work/out"
if [ "$status" -ne 0 ]; then
  echo "qvksva ended with status $status" >&2
  exit 1
fi
if ! grep -qi 'FormPositions\\MainForm' "$work/registry"/*.reg 2>/dev/null; then
  echo "the main window's place was not saved: it was never shown and closed" >&2
  exit 1
fi
echo "main window shown and closed, status 0"
