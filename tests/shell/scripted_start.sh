#!/bin/sh
# The program runs end to end in the scripted mode: without an MSTS installation it says so in a
# box, which the script answers, and ends.
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo OK > "$work/script"
QT_QPA_PLATFORM=offscreen QUENBY_SCRIPT="$work/script" QUENBY_SCRIPT_LOG="$work/log" \
    QUENBY_REGISTRY="$work/Quenby.reg" QUENBY_DRIVES="C=$work" WINEPREFIX="$work/wine" \
    timeout 60 "$program"
grep -qx 'caption: Quenby' "$work/log"
grep -qx 'text: MSTS has not been installed on this system' "$work/log"
grep -qx 'answer: OK' "$work/log"
