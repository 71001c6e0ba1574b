#!/usr/bin/env bash
# The behaviour record: what the program makes of the demo installation, written into a folder
# whose MANIFEST.sha256 proves that a change of the code's layout changed nothing.
#   scripts/record.sh <dir> [--bin <build bin folder>]      (default build/dev/bin)
# The build must hold Brelon3, its libraries, list_summary and record_shapes:
#   cmake --build --preset dev -j 3 --target Brelon3 list_summary record_shapes
#
# Recorded, under <dir>:
# - run-v<variant>-<dxf|nodxf>/ for the variants 0, 1 and 2, with the demo's profile drawings and
#   without them (the DIR_DXF folder left empty: every section is then the profile's bounding
#   rectangle, the missing-drawing road). Each is the office test run of the demo lists
#   (TEST.PAR, CHANGE_RIP=1, as scripts/demo.sh runs it), and holds:
#     bars/NN/  per part program written: OUTPUT.ISO and the OUTPUT.LAV, OUTPUT.DEB, OUTPUT.BAR
#               the program directory held when that part program was put in place;
#     final/    OUTPUT.LAV, OUTPUT.DEB, OUTPUT.BAR, OUTPUT.ISO as the run left them;
#     lists/    the list files after the run (the repetitions written back bar by bar);
#     summary.txt  list_summary per list (bars, bars run, repetitions, section per profile);
#     labels.zpl   every label the label library sent to the printer, in order: on variant 1
#                  without drawings the templates CONF/PIECE.PRN and CONF/SCRAP.PRN
#                  (CONF_FILE_OTT=2), on every other run the labels composed from TAGRIX.INI
#                  (CONF_FILE_OTT=1);
#     log.txt      the program's own output.
# - shapes/: every demo shape file compiled by libvlk32_bc's CompilaSpeciale3 for four tool
#   diameters (record_shapes).
#
# What varies between runs of an unchanged tree, and how it is kept out of the record:
# - the LOG folder's time logs (.tmx) and the run's timing: clock times, not recorded;
# - the program's output (log.txt): Qt's start-up lines and the hidden boxes' texts, whose number
#   and order depend on the timer ticks (a label box may come before or after a tick); kept, with
#   dates and clock times replaced, to read a difference, but left out of the manifest;
# - the part programs, reports, labels and shape outputs carry no date, time, pid or path of the
#   run (checked on the recorded files; the scratch paths are replaced all the same, below);
# - how many paper queries the label library makes depends on the timer ticks: the fake
#   printer leaves the queries out of labels.zpl;
# - the order in which labels reach the printer follows the timer ticks too (an offcut's label
#   may go before or after the last piece's): labels.zpl holds each label ("^XA".."^XZ") once per
#   copy, sorted, so it records what was composed, not the tick it went out on;
# - a part program identical to the one before it (a repeated bar) is one capture: captures go
#   by content, so the count is the same on every run;
# - other programs on the machine: the run's single-instance lock and temporary files go to the
#   run's own TMPDIR, so a Brelon3 started elsewhere neither blocks nor joins the run.
# The IsoCode is 9999 off-line, fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out=""
bin="$root/build/dev/bin"
while [ $# -gt 0 ]; do
    case "$1" in
        --bin) bin="$2"; shift 2 ;;
        *) out="$1"; shift ;;
    esac
