#!/usr/bin/env bash
# Time from starting the real program to its main window on screen, under a virtual X server.
# Usage: bash bench/mainwindow/startup_xvfb.sh <build>/bin/vermalto [runs]
# Needs Xvfb and xwininfo (Debian: xvfb, x11-utils). Runs on a copy of the program folder, so the build's
# data folder is left as it is. Prints one time per run in milliseconds.
set -euo pipefail
program=$(readlink -f "$1")
runs=${2:-5}
work=$(mktemp -d)
cp -r "$(dirname "$program")"/. "$work"/
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    (cd "$work" && DISPLAY=$display TMPDIR="$work" exec ./"$(basename "$program")") >/dev/null 2>&1 &
    pid=$!
    # The X window exists once the start-up has run and the window is shown.
    until DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Vermalto '; do
        sleep 0.005
    done
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000000 )) ms"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
