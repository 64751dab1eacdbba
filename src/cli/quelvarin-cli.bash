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
    local sensors="K T J N E R S B C D A L PT100 PT200 PT500 PT1000 pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost cu10"
    local keys="0 1 2 3 4 5 6 7 8 9 . +/- <- CE Convert"

    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "convert fit keys table tolerance sensors loop sensitivity uncertainty curves calibrate --help --version" -- "$cur"))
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
        --output|--sensors|--readings|--report) COMPREPLY=($(compgen -f -- "$cur")); return ;;  # --output also takes - for standard output
        --fit) [ "$command" = calibrate ] && { COMPREPLY=($(compgen -W "cvd steinhart-hart beta thermocouple" -- "$cur")); return; } ;;
        --range) COMPREPLY=($(compgen -W "4 5 6 7 8 9 10 11" -- "$cur")); return ;;
        --type) COMPREPLY=($(compgen -W "K T J N E R S B C D A L" -- "$cur")); return ;;
        --curve) COMPREPLY=($(compgen -W "pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost cu10" -- "$cur")); return ;;
        --degree) COMPREPLY=($(compgen -W "0 1 2 3 4" -- "$cur")); return ;;
        --wires) COMPREPLY=($(compgen -W "2 3 4" -- "$cur")); return ;;
        --class)
            local classes="1 2 3"
            case "${COMP_WORDS[2]^^}" in
                PT*|PT-*) classes="AA A B C" ;;
                C) classes="Standard" ;;
            esac
            COMPREPLY=($(compgen -W "$classes" -- "$cur")); return ;;
        --name|--save|--rtpw|--t0|--ref-junction|--from|--to|--span|--points|--measured|--limit|--u-emf|--u-ohms|--u-ref-junction|--valid-range|--k|--r0|--lead|--leads|--u-lead) return ;;
    esac
    # The positional words after the command, options and their values left out.
    local positional=() i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        case "$word" in
            --ref-junction|--from|--to|--mode|--sensor|--unit|--emf-unit|--layout|--format|--output|--method|\
            --span|--points|--measured|--limit|--u-emf|--u-ohms|--u-ref-junction|--class|--k|--sensors|--report) ((i++)) ;;
            --name|--save|--range|--rtpw|--type|--degree|--t0|--valid-range|--r0|--curve|--wires|--lead|--leads|--u-lead) ((i++)) ;;
            --*) ;;
            *) positional+=("$word") ;;
        esac
    done
    case "$command" in
        convert)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --method --ref-junction --quiet --sensors --r0 --wires --lead --leads -- --help" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "$modes" -- "$cur"))
            elif [ "${#positional[@]}" -eq 1 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
        fit)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--sensors --name --save --replace --unit --range --rtpw --resistance --type --degree --ref-junction --t0 --curve --r0 --valid-range -- --help" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                COMPREPLY=($(compgen -W "cvd its90 steinhart-hart beta thermocouple curve" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "Ar= Hg= Ga= In= Sn= Zn= Al= Ag=" -- "$cur"))
                compopt -o nospace 2>/dev/null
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
                COMPREPLY=($(compgen -W "--unit --emf-unit --ref-junction --quiet --from --to --layout --format --output --sensors --r0 --help" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
        sensors)
            [[ "$cur" == --* ]] && COMPREPLY=($(compgen -W "--sensors" -- "$cur"))
            ;;
        loop)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--span --points --measured --limit --ref-junction --unit --emf-unit --format --output --sensors --r0 --wires --lead --leads" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
        sensitivity)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--unit --emf-unit --quiet --sensors --r0 --" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
        calibrate)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--readings --unit --format --budget --report --fit --save --replace --output --sensors --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
        uncertainty)
            if [[ "$cur" == --* ]]; then
                COMPREPLY=($(compgen -W "--u-emf --u-ohms --ref-junction --u-ref-junction --class --k --unit --emf-unit --sensors --r0 --wires --lead --leads --u-lead" -- "$cur"))
            elif [ "${#positional[@]}" -eq 0 ]; then
                _quelvarin_cli_sensors
            fi
            ;;
    esac
}
complete -F _quelvarin_cli quelvarin-cli
