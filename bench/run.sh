#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Benchmarks of Tarquen beside its peers, each measured in this same run (the method is in
# bench/README.md). Writes its tables to bench/RESULTS.md and its plot to bench/results.png
# (--short: to bench/out/), each figure beside its peers, and prints them as it goes.
# The CPU of the X server and of the audio server while a player runs is counted for every player.
# Needs a display and an audio server: without them it starts the test services.
#   bench/run.sh [--short]   (--short: one run each on 2 s clips, 30 cycles, 1 s of frames and one
#                             flash per step, as CI runs it; without it: medians of 5 runs on 10 s
#                             clips, 1,000 cycles, 10 s of frames and 10 flashes per step)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
short=0; [ "${1:-}" = "--short" ] && short=1
runs=5; seconds=10; cycles=1000; present_seconds=10; flashes=10
[ $short = 1 ] && { runs=1; seconds=2; cycles=30; present_seconds=1; flashes=1; }
play_ms=150  # of each load cycle

build=${TQ_BUILD:-$here/build}
[ -x "$build/bench/tq_bench" ] || bash "$here/scripts/setup.sh" "$build"
bench=$build/bench/tq_bench
# mpv is the peer outside GStreamer, gnuplot draws the plot; only the benchmarks need them.
wanted=()
command -v mpv >/dev/null || wanted+=(mpv)
command -v gnuplot >/dev/null || wanted+=(gnuplot-nox)
if [ ${#wanted[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null; }
  else
    echo "bench: ${wanted[*]} missing (run as root to install them): mpv's column stays empty, no plot" >&2
  fi
fi
out=$here/bench/out/clips-${seconds}s-moving-i420
mkdir -p "$out"
if [ $short = 1 ]; then results=$here/bench/out/RESULTS-short.md plot=$here/bench/out/results-short.png
else results=$here/bench/RESULTS.md plot=$here/bench/results.png; fi

log=$(mktemp -d)
own_services=0
cleanup() { rm -rf "$log"; [ $own_services = 0 ] || tq_services_stop; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] || ! pactl info >/dev/null 2>&1; then
  source "$here/scripts/lib/services.sh"
  own_services=1
  tq_services_start
fi

# The X server's and the audio server's pids, whose CPU each run counts: those the test services
# recorded, else found by name.
server_pids() {
  local x="" pa=""
  if [ -n "${TQ_SERVICES_DIR:-}" ] && [ -f "$TQ_SERVICES_DIR/xvfb.pid" ]; then
    x=$(cat "$TQ_SERVICES_DIR/xvfb.pid"); pa=$(cat "$TQ_SERVICES_DIR/pulse.pid" 2>/dev/null || true)
  else
    x=$(pgrep -n -f -- "X[A-Za-z]* ${DISPLAY%.*}( |\$)" || true)
    pa=$(pgrep -n -u "$(id -u)" -x pulseaudio || pgrep -n -u "$(id -u)" -x pipewire-pulse || true)
  fi
  [ -n "$x" ] || echo "bench: no X server found for $DISPLAY; its CPU is not counted" >&2
  [ -n "$pa" ] || echo "bench: no audio server found; its CPU is not counted" >&2
  echo "$x,$pa"
}
servers=$(server_pids)
two_cores_cpu=0,1  # the two processors a restricted player gets

source "$here/bench/clips.sh"
clip 1080p.mp4 1920 1080 "$seconds"; clip 480p.mp4 854 480 "$seconds"; clip aac.m4a 0 0 "$seconds" audio-only
# Numbered clips long enough for the count after the first frame and half a second of settling.
numbered=(n1080p60.mp4:1920x1080:60 n1080p30.mp4:1920x1080:30 n480p30.mp4:854x480:30 n2160p30.mp4:3840x2160:30)
[ $short = 1 ] && numbered=(n1080p60.mp4:1920x1080:60 n480p30.mp4:854x480:30)
for entry in "${numbered[@]}"; do
  IFS=: read -r name size fps <<<"$entry"
  numbered_clip "$name" "${size%x*}" "${size#*x}" "$fps" $(( present_seconds + 3 ))
done
# The sync run's steps: the start, a seek, a pause and resume, rate 1.5, rate 1; a flash a second.
sync_clip sync.mp4 $(( 6 * flashes + 2 ))

# The median to three significant digits (whole units from 100 up).
median() {
  sort -g | awk '{a[NR]=$1} END {
    if (NR == 0) { print "nan"; exit }
    m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2
    if (m >= 100 || m <= -100) printf "%.0f\n", m; else printf "%.3g\n", m }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a - b }'; }  # MB, to a tenth
field() {  # field NAME FILE : median of that line's value over the runs in FILE
  awk -v k="$1" '$1==k{print $2}' "$2" | median
}

summary=()  # rows of the table: figure | tarquen | peer | ratio
row() { summary+=("| $1 | $2 | $3 | $4 |"); }

targets=()  # rows of the targets' table: target | figure | met
target() {  # target TEXT FIGURE BOUND : met when FIGURE <= BOUND
  local met
  met=$(awk -v a="$2" -v b="$3" 'BEGIN { if (a == "" || a == "nan" || a == "n/a") print "not measured"; else if (a + 0 <= b + 0) print "met"; else print "**not met**" }')
  targets+=("| $1 | $2 | $met |")
}

echo "== CPU seconds (user+sys, the X and audio servers' included) to play to the end, median of $runs"
echo "   all cores, then the player restricted to 2 (taskset -c $two_cores_cpu; the servers run as they do)"
printf '%-10s %-5s %9s %9s %9s %9s %11s %9s\n' clip cores tarquen playbin mpv decode tq/playbin tq/mpv
for c in 1080p.mp4 480p.mp4 aac.m4a; do
  f=$out/$c; uri=file://$f
  for cores in all "$two_cores_cpu"; do
    : >"$log/cpu"
    pin=(); [ "$cores" = all ] || pin=(taskset -c "$cores")
    # Interleaved: each round runs every player once.
    for _ in $(seq "$runs"); do
      for p in tarquen playbin mpv decode; do
        case $p in
          tarquen) cmd=("$bench" play "$f") ;;
          playbin) cmd=(gst-launch-1.0 -q playbin uri="$uri" video-sink=ximagesink audio-sink=pulsesink) ;;
          mpv) command -v mpv >/dev/null || continue; cmd=(mpv --no-config --really-quiet --vo=x11 --ao=pulse "$f") ;;
          decode) [ "$cores" = all ] || continue; cmd=(gst-launch-1.0 -q filesrc location="$f" ! decodebin ! fakesink sync=false) ;;
        esac
        "$bench" cputime --servers "$servers" "${pin[@]}" "${cmd[@]}" 2>/dev/null | awk -v p=$p '{print p "_" $1, $2}' >>"$log/cpu"
      done
    done
    tq=$(field tarquen_cpu_with_servers "$log/cpu"); pb=$(field playbin_cpu_with_servers "$log/cpu")
    mp=$(field mpv_cpu_with_servers "$log/cpu")
    [ "$cores" = all ] && dc=$(field decode_cpu "$log/cpu")
    printf '%-10s %-5s %9s %9s %9s %9s %11s %9s\n' "$c" "${cores/$two_cores_cpu/2}" "$tq" "$pb" "$mp" "$dc" "$(ratio "$tq" "$pb")" "$(ratio "$tq" "$mp")"
    echo "                 of which the servers: tarquen $(field tarquen_cpu_servers "$log/cpu"), playbin $(field playbin_cpu_servers "$log/cpu"), mpv $(field mpv_cpu_servers "$log/cpu")"
    on=""; [ "$cores" = all ] || on=", 2 cores"
    row "CPU s to play $c, servers included$on" "$tq" "playbin $pb" "$(ratio "$tq" "$pb")"
    row "" "" "mpv $mp" "$(ratio "$tq" "$mp")"
    if [ "$cores" = all ]; then
      row "" "" "decode only (no servers) $dc" "$(ratio "$tq" "$dc")"
      row "CPU s above the decode floor, $c" "$(awk -v a="$tq" -v b="$dc" 'BEGIN { printf "%.2f", a - b }')" \
        "playbin $(awk -v a="$pb" -v b="$dc" 'BEGIN { printf "%.2f", a - b }')" \
        "$(awk -v a="$tq" -v b="$pb" -v d="$dc" 'BEGIN { if (b - d > 0) printf "%.2f", (a - d) / (b - d); else print "n/a" }')"
    fi
    case $c in 1080p.mp4) bound=0.70 ;; 480p.mp4) bound=0.75 ;; *) bound=0.85 ;; esac
    target "CPU to play $c${on:-, all cores}, servers counted: <= $bound x playbin" "$(ratio "$tq" "$pb")" $bound
  done