done
[ -n "$out" ] || { echo "usage: $0 <dir> [--bin <build bin folder>]" >&2; exit 2; }
for t in Brelon3 list_summary record_shapes libvlk32_bc.so libTagrix.so; do
    [ -e "$bin/$t" ] || { echo "record: $bin/$t missing; build: cmake --build --preset dev --target Brelon3 list_summary record_shapes" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -rf "${out:?}"/run-* "$out/shapes" "$out/MANIFEST.sha256"
scratch="$(mktemp -d /tmp/brelon_record.XXXXXX)"
helpers=()
cleanup() {
    for p in "${helpers[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# Dates (2026-12-13, 13/12/2026, 13.12.26) and clock times (04:56:17, 04:56) become fixed text.
normalise() {
    sed -E -i -e 's#[0-9]{1,4}[-/.][0-9]{1,2}[-/.][0-9]{2,4}#<date>#g' \
              -e 's#[0-9]{1,2}:[0-9]{2}(:[0-9]{2}([.,][0-9]+)?)?#<time>#g' "$@"
}

# Watches the program directory: each new part program (by content) and the reports beside it
# are copied into <run>/bars/NN. OUTPUT.ISO is put in place by a rename when complete, after the
# bar's reports were written; the next bar is computed only after the simulated execution's
# timer ticks (ISO_TIMER, 400 ms in the demo), so a 20 ms poll sees each program with its own
# reports.
watch_programs() {
    local prog="$1" dest="$2" last="" n=0 sum
    while :; do
        sum="$({ cksum < "$prog/OUTPUT.ISO"; } 2>/dev/null || true)"
        if [ -n "$sum" ] && [ "$sum" != "$last" ]; then
            n=$((n + 1))
            local d="$dest/bars/$(printf '%02d' "$n")"
            mkdir -p "$d"
            for f in OUTPUT.ISO OUTPUT.LAV OUTPUT.DEB OUTPUT.BAR; do
                cp -f "$prog/$f" "$d/" 2>/dev/null || true
            done
            # The next bar's program replaced this one while the reports were copied: the
            # snapshot may mix two bars, and the record says so (the manifest then differs).
            if [ "$({ cksum < "$d/OUTPUT.ISO"; } 2>/dev/null || true)" != "$sum" ] ||
               [ "$({ cksum < "$prog/OUTPUT.ISO"; } 2>/dev/null || true)" != "$sum" ]; then
                echo "record: bar $n of $dest: the program changed while it was copied" > "$d/TORN"
                echo "record: bar $n of $dest: the program changed while it was copied" >&2
            fi
            last="$sum"
        fi
        sleep 0.02
    done
}

run_one() {
    local variant="$1" drawings="$2"
    local name="run-v$variant-$([ "$drawings" = 1 ] && echo dxf || echo nodxf)"
    local prog="$scratch/$name" dest="$out/$name"
    mkdir -p "$dest/final" "$dest/lists"
    bash "$root/scripts/layout-demo.sh" "$prog" --bin "$bin" --variant "$variant" >/dev/null
    local conf="$prog/CONF"
    dir_of() {
        local v
        v="$(grep -i "^$1=" "$conf/CONFIG.PAR" | head -1 | cut -d= -f2- | tr -d '\r' | tr '\\' '/')"
        v="${v%/}"
        echo "$prog/drives/${v:0:1}${v:2}"
    }
    local lda dxf
    lda="$(dir_of DIR_LDA)"
    dxf="$(dir_of DIR_DXF)"
    printf '[TEST]\r\nFLAG_TEST_MACHINE=1\r\nFLAG_TEST_HIDE_POPUP=1\r\n' > "$conf/TEST.PAR"
    # Labels on: the library's composer, or the templates on variant 1 without drawings.
    local ott=1
    [ "$variant" = 1 ] && [ "$drawings" = 0 ] && ott=2
    # Quicker ticks than the demo's (ISO_TIMER 400, PRINT_TIMER 2000): the record does not depend
    # on them (a record made with the demo's ticks is the same), and the run takes a third.
    sed -i -e 's/^CHANGE_RIP=.*\r$/CHANGE_RIP=1\r/' -e 's/^PRINT=.*\r$/PRINT=1\r/' \
        -e 's/^ISO_TIMER=.*\r$/ISO_TIMER=100\r/' -e 's/^PRINT_TIMER=.*\r$/PRINT_TIMER=500\r/' "$conf/CONFIG.PAR"
    sed -i -e "s/^CONF_FILE_OTT=.*\r\$/CONF_FILE_OTT=$ott\r/" "$conf/PARAM.PAR"
    : > "$lda/TestList.txt"
    for f in "$root"/demo/LDA/*.lda; do printf '%s\r\n' "$(basename "$f")" >> "$lda/TestList.txt"; done
    if [ "$drawings" = 0 ]; then rm -rf "${dxf:?}"/*; fi

    local usb="$scratch/usb-$name"
    mkdir -p "$usb"
    python3 "$root/tests/support/fake_label_printer.py" "$usb" "$dest/labels.zpl" &
    local printer=$!
    helpers+=("$printer")
    for _ in $(seq 100); do [ -f "$usb/ready" ] && break; sleep 0.05; done
    watch_programs "$prog" "$dest" &
    local watcher=$!
    helpers+=("$watcher")

    local rc=0
    mkdir -p "$scratch/tmp-$name"
    TMPDIR="$scratch/tmp-$name" BRELON_DRIVES="$prog/drives" BRELON_USB_SYSFS="$usb/sys" BRELON_USB_DEV="$usb/dev" QT_QPA_PLATFORM=offscreen \
        timeout --foreground -k 30 600 "$prog/Brelon3" OFFICE >"$dest/log.txt" 2>&1 || rc=$?
    sleep 0.3
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    kill "$printer" 2>/dev/null || true
    wait "$printer" 2>/dev/null || true
    if [ "$rc" != 0 ]; then
        echo "record: $name: Brelon3 ended with $rc; its output:" >&2
        cat "$dest/log.txt" >&2
        return 1
    fi
    for f in OUTPUT.ISO OUTPUT.LAV OUTPUT.DEB OUTPUT.BAR; do
        [ -f "$prog/$f" ] && cp -f "$prog/$f" "$dest/final/"
    done
    # Each label on its own, sorted (see above); a label ends at its "^XZ".
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
labels = [p + b"^XZ" for p in data.split(b"^XZ")[:-1]]
rest = data.split(b"^XZ")[-1]
with open(sys.argv[1], "wb") as f:
    for l in sorted(x.strip(b"\r\n") for x in labels): f.write(l + b"\n")
    if rest.strip(): f.write(b"unterminated: " + rest)
' "$dest/labels.zpl"
    cp -f "$lda"/*.lda "$dest/lists/" 2>/dev/null || true
    local dxf_arg=()
    [ "$drawings" = 1 ] && dxf_arg=("$dxf")
    : > "$dest/summary.txt"
    for f in "$root"/demo/LDA/*.lda; do
        local base
        base="$(basename "$f")"
        "$bin/list_summary" "$f" "$lda/$base" "${dxf_arg[@]}" >> "$dest/summary.txt" 2>&1 || true
    done
    # Paths of this run's scratch folder are not part of the behaviour.
    find "$dest" -type f -exec sed -i -e "s#$prog#<prog>#g" -e "s#$scratch#<scratch>#g" {} +
    normalise "$dest/log.txt"
    echo "record: $name: $(find "$dest/bars" -name OUTPUT.ISO 2>/dev/null | wc -l) part programs, $(grep -o '\^XZ' "$dest/labels.zpl" | wc -l) labels"
}

for variant in 0 1 2; do
    for drawings in 1 0; do
        run_one "$variant" "$drawings"
    done
done

mkdir -p "$out/shapes" "$scratch/vlk"
cp -f "$root"/demo/VLK/*.VLK "$scratch/vlk/"
"$bin/record_shapes" "$bin" "$out/shapes" "$scratch"/vlk/*.VLK
sed -i "s#$scratch/vlk/##g" "$out/shapes/shapes.txt"
echo "record: shapes: $(grep -c . "$out/shapes/shapes.txt") compiles"

# The manifest: every recorded file but the program's output (log.txt, see above), sorted,
# paths relative to <dir>.
(cd "$out" && find . -type f ! -name MANIFEST.sha256 ! -name log.txt | LC_ALL=C sort | sed 's#^\./##' \
    | xargs -d '\n' sha256sum) > "$out/MANIFEST.sha256"
echo "record: $(wc -l < "$out/MANIFEST.sha256") files, manifest $(sha256sum "$out/MANIFEST.sha256" | cut -c1-16)"
