#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a virtual one (Xvfb) with a small window
# manager, which JUCE windows need (without one, opening a window fails on a bare Xvfb).
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    matchbox-window-manager -use_titlebar no > /dev/null 2>&1 &
    wm=$!
    sleep 1
    status=0
    "$@" || status=$?
    kill "$wm" 2> /dev/null || true
    exit "$status"' with-display "$@"
