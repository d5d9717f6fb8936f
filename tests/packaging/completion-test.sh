#!/usr/bin/env bash
# The tools' bash completion, run as bash-completion runs it: each case types a command line
# and lists what <Tab> must offer (all of it, in order).
# usage: completion-test.sh COMPLETION_DIR RENDER_PROGRAM ANALYZE_PROGRAM
set -uo pipefail
dir=$1 render=$2 analyze=$3
source /usr/share/bash-completion/bash_completion
source "$dir/morvane-render"
source "$dir/morvane-analyze"

failures=0
compopt() { :; } # only bash's own completion may call it

# expect WORD... -- OFFER...: the words typed (the last one being completed), then what <Tab>
# must offer
expect()
{
    local -a typed=()
    while [ "$1" != -- ]; do typed+=("$1"); shift; done
    shift
    COMP_WORDS=("${typed[@]}")
    COMP_CWORD=$((${#typed[@]} - 1))
    COMP_LINE="${typed[*]}" COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    case ${typed[0]} in
        "$render") _morvane_render ;;
        "$analyze") _morvane_analyze ;;
    esac
    local got expected
    got=$(printf '%s|' "${COMPREPLY[@]}") expected=$(printf '%s|' "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: '${typed[*]:1}' offered '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
}

expect "$render" --pre -- --preset
expect "$render" --preset S -- 'Subtle\ Scream' 'Scary\ Sweet'
expect "$render" --preset "'Ti" -- 'Tiny\ Monster'
# A user preset file: in a folder of its own, so that no other file is offered.
presets=$(mktemp -d) && mkdir "$presets/Vocals" && : > "$presets/Soft.xml" && : > "$presets/Sound.wav"
(cd "$presets" && expect "$render" --preset So -- Soft.xml && [ "$failures" = 0 ]) || failures=$((failures + 1))
rm -rf "$presets"
expect "$render" in.wav out.wav --set Pre -- 'Pre\ Gain=' 'Pre\ Drive='
expect "$render" --set 'Pre\ D' -- 'Pre\ Drive='
expect "$render" --text H -- 'High\ pass=' 'HP\ Freq=' 'HF\ Gain='
expect "$render" --block 10 -- 1024
expect "$render" --comp -- --compensate-latency
expect "$render" --help --ver -- --version
expect "$analyze" --q -- --quick
expect "$analyze" --h -- --help

[ "$failures" = 0 ] && echo "completion: all cases offered what they should"
exit $((failures > 0))
