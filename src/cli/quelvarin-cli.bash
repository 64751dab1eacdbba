# bash completion for quelvarin-cli: commands, modes, sensors, keys, options.
_quelvarin_cli() {
    local cur prev command
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    command="${COMP_WORDS[1]}"
    local modes="mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms"
    local sensors="K T J N E R S B C D A L PT100 PT200 PT500 PT1000"
    local keys="0 1 2 3 4 5 6 7 8 9 . +/- <- CE Convert"

    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "convert keys table tolerance loop sensitivity uncertainty --help --version" -- "$cur"))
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
        --output) COMPREPLY=($(compgen -f -- "$cur")); return ;;  # or - for standard output
        --class)
            local classes="1 2 3"
            case "${COMP_WORDS[2]^^}" in
                PT*|PT-*) classes="AA A B C" ;;
                C) classes="Standard" ;;
            esac
            COMPREPLY=($(compgen -W "$classes" -- "$cur")); return ;;
        --ref-junction|--from|--to|--span|--points|--measured|--limit|--u-emf|--u-ohms|--u-ref-junction|--k) return ;;
    esac
    # The positional words after the command, options and their values left out.
    local positional=() i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        case "$word" in
            --ref-junction|--from|--to|--mode|--sensor|--unit|--emf-unit|--layout|--format|--output|--method|\
            --span|--points|--measured|--limit|--u-emf|--u-ohms|--u-ref-junction|--class|--k) ((i++)) ;;
            --*) ;;
            *) positional+=("$word") ;;
        esac
    done
    case "$command" in
        convert)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --method --ref-junction --quiet -- --help" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$modes" -- "$cur"))
            elif [ "${#positional[@]}" -eq 1 ]; then
                COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            fi
            ;;
        keys)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--mode --sensor -- --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$keys" -- "$cur"))
            fi
            ;;
        tolerance)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --quiet -- --help" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            fi
            ;;
        table)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --ref-junction --quiet --from --to --layout --format --output --help" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            fi
            ;;
        loop)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--span --points --measured --limit --ref-junction --unit --emf-unit --format --output" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            fi
            ;;
        sensitivity)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --quiet --" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            fi
            ;;
        uncertainty)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--u-emf --u-ohms --ref-junction --u-ref-junction --class --k --unit --emf-unit" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            fi
            ;;
    esac
}
complete -F _quelvarin_cli quelvarin-cli
