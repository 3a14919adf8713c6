#!/usr/bin/env bash
# Runs a window test program on an X display: the current one when DISPLAY is set, otherwise a
# virtual X server with GLX started for the run. Exits 77 (skipped) when neither is available.
#
# Usage: run_with_display.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

if [[ -n ${DISPLAY:-} ]]; then
    exec "$@"
fi

if ! command -v xvfb-run > /dev/null; then
    echo "no X display and no xvfb-run: skipping" >&2
    exit 77
fi

exec xvfb-run -a -s "-screen 0 1280x800x24 +extension GLX" "$@"
