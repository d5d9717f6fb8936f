#!/usr/bin/env bash
# Each plug-in binary exports exactly its format's entry points: a host process that loads two
# plug-ins must not bind one to the other's copy of a symbol. And none calls fork or the exec
# family, nor system or popen, which start processes inside the host (fork copying its whole
# address space); it opens links with posix_spawn, on the user's click.
# Usage: check-dynamic-symbols.sh BINARY "SYMBOL SYMBOL..." [BINARY "SYMBOLS"]...
set -u
forbidden='^(fork|vfork|clone|execl|execle|execlp|execv|execve|execvp|execvpe|fexecve|system|popen)$'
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
    called=$(nm -D --undefined-only "$binary" | awk '{ sub (/@.*/, "", $2); print $2 }' | grep -E "$forbidden" | tr '\n' ' ')
    if [ -n "$called" ]; then
        echo "$binary calls: $called"
        status=1
    fi
done
exit $status
