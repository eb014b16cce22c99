#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) in build-fuzz/ and runs them.
#   bash fuzz/run.sh TARGET SECONDS   one target, e.g. bash fuzz/run.sh pdf_fuzz 300
#   bash fuzz/run.sh all SECONDS      every target at the same time, each for SECONDS
#   bash fuzz/run.sh build            only build
# Corpora grow in build-fuzz/fuzz/corpus/TARGET; an input that shows a fault is written to
# build-fuzz/fuzz/findings/TARGET/ and ends that target's run with a non-zero status. Replay one with
#   build-fuzz/fuzz/TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VERMALTO_FUZZ_BUILD:-$root/build-fuzz}
targets=(ondrel_grid_fuzz ondrel_usr_fuzz jpegasm_fuzz pdf_fuzz numtext_fuzz text_fuzz gridfile_fuzz catalogue_fuzz
    ntv2_gsa_fuzz import_clean_fuzz import_run_fuzz)

usage() {
    echo "usage: bash fuzz/run.sh {TARGET|all} SECONDS | build; targets: ${targets[*]}" >&2
    exit 2
}

install_clang() {
    local missing=()
    for p in clang libclang-rt-14-dev; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo_cmd=()
        [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
        "${sudo_cmd[@]}" apt-get update -q
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

build_all() {
    bash tools/deps.sh
    install_clang
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DVERMALTO_FUZZ=ON -DVERMALTO_TESTS=OFF -DVERMALTO_BENCH=OFF >/dev/null
    cmake --build "$build" --target fuzzers
}

# A few valid inputs to start from, for a corpus that is still empty.
seed() {
    local target=$1 dir=$2
    [ -z "$(ls -A "$dir")" ] || return 0
    case $target in
        ondrel_grid_fuzz) cp data/Vermalto-Datenbanken/EGM96_Deutschland.ogr "$dir/egm96" ;;
        ondrel_usr_fuzz)
            printf '\n0.88 0.19\r\n0.8813 0.1745\r\nkein Punkt\r0.87 0.2\n+1e-3\t-0.5 rest' >"$dir/input" ;;
        jpegasm_fuzz)
            if command -v cjpeg >/dev/null && command -v wrjpgcom >/dev/null; then
                local ppm=$dir/picture.ppm
                { printf 'P6\n16 16\n255\n'; head -c 768 /dev/urandom; } >"$ppm"
                cjpeg -quality 50 "$ppm" | wrjpgcom -comment "Vermalto" >"$dir/baseline.jpg"
                cjpeg -progressive -grayscale -restart 1 "$ppm" >"$dir/progressive.jpg"
                rm "$ppm"
            fi ;;
        pdf_fuzz) printf '\x00\x05abc\x0d\x01\x02\x03\x04\x10\x11\x12\x13\x14\x15' >"$dir/calls" ;;
        numtext_fuzz)
            printf '\x03\x00 -12.5e3 ' >"$dir/text"
            printf '\x05\x01\x9a\x99\x99\x99\x99\x99\xb9\x3f\xff\xff\xff\xff\xff\xff\xef\x7f' >"$dir/doubles" ;;
        text_fuzz) printf '\x00\x03  \x01 \x0fa   b  ;c\r\nd' >"$dir/text" ;;
        ntv2_gsa_fuzz)
            # A 2 x 2 grid with CR LF, and a parent with a child with LF.
            local head='NUM_OREC   11\nNUM_SREC   11\nNUM_FILE    %d\nGS_TYPE  SECONDS\nVERSION  NTv2.0\nSYSTEM_F DHDN90\nSYSTEM_T ETRS89\nMAJOR_F 6377397.155\nMINOR_F 6356078.963\nMAJOR_T 6378137.000\nMINOR_T 6356752.314\n'
            local sub='SUB_NAME %s\nPARENT   %s\nCREATED  06-11-09\nUPDATED  06-11-09\nS_LAT    180000.0\nN_LAT    %s\nE_LONG   -36060.0\nW_LONG   -36000.0\nLAT_INC  %s\nLONG_INC 60.0\nGS_COUNT %d\n'
            { printf "$head" 1; printf "$sub" ONE NONE 180060.0 60.0 4
              printf '  0.5 -1.25 0.01 0.01\n  0.625 -1.5 0.01 0.01\n  0.75 -1.0 0.01 0.01\n  1.0 -2.0 0.01 0.01\nEND\n'
            } | sed 's/$/\r/' >"$dir/single"
            { printf "$head" 2; printf "$sub" DE NONE 180060.0 60.0 4
              printf '  0.5 -1.25 0 0\n  0.625 -1.5 0 0\n  0.75 -1.0 0 0\n  1.0 -2.0 0 0\n'
              printf "$sub" DE_S DE 180030.0 30.0 4
              printf '  0.5 -1 0 0\n  0.6 -1.1 0 0\n  0.7 -1.2 0 0\n  0.8 -1.3 0 0\nEND\n'
            } >"$dir/parent" ;;
        import_clean_fuzz)
            # Filter index, custom-coordinates flag, the user's path, then the lines (\047 is an apostrophe).
            printf '\x01\x00/tmp/p.txt\n1001  0  4500123.4 5600123.4 80\r\nA 1\tcode  x\t1\t2\t3\r\n' >"$dir/geograf"
            printf '\x04\x00p.txt\nN1 0 51\xb0 51\047 52.31" 13\xb056\04708.63\047\047 80\r' >"$dir/pcblh"
            printf '\x05\x00x.csv\n"A 12";"0"; 4500123.5 ;5600123.4;80\r\ncustom_coords;;;\r\nP2,0,4500200.0,5600200.0,81\n' \
                >"$dir/excel"
            printf '\x06\x00x\n1001 52.1 13.2 80\n1002\t52.2\t13.3\t0' >"$dir/pblhtab"
            printf '\x07\x00x\n"Zeit";"Breite";"L\xe4nge"\r\n12:00:01;5131.2345;1356.2345;x;y\r\n12:00:03;0;1356.2;x\r\n' \
                >"$dir/varnel"
            printf '\x08\x00D:\\Fahrten\\x_2021-06-14_08.15.30_Track3.ORVE\nLatitude,Longitude,Altitude,a,b,c,Time\r\n%b' \
                '51.10,13.20,100.5,a,b,c,2021-06-14T08:15:30.0\r\n51.2,13.3,101,a,b,c,2021-06-14T08:15:40.5\r\n' >"$dir/orve" ;;
        import_run_fuzz)
            # Filter index - 1; start system + 4 * kind + 12 * notation; odd: the first line answers the
            # Meridiankennziffer prompt. Then the file.
            printf '\x01\x00\x0132\n1 0 500123.456 5600123.789 50\r\n2 0 32600000 5700000 60\r\n' >"$dir/projected-utm"
            printf '\x00\x02\x00A 1\tcode x\t4500123.4\t5600123.4\t\r\n17 5 3500000 5800000 100\n' >"$dir/projected-gk"
            printf '\x00\x04\x001001\tPF\t3800000.000\t900000.000\t5050000.000\r1002 PF 3900000.1 600000.5 4990000\r' \
                >"$dir/geocentric"
            printf '\x03\x08\x00N1 0 51\xb051\04752.31" 13\xb056\04708.63" 80\r\nN3 0 51\xb0 51\047 52.31" 13\xb0 56\047 8.63" 82\r\n%b' \
                '1001\t0\t51 51 52.31\t13 56 8.63\t0\r\n' >"$dir/pcblh-dms"
            printf '\x00\x14\x001001 0 N51.86451 E13.93571 80\r\n1002 0 51.86451\xb0  13.93571\xb0  80\n' >"$dir/decimal-degrees"
            printf '\x00\x2c\x001001\t0\t186712.12\047\047\t50168.63\047\047\t80\r\n' >"$dir/decimal-seconds"
            printf '\x00\x17\x001001 0 52.1 13.2 80\n' >"$dir/wgs1984"
            printf '\x00\x00\x001 0 1e308 -1e308 1e308\r\n2 0 NaN inf -inf\r\n3 0 99999999999 1e-320 0\r\n' >"$dir/extremes"
            printf '\x04\x14\x00"P1";"K1";"52.1";"13.2";"80"\r\ncustom_coords;;;\r\n"A 12";52.2;13.3;81\r\nB7,52.3,13.4,82\r\n' \
                >"$dir/excel"
            printf '\x04\x02\x00P2,K,4500200.0,5600200.0,81\r\n' >"$dir/excel-projected"
            printf '\x05\x14\x001001 52.1 13.2 80\r\n1002\t52.2\t13.3\t0\r\n' >"$dir/pblhtab"
            printf '\x06\x20\x00"Zeit";"Breite";"L\xe4nge"\r\n12:00:01;5131.2345;1356.2345;x;y\r\n%b' \
                '12:00:01;5131.2346;1356.2346;x;y\r\n12:00:03;0;1356.2349;x;y\r\n' >"$dir/varnel"
            printf '\x07\x14\x00Latitude,Longitude,Altitude,a,b,c,Time\r\n51.10,13.20,100.5,a,b,c,2021-06-14T08:15:30.0\r\n%b' \
                '51.2,13.3,101,a,b,c,2021-06-14T08:15:40.5\r\n0,13.3,101,a,b,c,2021-06-14T08:15:41.0\r\n' >"$dir/orve" ;;
    esac
}