done

echo "== init (Tarquen_Init or gst_init) to the first frame drawn in a 640x480 window, median of $runs (ms)"
echo "   cold: in a process that has loaded no plugin yet; warm: once more in the same process"
for c in 1080p.mp4 480p.mp4; do
  : >"$log/first-$c"
  for _ in $(seq "$runs"); do
    for p in tarquen playbin; do
      "$bench" first-frame $p "$out/$c" 2>/dev/null | awk -v p=$p '{print p "_" $1, $2}' >>"$log/first-$c" || true
    done
  done
  for k in cold warm; do
    tq=$(field tarquen_first_frame_$k "$log/first-$c"); pb=$(field playbin_first_frame_$k "$log/first-$c")
    echo "$c $k: tarquen $tq, playbin $pb, ratio $(ratio "$tq" "$pb")"
    row "ms, init to first frame drawn, $c, $k" "$tq" "playbin $pb" "$(ratio "$tq" "$pb")"
    target "first frame from init, $c, $k: <= 0.65 x playbin" "$(ratio "$tq" "$pb")" 0.65
  done
done

echo "== the painter's pixel work per frame (CPU µs), beside GStreamer's converter"
# Columns: format frame window converter painter ratio ...; two rows go into the table.
"$build/bench/painter_bench" "$([ $short = 1 ] && echo 0.2 || echo 1)" | tee "$log/painter"
for frame in 1920x1080 854x480; do
  read -r converter painter r < <(awk -v f="$frame" '$1=="I420" && $2==f && $3=="640x480" {print $4, $5, $6}' \
    "$log/painter") || true
  row "µs per I420 $frame frame shown in 640x480" "${painter:-}" "GStreamer's converter ${converter:-}" "${r:-}"
