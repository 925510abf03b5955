#!/usr/bin/env bash
# Benchmarks of Tarquen beside its peers, each measured in this same run; prints medians and
# ratios. Needs a display and an audio server: without them it starts the test services.
#   bench/run.sh [--short]      (--short: one run each on short clips, as CI runs it)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
short=0; [ "${1:-}" = "--short" ] && short=1
runs=5; seconds=10; cycles=1000
[ $short = 1 ] && { runs=1; seconds=2; cycles=30; }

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
out=$here/bench/out/clips-$seconds
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ] || ! pactl info >/dev/null 2>&1; then
  source "$here/scripts/test-services.sh"
  trap tq_services_stop EXIT
  tq_services_start
fi

clip() {  # clip NAME WIDTH HEIGHT [audio-only]
  local f=$out/$1
  [ -s "$f" ] && return 0
  local frames=$(( seconds * 30 )) bufs=$(( seconds * 48000 / 1024 ))
  if [ "${4:-}" = audio-only ]; then
    gst-launch-1.0 -q audiotestsrc num-buffers=$bufs samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 \
      ! avenc_aac ! aacparse ! mp4mux ! filesink location="$f.part"
  else
    gst-launch-1.0 -q videotestsrc num-buffers=$frames pattern=smpte ! video/x-raw,width=$2,height=$3,framerate=30/1 \
      ! x264enc speed-preset=faster ! h264parse ! mux. audiotestsrc num-buffers=$bufs samplesperbuffer=1024 \
      ! audio/x-raw,rate=48000,channels=2 ! avenc_aac ! aacparse ! mux. mp4mux name=mux ! filesink location="$f.part"
  fi
  mv "$f.part" "$f"
}
clip 1080p.mp4 1920 1080; clip 480p.mp4 854 480; clip aac.m4a 0 0 audio-only

median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
measure() {  # measure RUNS CMD... : median of the values "cpu" printed by tq_bench cputime
  local n=$1; shift
  for _ in $(seq "$n"); do "$bench" cputime "$@" 2>/dev/null | awk '$1=="cpu"{print $2}'; done | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
field() {  # field NAME FILE : median of that line's value over the runs in FILE
  awk -v k="$1" '$1==k{print $2}' "$2" | median
}

summary=()  # rows of the closing markdown table: figure | tarquen | peer | ratio
row() { summary+=("| $1 | $2 | $3 | $4 |"); }

echo "== CPU seconds (user+sys) to play to the end, median of $runs"
printf '%-10s %9s %9s %9s %9s %11s %9s\n' clip tarquen playbin mpv decode tq/playbin tq/mpv
for c in 1080p.mp4 480p.mp4 aac.m4a; do
  f=$out/$c; uri=file://$f
  tq=$(measure $runs "$bench" play "$f")
  pb=$(measure $runs gst-launch-1.0 -q playbin uri="$uri" video-sink=ximagesink audio-sink=pulsesink)
  mp=$(measure $runs mpv --no-config --really-quiet --vo=x11 --ao=pulse "$f")
  dc=$(measure $runs gst-launch-1.0 -q filesrc location="$f" ! decodebin ! fakesink sync=false)
  printf '%-10s %9s %9s %9s %9s %11s %9s\n' "$c" "$tq" "$pb" "$mp" "$dc" "$(ratio "$tq" "$pb")" "$(ratio "$tq" "$mp")"
  row "CPU s, $c" "$tq" "playbin $pb" "$(ratio "$tq" "$pb")"
  row "CPU s, $c" "$tq" "mpv $mp" "$(ratio "$tq" "$mp")"
  row "CPU s, $c" "$tq" "decode only $dc" "$(ratio "$tq" "$dc")"
done

echo "== start-up on 1080p.mp4, median of $runs (ms), both sides warm"
log=$(mktemp)
for _ in $(seq $runs); do "$bench" startup "$out/1080p.mp4" >>"$log" 2>/dev/null || true; done
lp=$(field load_to_playing "$log"); lf=$(field load_to_first_frame "$log"); pp=$(field peer_playbin_to_playing "$log")
echo "load -> playing $lp, load -> first frame $lf, playbin -> PLAYING $pp; ratios $(ratio "$lp" "$pp") and $(ratio "$lf" "$pp")"
row "ms, load to playing" "$lp" "playbin to PLAYING $pp" "$(ratio "$lp" "$pp")"
row "ms, load to first frame" "$lf" "playbin to PLAYING $pp" "$(ratio "$lf" "$pp")"
lc=$(field cold_load_to_first_frame "$log")
echo "first open of the process (plugins not yet loaded): load -> first frame $lc"
row "ms, first open of a process, load to first frame" "$lc" "" ""

echo "== operations on 1080p.mp4, median of $runs (ms)"
: >"$log"
for _ in $(seq $runs); do "$bench" ops "$out/1080p.mp4" >>"$log" 2>/dev/null || true; done
for k in close_request_7 free seek seek_landing_error; do
  v=$(field $k "$log"); echo "$k $v"; row "ms, $k" "$v" "" ""
done
s=$(field snapshot "$log"); sp=$(field peer_frame_copy_and_write "$log")
echo "snapshot $s, frame copy + write $sp, ratio $(ratio "$s" "$sp")"
row "ms, snapshot" "$s" "frame copy + write $sp" "$(ratio "$s" "$sp")"
m=$(field media_info "$log"); mp=$(field peer_media_info_in_memory "$log")
echo "media info $m, fourteen lines in memory $mp, ratio $(ratio "$m" "$mp")"
row "ms, media info" "$m" "fourteen lines in memory $mp" "$(ratio "$m" "$mp")"

echo "== memory over $cycles load/close cycles (MB), with glibc's default arenas and with one"
# Each new streaming thread may take a malloc arena of its own; one arena shows what stays
# allocated apart from how the freed memory lies in the arenas.
for arenas in default 1; do
  : >"$log"
  if [ $arenas = 1 ]; then
    MALLOC_ARENA_MAX=1 "$bench" cycles $cycles "$out/480p.mp4" "$out/aac.m4a" 2>/dev/null | tee "$log" || true
  else
    "$bench" cycles $cycles "$out/480p.mp4" "$out/aac.m4a" 2>/dev/null | tee "$log" || true
  fi
  row "MB, RSS growth over $cycles cycles, $arenas arenas (after trim)" "$(field rss_growth "$log")" \
    "untrimmed $(field rss_growth_untrimmed "$log")" ""
  row "MB, RSS peak, $arenas arenas" "$(field rss_peak "$log")" "" ""
done
rm -f "$log"

echo "== summary ($runs run(s), ${seconds} s clips)"
echo "| figure | tarquen | peer | ratio |"
echo "|---|---:|---|---:|"
printf '%s\n' "${summary[@]}"
