#!/usr/bin/env bash
# Benchmarks of Tarquen beside its peers, each measured in this same run; prints one README-ready
# table (each figure beside its peer, and their ratio) and the RSS curve over the load cycles.
# The CPU of the X server and of the audio server while a player runs is counted for every player.
# Needs a display and an audio server: without them it starts the test services.
#   bench/run.sh [--short]   (--short: one run each on 2 s clips and 30 cycles, as CI runs it;
#                             without it: medians of 5 runs on 10 s clips, 1,000 cycles)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
short=0; [ "${1:-}" = "--short" ] && short=1
runs=5; seconds=10; cycles=1000
[ $short = 1 ] && { runs=1; seconds=2; cycles=30; }
play_ms=150  # of each load cycle

build=${TQ_BUILD:-$here/build}
[ -x "$build/bench/tq_bench" ] || bash "$here/scripts/setup.sh" "$build"
bench=$build/bench/tq_bench
# mpv is the peer outside GStreamer; only the benchmarks need it.
if ! command -v mpv >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mpv >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mpv >/dev/null; }
  else
    echo "bench: mpv is missing (run as root to install it); its column stays empty" >&2
  fi
fi
out=$here/bench/out/clips-${seconds}s-moving-i420
mkdir -p "$out"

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

clip() {  # clip NAME WIDTH HEIGHT [audio-only] : moving colour bars with a tone, H.264 (8-bit 4:2:0, as real clips are) + AAC
  local f=$out/$1
  [ -s "$f" ] && return 0
  local frames=$(( seconds * 30 )) bufs=$(( seconds * 48000 / 1024 ))
  if [ "${4:-}" = audio-only ]; then
    gst-launch-1.0 -q audiotestsrc num-buffers=$bufs samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 \
      ! avenc_aac ! aacparse ! mp4mux ! filesink location="$f.part"
  else
    gst-launch-1.0 -q videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=4 \
      ! video/x-raw,format=I420,width=$2,height=$3,framerate=30/1 ! x264enc speed-preset=faster ! h264parse ! mux. \
      audiotestsrc num-buffers=$bufs samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 \
      ! avenc_aac ! aacparse ! mux. mp4mux name=mux ! filesink location="$f.part"
  fi
  mv "$f.part" "$f"
}
clip 1080p.mp4 1920 1080; clip 480p.mp4 854 480; clip aac.m4a 0 0 audio-only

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

echo "== CPU seconds (user+sys, the X and audio servers' included) to play to the end, median of $runs"
printf '%-10s %9s %9s %9s %9s %11s %9s\n' clip tarquen playbin mpv decode tq/playbin tq/mpv
for c in 1080p.mp4 480p.mp4 aac.m4a; do
  f=$out/$c; uri=file://$f
  : >"$log/cpu"
  # Interleaved: each round runs every player once.
  for _ in $(seq "$runs"); do
    for p in tarquen playbin mpv decode; do
      case $p in
        tarquen) cmd=("$bench" play "$f") ;;
        playbin) cmd=(gst-launch-1.0 -q playbin uri="$uri" video-sink=ximagesink audio-sink=pulsesink) ;;
        mpv) command -v mpv >/dev/null || continue; cmd=(mpv --no-config --really-quiet --vo=x11 --ao=pulse "$f") ;;
        decode) cmd=(gst-launch-1.0 -q filesrc location="$f" ! decodebin ! fakesink sync=false) ;;
      esac
      "$bench" cputime --servers "$servers" "${cmd[@]}" 2>/dev/null | awk -v p=$p '{print p "_" $1, $2}' >>"$log/cpu"
    done
  done
  tq=$(field tarquen_cpu_with_servers "$log/cpu"); pb=$(field playbin_cpu_with_servers "$log/cpu")
  mp=$(field mpv_cpu_with_servers "$log/cpu"); dc=$(field decode_cpu "$log/cpu")
  printf '%-10s %9s %9s %9s %9s %11s %9s\n' "$c" "$tq" "$pb" "$mp" "$dc" "$(ratio "$tq" "$pb")" "$(ratio "$tq" "$mp")"
  echo "           of which the servers: tarquen $(field tarquen_cpu_servers "$log/cpu"), playbin $(field playbin_cpu_servers "$log/cpu"), mpv $(field mpv_cpu_servers "$log/cpu")"
  row "CPU s to play $c, servers included" "$tq" "playbin $pb" "$(ratio "$tq" "$pb")"
  row "" "" "mpv $mp" "$(ratio "$tq" "$mp")"
  row "" "" "decode only (no servers) $dc" "$(ratio "$tq" "$dc")"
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
echo "after Tarquen_Free $(field rss_after_free "$f") MB, before Tarquen_Init $(field rss_before_init "$f") MB" \
  "(of the difference $(field rss_file_growth "$f") MB mapped from files: libraries and plugins);" \
  "playbin + malloc_trim(0) after its last teardown $(field rss_after_free "$pf") MB, before gst_init $(field rss_before_init "$pf") MB"
row "MB, RSS after Tarquen_Free over before Tarquen_Init (plugins loaded)" "$held" \
  "playbin + malloc_trim(0) after its last teardown over before gst_init $peer_held" ""
over_once=$(minus "$(field rss_after_free "$f")" "$(field rss_after_free "$log/once-tarquen")")
peer_over_once=$(minus "$(field rss_after_free "$pf")" "$(field rss_after_free "$log/once-playbin-trim")")
echo "after one cycle of each file in a fresh process: Tarquen after Tarquen_Free $(field rss_after_free "$log/once-tarquen") MB," \
  "playbin + malloc_trim(0) after its teardown $(field rss_after_free "$log/once-playbin-trim") MB"
row "MB, RSS after Tarquen_Free over the same after one cycle of each file (before init plus the plugins)" "$over_once" \
  "playbin + malloc_trim(0), the same $peer_over_once" ""

echo "== summary ($runs run(s), ${seconds} s clips, $cycles cycles)"
echo "| figure | tarquen | peer | ratio |"
echo "|---|---:|---|---:|"
printf '%s\n' "${summary[@]}"
echo
echo "RSS over the cycles (MB):"
echo
printf '%s\n' "${curve[@]}"