done

echo "== operations on 1080p.mp4, median of $runs (ms)"
: >"$log/ops"
for _ in $(seq $runs); do "$bench" ops "$out/1080p.mp4" >>"$log/ops" 2>/dev/null || true; done
sk=$(field seek "$log/ops"); psk=$(field peer_playbin_seek "$log/ops"); le=$(field seek_landing_error "$log/ops")
echo "seek $sk (lands $le ms from the target), playbin's accurate seek $psk, ratio $(ratio "$sk" "$psk")"
row "ms, seek to mid-clip until the position reads it" "$sk" "playbin accurate seek $psk" "$(ratio "$sk" "$psk")"
row "ms, how far from the target that seek lands" "$le" "" ""
s=$(field snapshot "$log/ops"); sp=$(field peer_frame_copy_and_write "$log/ops")
echo "snapshot $s, frame copy + write $sp, ratio $(ratio "$s" "$sp")"
row "ms, snapshot of a 1080p frame" "$s" "frame copy + file write $sp" "$(ratio "$s" "$sp")"
m=$(field media_info "$log/ops"); ma=$(field media_info_again "$log/ops"); mp=$(field peer_media_info_in_memory "$log/ops")
echo "media info $m (the first of the process), $ma (median of the next 200), fourteen lines in memory $mp"
row "ms, report (Tarquen_GetMediaInfo), the first of the process" "$m" "the fourteen lines in memory $mp" "$(ratio "$m" "$mp")"
row "ms, report, median of the 200 after it" "$ma" "the fourteen lines in memory $mp" "$(ratio "$ma" "$mp")"
for k in close_request_7 free; do
  v=$(field $k "$log/ops"); echo "$k $v"; row "ms, $k" "$v" "" ""
done

source "$here/bench/presentation.sh"
present_windows=(640x480 1920x1080)
[ $short = 1 ] && present_windows=(640x480)
present_frames "$present_seconds" "${numbered[@]}" -- "${present_windows[@]}"
present_sync sync.mp4 "$flashes"

echo "== RSS (MB) over $cycles load/play/stop cycles of $play_ms ms each (480p, AAC only, 1080p in turn), glibc's default malloc"
# The hosts run side by side, each in a process of its own.
hosts=(tarquen tarquen-pump playbin playbin-trim)
files=("$out/480p.mp4" "$out/aac.m4a" "$out/1080p.mp4")
pids=()
for h in "${hosts[@]}"; do
  "$bench" cycles "$h" "$cycles" "$play_ms" "${files[@]}" >"$log/cycles-$h" 2>/dev/null &
  pids+=($!)
