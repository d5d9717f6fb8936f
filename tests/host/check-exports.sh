#!/usr/bin/env bash
# Each plug-in binary exports exactly its format's entry points: a host process that loads two
# plug-ins must not bind one to the other's copy of a symbol.
# Usage: check-exports.sh BINARY "SYMBOL SYMBOL..." [BINARY "SYMBOLS"]...
set -u
status=0
while [ $# -ge 2 ]; do
    binary=$1 expected=$2
    shift 2
    exported=$(nm -D --defined-only "$binary" | awk '{ print $3 }' | sort | tr '\n' ' ' | sed 's/ $//')
    wanted=$(printf '%s\n' $expected | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$exported" != "$wanted" ]; then
        echo "$binary exports: $exported"
        echo "expected only:  $wanted"
        status=1
    else
        echo "$binary exports only: $exported"
    fi
done
exit $status
