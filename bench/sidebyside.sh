#!/usr/bin/env bash
# quandel beside Orage on a running X display with a window manager: start-up to the calendar
# window, memory once settled and idle CPU (the program's and the X server's), five interleaved
# runs, medians.
#
#   Xvfb :N -screen 0 1920x1080x24 & DISPLAY=:N openbox &
#   DISPLAY=:N bench/sidebyside.sh build-bench/quandel [counts...]
#
# counts: reminders (and Orage events, the same ones) in the store; 0 10000 unless given. Each
# set has four reminders on today (stopped, so that no popup opens; quandel's bottom lines
# rotate) and none due now. RUNS (5), IDLE_SECONDS (60, for the set of 10000 only; 0 skips)
# and SETTLE_SECONDS (3) may be set in the environment. Start-up is measured from the fork to
# the map of the program's first top-level window (bench/firstmap.c); "late" is the CPU the
# program still used in the second after SETTLE_SECONDS; memory is RSS and PSS of
# /proc/<pid>/smaps_rollup after SETTLE_SECONDS; idle CPU is per cent of one core over
# IDLE_SECONDS, from the user and system time of the process.
set -euo pipefail

quandel=$(realpath "$1")
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(0 10000)
runs=${RUNS:-5}
idleSeconds=${IDLE_SECONDS:-60}
settle=${SETTLE_SECONDS:-3}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: "${DISPLAY:?DISPLAY must name a display with a window manager}"
xserver=$(pgrep -o -f "Xvfb $DISPLAY( |$)" || pgrep -o -f "X.* $DISPLAY( |$)" || true)
command -v orage >/dev/null || { echo "orage is not installed (apt-get install orage)" >&2; exit 1; }
cc -O2 -o "$work/firstmap" "$here/firstmap.c" -lX11

