#!/bin/sh
# The layering check passes a tree that keeps the floors and fails each way of breaking them.
set -u
check=${1:?usage: check_layering_test.sh <check-layering>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree that keeps every rule: each folder uses those below, a ui/ folder uses Qt and lower ui/.
tree() {
    rm -rf "$work/tree"
    for dir in platform core content engine easy tools shell core/ui content/ui; do
        mkdir -p "$work/tree/$dir"
    done
    echo '#include <string>' >"$work/tree/platform/a.h"
    echo '#include "platform/a.h"' >"$work/tree/core/b.h"
    printf '#include "core/b.h"\n#include "platform/a.h"\n' >"$work/tree/content/c.cpp"
    echo '#include "content/c.h"' >"$work/tree/engine/d.cpp"
    echo '#include "engine/d.h"' >"$work/tree/easy/e.cpp"
    echo '#include "engine/d.h"' >"$work/tree/tools/f.cpp"
    printf '#include <QWidget>\n#include "core/b.h"\n' >"$work/tree/core/ui/g.cpp"
    printf '#include <QString>\n#include "core/ui/g.h"\n#include "content/c.h"\n' \
        >"$work/tree/content/ui/h.cpp"
    printf '#include "tools/f.h"\n#include "content/ui/h.h"\n' >"$work/tree/shell/main.cpp"
}

expect() {
    want=$1
    what=$2
    "$check" "$work/tree" >"$work/out" 2>&1
    got=$?
    if [ "$want" = pass ] && [ "$got" -ne 0 ] || [ "$want" = fail ] && [ "$got" -eq 0 ]; then
        echo "expected the check to $want: $what"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

tree
expect pass "a tree that keeps the floors"

for bad in \
    "platform/x.h|#include \"core/b.h\"" \
    "core/x.cpp|#include \"content/c.h\"" \
    "content/x.cpp|  #  include \"engine/d.h\"" \
    "engine/x.cpp|#include \"tools/f.h\"" \
    "easy/x.cpp|#include \"tools/f.h\"" \
    "tools/x.cpp|#include \"easy/e.h\"" \
    "tools/x.cpp|#include \"shell/main.h\"" \
    "content/x.cpp|#include <QString>" \
    "engine/x.h|#include \"QList\"" \
    "content/x.cpp|#include \"core/ui/g.h\"" \
    "core/ui/x.cpp|#include \"content/c.h\"" \
    "core/ui/x.cpp|#include \"content/ui/h.h\""; do
    tree
    file=${bad%%|*}
    printf '%s\n' "${bad#*|}" >"$work/tree/$file"
    expect fail "$bad"
done

exit "$failures"
