#!/bin/bash
# completion.sh <completion script> <program>
# The installed bash completion as bash-completion loads it: the commands, a command's options,
# the values of --format and --repeat, and the IDs of stop from the store --store names (the
# built program lists them). Exits 77 (skipped) without bash-completion.
set -u
script=$1
program=$2
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
    echo "skipped: $framework not found (Debian package bash-completion)"
    exit 77
fi
bash -n "$script" || exit 1
# shellcheck disable=SC1090
. "$framework"
. "$script"

store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
for title in one two three; do
    "$program" --store "$store/s.jep" add "$title" >/dev/null || exit 1
done

failed=0
# complete LINE EXPECTED: the words completed for LINE (its last word the one being typed).
complete_line()
{
    local line=$1 expected=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _quandel quandel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    if [ "$got" != "$expected " ]; then
        echo "'$line': got '$got', expected '$expected '"
        failed=1
    fi
}

complete_line "$program li" "list"
complete_line "$program list --format j" "json"
complete_line "$program d" "delete"
complete_line "$program list --f" "--format --from"
complete_line "$program list --format " "ics json text tsv"
complete_line "$program add x --repeat lunar" "lunar-monthly lunar-yearly"
complete_line "$program add x --weekdays mo,t" "mo,th mo,tu"
complete_line "$program delete --y" "--yes"
complete_line "$program --store $store/s.jep stop " "1 2 3"
complete_line "$program help ex" "export"
exit $failed
