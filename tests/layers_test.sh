#!/usr/bin/env bash
# The layer check on small trees of its own: a clean tree passes, and an
# upward call, an upward include, a back end using a layer above port, and a
# loop between two files of one layer each fail it, naming the edge.
set -euo pipefail
python=$1
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# tree NAME: library/{port,low,high}, platform/be; low links port, high links low.
tree() {
    local t="$work/$1"
    mkdir -p "$t/library/port" "$t/library/low" "$t/library/high" "$t/platform/be"
    printf 'torvela_layer(port)\ntorvela_layer(low port)\ntorvela_layer(high low)\n' >"$t/CMakeLists.txt"
    printf 'int be_clock();\n' >"$t/library/port/backend.h"
    printf '#include "port/backend.h"\nint low_value() { return be_clock(); }\n' >"$t/library/low/value.cpp"
    printf 'int low_value();\nint high_value() { return low_value() + 1; }\n' >"$t/library/high/sum.cpp"
    printf '#include "port/backend.h"\nint be_clock() { return 1; }\n' >"$t/platform/be/clock.cpp"
    echo "$t"
}

# build T: one archive per layer, the back end as an object.
build() {
    local t=$1 layer
    for layer in low high; do
        for src in "$t/library/$layer"/*.cpp; do
            g++ -c -I"$t/library" -o "${src%.cpp}.cpp.o" "$src"
        done
        ar rc "$t/lib$layer.a" "$t/library/$layer"/*.o
    done
    g++ -c -I"$t/library" -o "$t/clock.cpp.o" "$t/platform/be/clock.cpp"
}

run() {
    "$python" "$check" "$1" low="$1/liblow.a" high="$1/libhigh.a" platform/be="$1/clock.cpp.o" >"$1.out" 2>&1
}

expect() {  # NAME STATUS PATTERN
    local t="$work/$1" status=0
    build "$t"
    run "$t" || status=$?
    if [ "$status" != "$2" ] || ! grep -q -- "$3" "$t.out"; then
        echo "FAIL $1: status $status, wanted $2 with '$3'"
        cat "$t.out"
        fails=$((fails + 1))
    fi
}

tree clean >/dev/null
expect clean 0 'every edge goes down'

t=$(tree upward_call)
printf 'int high_value();\nint low_value() { return high_value(); }\n' >"$t/library/low/value.cpp"
expect upward_call 1 'upward: low/value (low) calls high/sum (high)'

t=$(tree upward_include)
printf '#include "high/sum.h"\nint low_value() { return 2; }\n' >"$t/library/low/value.cpp"
printf 'int high_value();\n' >"$t/library/high/sum.h"
expect upward_include 1 'upward: low/value (low) includes high/sum (high)'

t=$(tree backend_up)
printf 'int low_value();\nint be_clock() { return low_value(); }\n' >"$t/platform/be/clock.cpp"
expect backend_up 1 'upward: be/clock (platform/be) calls low/value (low)'

t=$(tree loop)
printf 'int low_other();\nint low_value() { return low_other(); }\n' >"$t/library/low/value.cpp"
printf 'int low_value();\nint low_other() { return low_value(); }\n' >"$t/library/low/other.cpp"
expect loop 1 'loop: low/other low/value'

[ "$fails" = 0 ] && echo "layer check: 5 trees as expected"
exit "$fails"