run_one() {
    local target=$1 seconds=$2
    local corpus=$build/fuzz/corpus/$target findings=$build/fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    seed "$target" "$corpus"
    local extra=()
    # A document is a sequence of calls: let the inputs be long from the start.
    [ "$target" != pdf_fuzz ] || extra=(-max_len=1024 -len_control=0)
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" "${extra[@]}" "$corpus" >"$build/fuzz/$target.log" 2>&1
}

# The last status line of a run: executions, coverage, features, corpus.
summary() {
    local target=$1 log=$build/fuzz/$1.log
    local line
    line=$(grep -E '#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)
    printf '%-18s %s\n' "$target" "${line:-no status (see $log)}"
    grep -E 'ERROR|==ERROR|deadly signal|Test unit written' "$log" | head -3 || true
}

[ $# -ge 1 ] || usage
case $1 in
    build) build_all ;;
    all)
        [ $# -eq 2 ] || usage
        build_all
        pids=()
        for t in "${targets[@]}"; do
            run_one "$t" "$2" &
            pids+=($!)
        done
        status=0
        for i in "${!targets[@]}"; do
            wait "${pids[$i]}" || status=1
            summary "${targets[$i]}"
        done
        exit $status
        ;;
    *)
        [ $# -eq 2 ] || usage
        [[ " ${targets[*]} " == *" $1 "* ]] || usage
        build_all
        status=0
        run_one "$1" "$2" || status=1
        summary "$1"
        exit $status
        ;;
esac
