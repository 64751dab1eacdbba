# bash completion for quelvarin-cli: commands, modes, sensors (the calibrated
# ones of the sensors file too), keys, options.
# The built-in sensors and the names of the sensors file (--sensors FILE
# among the words, else the default one), a name with spaces as one word.
_quelvarin_cli_sensors() {
    local file=() j names name
    for ((j = 2; j < COMP_CWORD; j++)); do
        [ "${COMP_WORDS[j]}" = "--sensors" ] && file=(--sensors "${COMP_WORDS[j+1]}")
    done
    names=$("${COMP_WORDS[0]}" sensors "${file[@]}" 2>/dev/null | cut -f1)
    COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
    local IFS=$'\n'
    for name in $names; do
        [[ "${name,,}" == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done
}

_quelvarin_cli() {
    local cur prev command
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    command="${COMP_WORDS[1]}"
    local modes="mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms w-to-temp temp-to-w"
    local sensors="K T J N E R S B C D A L PT100 PT200 PT500 PT1000"
    local keys="0 1 2 3 4 5 6 7 8 9 . +/- <- CE Convert"

    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "convert keys table tolerance sensors --help --version" -- "$cur"))
        return
    fi
    case "$prev" in
        --mode) COMPREPLY=($(compgen -W "$modes" -- "$cur")); return ;;
        --sensor) COMPREPLY=($(compgen -W "$sensors" -- "$cur")); return ;;
        --method) COMPREPLY=($(compgen -W "table exact" -- "$cur")); return ;;
        --unit) COMPREPLY=($(compgen -W "C F K" -- "$cur")); return ;;
        --emf-unit) COMPREPLY=($(compgen -W "uV mV" -- "$cur")); return ;;
        --layout) COMPREPLY=($(compgen -W "degrees rows" -- "$cur")); return ;;
        --format) COMPREPLY=($(compgen -W "tsv csv" -- "$cur")); return ;;
        --output|--sensors) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --ref-junction|--from|--to) return ;;
    esac
    # The positional words after the command, options and their values left out.
    local positional=() i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        case "$word" in
            --ref-junction|--from|--to|--mode|--sensor|--unit|--emf-unit|--layout|--format|--output|--method|--sensors) ((i++)) ;;
            --*) ;;
            *) positional+=("$word") ;;
        esac
    done
    case "$command" in
        convert)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --method --ref-junction --quiet --sensors --" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$modes" -- "$cur"))
            elif [ "${#positional[@]}" -eq 1 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
        keys)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--mode --sensor" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$keys" -- "$cur"))
            fi
            ;;
        tolerance)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "K T J N E R S B C PT100 PT200 PT500 PT1000" -- "$cur"))
            fi
            ;;
        table)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --ref-junction --quiet --from --to --layout --format --output --sensors" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
        sensors)
            [[ "$cur" == --* ]] && COMPREPLY=($(compgen -W "--sensors" -- "$cur"))
            ;;
    esac
}
complete -F _quelvarin_cli quelvarin-cli
