#!/bin/sh
# The program runs end to end in the scripted mode: its box is answered from the script and logged.
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo OK > "$work/script"
QT_QPA_PLATFORM=offscreen QUENBY_SCRIPT="$work/script" QUENBY_SCRIPT_LOG="$work/log" \
    QUENBY_REGISTRY="$work/Quenby.reg" QUENBY_DRIVES="C=$work" timeout 60 "$program"
grep -qx 'caption: Quenby' "$work/log"
grep -q '^text: Quenby 3.2 (Build 3.2.2.563)' "$work/log"
grep -qx 'answer: OK' "$work/log"
