#!/bin/sh
# Batch runs of the program itself, on the demo collection in the scripted mode: "-uc" brings
# every stored file back as it was and ends with 0, and with 1 when its question is answered No;
# an argument that names no file (the first of two) and a scenario of an unknown version say why on
# standard error, move nothing and end with 1.
set -u
program=$1
make_demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_demo" "$work/demo" >/dev/null || exit 1
demo=$work/demo
failed=0
fail() {
    echo "$*"
    failed=1
}
# Every file of both folders with its contents and its time, by its path below its folder.
listing() {
    (cd "$demo/MSTS" && find . -type f -printf '%P %T@\n' | sort) > "$work/times"
    (cd "$demo/STORE" && find . -path ./QBDATA -prune -o -type f -printf '%P %T@\n' | sort) \
        >> "$work/times"
    sort "$work/times"
    { (cd "$demo/MSTS" && find . -type f -exec md5sum {} +)
      (cd "$demo/STORE" && find . -path ./QBDATA -prune -o -type f -exec md5sum {} +)
    } | sed 's| \./| |' | sort
}
# run <answers> <argument>...
run() {
    printf '%s\n' "$1" > "$work/script"
    shift
    QT_QPA_PLATFORM=offscreen QUENBY_SCRIPT="$work/script" QUENBY_SCRIPT_LOG="$work/log" \
        QUENBY_REGISTRY="$demo/Quenby.reg" QUENBY_DRIVES="C=$demo" WINEPREFIX="$demo/wine" \
        timeout 60 "$program" "$@" 2> "$work/errors"
    status=$?
}

# A route lies in the storage folder.
mkdir -p "$demo/STORE/ROUTES"
mv "$demo/MSTS/ROUTES/USA2" "$demo/STORE/ROUTES/USA2"
# Paths below their own folder: the same listing whichever folder holds a file.
listing > "$work/before"

run No -uc
[ "$status" -eq 1 ] || fail "-uc answered No ended with $status"
listing > "$work/after"
cmp -s "$work/before" "$work/after" || fail "-uc answered No changed files"
[ -n "$(find "$demo/STORE/ROUTES" -type f)" ] || fail "-uc answered No unstored"

run Yes -uc
[ "$status" -eq 0 ] || fail "-uc ended with $status: $(cat "$work/errors")"
[ -z "$(find "$demo/STORE" -path "$demo/STORE/QBDATA" -prune -o -type f -print)" ] \
    || fail "-uc left stored files"
listing > "$work/after"
cmp -s "$work/before" "$work/after" || fail "-uc changed files: $(diff "$work/before" "$work/after")"

listing > "$work/before"
run "" -x -uc
[ "$status" -eq 1 ] || fail "-x ended with $status"
grep -q "The specified file was not found." "$work/errors" || fail "-x said: $(cat "$work/errors")"

mkdir -p "$demo/Scenarios"
printf '[QUENBY_INFORMATION]\r\nVersion=4.0\r\n' > "$demo/Scenarios/future.QBS"
run "" 'C:\Scenarios\future.QBS'
[ "$status" -eq 1 ] || fail "a scenario of version 4.0 ended with $status"
grep -q "not a QUENBY file" "$work/errors" || fail "version 4.0 said: $(cat "$work/errors")"
listing > "$work/after"
cmp -s "$work/before" "$work/after" || fail "a refused run changed files"

if [ "$failed" -ne 0 ]; then
    cat "$work/log" 2>/dev/null
    exit 1
fi