done
# Before the first init plus the plugins loaded: one cycle of each file in a fresh process, where
# everything a first use sets up (plugins, types, their tables) is there and nothing has piled up.
for h in tarquen playbin-trim; do
  "$bench" cycles "$h" "${#files[@]}" "$play_ms" "${files[@]}" >"$log/once-$h" 2>/dev/null &
  pids+=($!)
done
wait "${pids[@]}" || true
every=$(( cycles / 10 > 0 ? cycles / 10 : 1 ))
first=$every; last=$(( every * 10 ))
curve=("| cycle | Tarquen, host not pumping | Tarquen, host pumping | playbin | playbin + malloc_trim(0) |" "|---:|---:|---:|---:|---:|")
for (( i = every; i <= last; i += every )); do
  line="| $i"
  for h in "${hosts[@]}"; do line+=" | $(field rss_cycle_$i "$log/cycles-$h")"; done
  curve+=("$line |")
done
printf '%s\n' "${curve[@]}"
trimmed_last=$(field rss_cycle_$last "$log/cycles-playbin-trim")
trimmed_growth=$(minus "$trimmed_last" "$(field rss_cycle_$first "$log/cycles-playbin-trim")")
for h in tarquen tarquen-pump; do
  f=$log/cycles-$h; at_last=$(field rss_cycle_$last "$f")
  growth=$(minus "$at_last" "$(field rss_cycle_$first "$f")")
  name="not pumping"; [ $h = tarquen-pump ] && name="pumping"
  row "MB, RSS at cycle $last, host $name" "$at_last" "playbin + malloc_trim(0) $trimmed_last" "$(ratio "$at_last" "$trimmed_last")"
  row "MB, RSS growth from cycle $first to $last, host $name" "$growth" "playbin + malloc_trim(0) $trimmed_growth" ""
done
f=$log/cycles-tarquen; pf=$log/cycles-playbin-trim
held=$(minus "$(field rss_after_free "$f")" "$(field rss_before_init "$f")")
peer_held=$(minus "$(field rss_after_free "$pf")" "$(field rss_before_init "$pf")")
rss_note="after Tarquen_Free $(field rss_after_free "$f") MB, before Tarquen_Init $(field rss_before_init "$f") MB \
(of the difference $(field rss_file_growth "$f") MB mapped from files: libraries and plugins); \
playbin + malloc_trim(0) after its last teardown $(field rss_after_free "$pf") MB, before gst_init $(field rss_before_init "$pf") MB."
echo "$rss_note"
row "MB, RSS after Tarquen_Free over before Tarquen_Init (plugins loaded)" "$held" \
  "playbin + malloc_trim(0) after its last teardown over before gst_init $peer_held" ""
over_once=$(minus "$(field rss_after_free "$f")" "$(field rss_after_free "$log/once-tarquen")")
peer_over_once=$(minus "$(field rss_after_free "$pf")" "$(field rss_after_free "$log/once-playbin-trim")")
once_note="after one cycle of each file in a fresh process: Tarquen after Tarquen_Free $(field rss_after_free "$log/once-tarquen") MB, \
playbin + malloc_trim(0) after its teardown $(field rss_after_free "$log/once-playbin-trim") MB."
echo "$once_note"
row "MB, RSS after Tarquen_Free over the same after one cycle of each file (before init plus the plugins)" "$over_once" \
  "playbin + malloc_trim(0), the same $peer_over_once" ""

# The targets of the presentation: at 1080p60 on 2 cores no frame skipped where playbin skips
# none (and no more than it where it does); the interval's standard deviation no worse than the
# better peer's; 2160p30 in real time on 2 cores; the sync's median within 20 ms and 10 ms of
# playbin's, its spread within 5 ms.
for window in "${present_windows[@]}"; do
  k=n1080p60.mp4-$window-${two_cores_cpu/,/+}
  target "1080p60 in $window on 2 cores: frames skipped <= playbin's" "$(field frames_skipped "$log/frames-$k-tarquen")" \
    "$(field frames_skipped "$log/frames-$k-playbin")"
  k=n2160p30.mp4-$window-${two_cores_cpu/,/+}
  [ -f "$log/frames-$k-tarquen" ] && target "2160p30 in $window on 2 cores: real time (speed >= 0.99, none skipped)" \
    "$(awk -v s="$(field speed "$log/frames-$k-tarquen")" -v k="$(field frames_skipped "$log/frames-$k-tarquen")" \
      'BEGIN { print (s >= 0.99 && k == 0) ? 0 : 1 }')" 0
