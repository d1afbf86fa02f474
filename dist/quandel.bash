# bash completion for quandel                                    -*- shell-script -*-
# The commands, their options and the values they know; files for export and import, the
# reminders' IDs for stop and delete (from quandel list, on the store the line names).

_quandel()
{
    local cur prev words cword
    _init_completion || return

    local commands="add list stop delete export import help"
    local common="--store --help"
    local command="" store=() i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        --store)
            store=(--store "${words[i + 1]}")
            ((i++))
            ;;
        --store=*) store=("${words[i]}") ;;
        -*) ;;
        *)
            command=${words[i]}
            break
            ;;
        esac
    done

    case $prev in
    --store)
        _filedir jep
        return
        ;;
    --begin | --end | --from | --to | --until | --content | --keyword | --every | --count | --warn)
        return
        ;;
    --repeat)
        COMPREPLY=($(compgen -W "daily workdays weekly monthly yearly lunar-monthly lunar-yearly" -- "$cur"))
        return
        ;;
    --weekdays)
        COMPREPLY=($(compgen -W "mo tu we th fr sa su" -- "${cur##*,}"))
        [[ $cur == *,* ]] && COMPREPLY=("${COMPREPLY[@]/#/${cur%,*},}")
        return
        ;;
    --format)
        COMPREPLY=($(compgen -W "text tsv json ics" -- "$cur"))
        return
        ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$common --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    case $command in
    add)
        COMPREPLY=($(compgen -W "$common --content --begin --end --whole-day --repeat --every
            --until --count --weekdays --warn" -- "$cur"))
        ;;
    list)
        COMPREPLY=($(compgen -W "$common --from --to --keyword --format" -- "$cur"))
        ;;
    export)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$common --from --to --keyword" -- "$cur"))
        else
            _filedir '@(txt|xls)'
        fi
        ;;
    import)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$common" -- "$cur"))
        else
            _filedir '@(txt|xls)'
        fi
        ;;
    stop | delete)
        if [[ $cur == -* ]]; then
            local options=$common
            [[ $command == delete ]] && options+=" --yes"
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
        else
            local ids
            ids=$("${words[0]}" "${store[@]}" list --format tsv 2>/dev/null | cut -f1 | tail -n +2)
            COMPREPLY=($(compgen -W "$ids" -- "$cur"))
        fi
        ;;
    help)
        COMPREPLY=($(compgen -W "add list stop delete export import" -- "$cur"))
        ;;
    esac
} &&
    complete -F _quandel quandel