# CPU time of a process, its ended threads included, nanoseconds (user and system time of
# /proc/<pid>/stat, in clock ticks: a resolution of 10 ms at 100 ticks a second).
tick_ns=$((1000000000 / $(getconf CLK_TCK)))
runtime() {
    local stat
    stat=$(cat /proc/"$1"/stat)
    stat=${stat##*) }
    awk -v t="$tick_ns" '{print ($12 + $13) * t}' <<< "$stat"
}

memory() { # RSS and PSS in MiB
    awk '/^Rss:/ {r=$2} /^Pss:/ {p=$2} END {printf "%.1f %.1f", r/1024, p/1024}' \
        /proc/"$1"/smaps_rollup
}

# The reminders of a set, as Quandel.jep rows and as an .ics calendar.
make_set() {
    local count=$1 dir=$work/set-$1
    mkdir -p "$dir/quandel" "$dir/orage-home/.local/share/orage" "$dir/orage-home/.config"
    # A runtime directory of its own: the instance lock of another quandel running elsewhere
    # must not stop this one.
    mkdir -p -m 700 "$dir/q-home/runtime"
    cp "$quandel" "$dir/quandel/quandel"
    # The program makes its store on its first start.
    (cd "$dir/quandel" && HOME="$dir/q-home" XDG_RUNTIME_DIR="$dir/q-home/runtime" QT_QPA_PLATFORM=offscreen timeout 5 ./quandel \
        >/dev/null 2>&1 || true)
    python3 - "$count" "$dir/quandel/Quandel.jep" "$dir/orage-home/.local/share/orage/orage.ics" <<'EOF'
import datetime, random, sqlite3, sys
count, store, ics = int(sys.argv[1]), sys.argv[2], sys.argv[3]
now = datetime.datetime.now().replace(microsecond=0)
spread = (5 if count >= 100000 else 1) * 365 * 86400
rng = random.Random(42)
events = []
while len(events) < count:
    begin = now - datetime.timedelta(seconds=spread) + datetime.timedelta(minutes=rng.randrange(2 * spread // 60))
    shape = rng.randrange(100)
    length = rng.randrange(3 * 3600 if shape < 70 else 3 * 86400 if shape < 90 else 60 * 86400 if shape < 98 else 400 * 86400)
    end = begin + datetime.timedelta(seconds=length)
    if begin <= now + datetime.timedelta(days=1) and end >= now - datetime.timedelta(days=1):
        continue
    events.append(("提醒%d" % len(events), "备注内容" if len(events) % 3 else "", begin, end, 1))
midnight = now.replace(hour=0, minute=0, second=0)
if count > 0:
    for i in range(4):
        events.append(("今天的会议%d" % i, "三楼会议室", midnight + datetime.timedelta(hours=9 + i),
                       midnight + datetime.timedelta(hours=10 + i), 0))
db = sqlite3.connect(store)
fmt = "%Y-%m-%d %H:%M:%S"
db.executemany("insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,IsWholeDay) values (?,?,?,?,?,0)",
               [(t, x, b.strftime(fmt), e.strftime(fmt), v) for t, x, b, e, v in events])
db.commit()
db.close()
with open(ics, "w", encoding="utf-8", newline="\r\n") as f:
    f.write("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//quandel bench//EN\n")
    stamp = now.strftime("%Y%m%dT%H%M%SZ")
    for i, (t, x, b, e, v) in enumerate(events):
        f.write("BEGIN:VEVENT\nUID:bench-%d\nDTSTAMP:%s\nDTSTART:%s\nDTEND:%s\nSUMMARY:%s\n"
                % (i, stamp, b.strftime("%Y%m%dT%H%M%S"), e.strftime("%Y%m%dT%H%M%S"), t))
        if x:
            f.write("DESCRIPTION:%s\n" % x)
        f.write("END:VEVENT\n")
    f.write("END:VCALENDAR\n")
EOF
    # Orage's first start writes its settings; every measured start begins from them.
    local first
    first=$(env -u TZ HOME="$dir/orage-home" XDG_DATA_HOME="$dir/orage-home/.local/share" \
        XDG_CONFIG_HOME="$dir/orage-home/.config" "$work/firstmap" orage orage)
    sleep "$settle"
    kill "${first#* }"
    while kill -0 "${first#* }" 2>/dev/null; do sleep 0.05; done
}

# One start: prints "<start-up s> <late ms> <RSS> <PSS> <idle %> <X server idle %>".
run_one() {
    local program=$1 count=$2 dir=$work/set-$2 line pid before after xb xa idle xidle late
    if [ "$program" = quandel ]; then
        cd "$dir/quandel"
        line=$(env -u TZ HOME="$dir/q-home" XDG_RUNTIME_DIR="$dir/q-home/runtime" QT_QPA_PLATFORM=xcb "$work/firstmap" quandel ./quandel)
    else
        # Orage keeps its own copy of its files; each start gets them afresh.
        rm -rf "$dir/o-run" && cp -r "$dir/orage-home" "$dir/o-run"
        cd "$dir/o-run"
        line=$(env -u TZ HOME="$dir/o-run" XDG_DATA_HOME="$dir/o-run/.local/share" \
            XDG_CONFIG_HOME="$dir/o-run/.config" "$work/firstmap" orage orage)
    fi
    local startup=${line% *}
    pid=${line#* }
    sleep "$settle"
    before=$(runtime "$pid")
    sleep 1
    after=$(runtime "$pid")
    late=$(awk -v a="$before" -v b="$after" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
    local mem
    mem=$(memory "$pid")
    idle=- xidle=-
    if [ "$count" = 10000 ] && [ "$idleSeconds" -gt 0 ]; then
        before=$(runtime "$pid")
        xb=$([ -n "$xserver" ] && runtime "$xserver" || echo 0)
        sleep "$idleSeconds"
        after=$(runtime "$pid")
        xa=$([ -n "$xserver" ] && runtime "$xserver" || echo 0)
        idle=$(awk -v a="$before" -v b="$after" -v s="$idleSeconds" 'BEGIN {printf "%.3f", (b - a) / 1e7 / s}')
        xidle=$(awk -v a="$xb" -v b="$xa" -v s="$idleSeconds" 'BEGIN {printf "%.3f", (b - a) / 1e7 / s}')
    fi
    kill "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    cd "$work"
    echo "$startup $late $mem $idle $xidle"
}

median() { sort -g | awk '{v[NR]=$1} END {if (NR == 0 || v[1] == "-") print "-"; else if (NR % 2) print v[(NR+1)/2]; else printf "%.4g\n", (v[NR/2]+v[NR/2+1])/2}'; }

for count in "${counts[@]}"; do
    make_set "$count"
done
for count in "${counts[@]}"; do
    : > "$work/quandel-$count" && : > "$work/orage-$count"
    for ((r = 1; r <= runs; ++r)); do
        for program in quandel orage; do
            result=$(run_one "$program" "$count")
            echo "$program $count run $r: $result" >&2
            echo "$result" >> "$work/$program-$count"
        done
    done
done

printf '| figure | program |%s\n' "$(printf ' %s |' "${counts[@]}")"
for program in quandel orage; do
    for column in "1 start-up s" "2 late ms" "3 RSS MiB" "4 PSS MiB" "5 idle %" "6 X server idle %"; do
        field=${column%% *}
        row="| ${column#* } | $program |"
        for count in "${counts[@]}"; do
            row="$row $(awk -v f="$field" '{print $f}' "$work/$program-$count" | median) |"
        done
        echo "$row"
    done
done