done
for line in "${present_beside[@]}"; do
  read -r clip window cores sd best < <(awk -F' *[|] *' '{ print $2, $3, $4, $7, $8 }' <<<"$line")
  target "interval sd, $clip in $window, $cores cores: <= the better peer's ($best ms)" "$sd" "$best"
done
for phase in "${sync_phases[@]}"; do
  m=$(field sync_offset_median_$phase "$log/sync-tarquen"); pm=$(field sync_offset_median_$phase "$log/sync-playbin")
  target "sync after $phase: median offset within 20 ms" "$(awk -v a="$m" 'BEGIN { printf "%.1f", a < 0 ? -a : a }')" 20
  target "sync after $phase: median within 10 ms of playbin's" "$(awk -v a="$m" -v b="$pm" 'BEGIN { d = a - b; printf "%.1f", d < 0 ? -d : d }')" 10
  target "sync after $phase: spread <= 5 ms" "$(field sync_offset_spread_$phase "$log/sync-tarquen")" 5
done

# The plot: the intervals between frames shown at 1080p60 in 640x480, and RSS over the cycles.
for h in "${hosts[@]}"; do
  for (( i = every; i <= last; i += every )); do echo "$i $(field rss_cycle_$i "$log/cycles-$h")"; done >"$log/rss-$h"
done
if command -v gnuplot >/dev/null; then
  gnuplot -e "log='$log'; out='$plot'; key_all='n1080p60.mp4-640x480-all'; key_two='n1080p60.mp4-640x480-${two_cores_cpu/,/+}'" \
    "$here/bench/results.gp" 2>/dev/null && echo "bench: plot in $plot" || echo "bench: the plot failed" >&2
fi

{
  echo "# Bench results"
  echo
  echo "Written by \`bench/run.sh$([ $short = 1 ] && echo " --short")\` on $(date -u +%Y-%m-%d), $(nproc) cores; $runs run(s), ${seconds} s clips," \
    "$cycles cycles, $present_seconds s of frames, $flashes flash(es) per step. The method is in [README.md](README.md);" \
    "the plot of the frame intervals and of RSS over the cycles is [$(basename "$plot")]($(basename "$plot"))."
  echo
  echo "## Targets"
  echo
  echo "| target | figure | |"
  echo "|---|---:|---|"
  printf '%s\n' "${targets[@]}"
  echo
  echo "## Frames shown, on time"
  echo
  echo "Beside the peers (intervals between frames shown, ms):"
  echo
  echo "| clip | window | cores | skipped, tarquen | skipped, playbin | interval sd, tarquen | the better peer's | difference | speed, tarquen | CPU s, tarquen | CPU s, playbin | ratio |"
  echo "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${present_beside[@]}"
  echo
  echo "Every player (CPU s: the player's whole run with the servers' share):"
  echo
  echo "| clip | window | cores | player | shown / due | skipped | held over | median ms | p99 ms | sd ms | speed | CPU s |"
  echo "|---|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${present_rows[@]}"
  echo
  echo "## Sound and picture"
  echo
  echo "Each click's offset from its flash, ms (+: the sound later), median (standard deviation) over $flashes flash(es):"
  echo
  echo "| after | $(printf '%s | ' "${players[@]}")tarquen − playbin |"
  echo "|---|$(printf -- '---:|%.0s' "${players[@]}")---:|"
  printf '%s\n' "${sync_rows[@]}"
  echo
  echo "## CPU, first frame, operations, memory"
  echo
  echo "| figure | tarquen | peer | ratio |"
  echo "|---|---:|---|---:|"
  printf '%s\n' "${summary[@]}"
  echo
  echo "RSS over the cycles (MB):"
  echo
  printf '%s\n' "${curve[@]}"
  echo
  echo "$rss_note"
  echo "$once_note"
} >"$results"
echo "== results ($results)"
cat "$results"
