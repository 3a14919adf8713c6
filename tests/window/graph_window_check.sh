#!/usr/bin/env bash
# Opens the stand-alone build in a virtual X server with GLX (so the editor renders through
# OpenGL as it does in a host), waits for its window and saves a screenshot of the screen.
#
# Usage: graph_window_check.sh STANDALONE_BINARY OUTPUT_PNG [SECONDS_AFTER_WINDOW]
# Needs xvfb-run, ImageMagick's import and xwininfo. Exits non-zero when the program does not
# start, its window never appears or no screenshot is written.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 STANDALONE_BINARY OUTPUT_PNG [SECONDS_AFTER_WINDOW]" >&2
    exit 2
fi

binary=$(realpath "$1")
output=$(realpath -m "$2")
settle=${3:-3}

if [[ ! -x $binary ]]; then
    echo "not an executable: $binary" >&2
    exit 2
fi

mkdir -p "$(dirname "$output")"
rm -f "$output"

# The stand-alone wrapper keeps its audio settings under $HOME; a fresh home keeps runs alike.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME=$home xvfb-run -a -s "-screen 0 1280x800x24 +extension GLX" bash -c '
    binary=$1 output=$2 settle=$3
    "$binary" > "$HOME/standalone.log" 2>&1 &
    pid=$!

    found=0
    for _ in $(seq 1 100); do
        if ! kill -0 "$pid" 2> /dev/null; then
            echo "the program exited before showing a window:" >&2
            cat "$HOME/standalone.log" >&2
            exit 1
        fi
        if xwininfo -root -tree 2> /dev/null | grep -q "\"Ostrel\""; then
            found=1
            break
        fi
        sleep 0.1
    done

    if [[ $found -eq 0 ]]; then
        echo "no window named Ostrel appeared within 10 s" >&2
        kill "$pid" 2> /dev/null || true
        exit 1
    fi

    sleep "$settle"
    import -window root "$output"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
' _ "$binary" "$output" "$settle"

if [[ ! -s $output ]]; then
    echo "no screenshot written to $output" >&2
    exit 1
fi

echo "screenshot: $output"
