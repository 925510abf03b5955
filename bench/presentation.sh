# SPDX-License-Identifier: LGPL-2.1-or-later
# The presentation benchmark's sections of bench/run.sh (sourced; uses its helpers field, median,
# ratio and its variables build, out, log, servers, short): frames shown on time, and sound beside
# picture, for the library, playbin and mpv in turn.
present=$build/bench/present_bench
players=(tarquen playbin mpv)
command -v mpv >/dev/null || players=(tarquen playbin)

# present_frames SECONDS CLIP... (each NAME:WxH:FPS) WINDOWS... after "--"
present_frames() {
  local seconds=$1; shift
  local clips=() windows=()
  while [ "$1" != -- ]; do clips+=("$1"); shift; done; shift
  windows=("$@")
  echo "== frames shown of those due, in a window read every ms for $seconds s (players interleaved)"
  printf '%-14s %-9s %-5s %-8s %9s %7s %5s %7s %7s %7s %6s %6s\n' clip window cores player shown/due skipped held \
    median p99 sd speed cpu
  present_rows=() present_beside=()
  for clip in "${clips[@]}"; do
    IFS=: read -r name frame fps <<<"$clip"
    for window in "${windows[@]}"; do
      for cores in all "$two_cores_cpu"; do
        local key=$name-$window-${cores/,/+} cpus=()
        [ "$cores" = all ] || cpus=(--cpus "$cores")
        for p in "${players[@]}"; do
          "$present" frames "$p" "$out/$name" "$frame" "$window" "$fps" "$seconds" "${cpus[@]}" --servers "$servers" \
            --intervals "$log/intervals-$key-$p" 2>/dev/null >"$log/frames-$key-$p" || true
          present_print_row "$name" "$window" "${cores/$two_cores_cpu/2}" "$p" "$log/frames-$key-$p"
        done
        present_compare "$name" "$window" "${cores/$two_cores_cpu/2}" "$key"
      done
    done
  done
}

present_print_row() {  # CLIP WINDOW CORES PLAYER FILE
  local f=$5 due shown
  due=$(field frames_due "$f"); shown=$(field frames_shown "$f")
  printf '%-14s %-9s %-5s %-8s %9s %7s %5s %7s %7s %7s %6s %6s\n' "$1" "$2" "$3" "$4" "$shown/$due" \
    "$(field frames_skipped "$f")" "$(field frames_held_over "$f")" "$(field interval_median "$f")" \
    "$(field interval_p99 "$f")" "$(field interval_sd "$f")" "$(field speed "$f")" "$(field cpu_with_servers "$f")"
  present_rows+=("| $1 | $2 | $3 | $4 | $shown / $due | $(field frames_skipped "$f") | $(field frames_held_over "$f") | $(field interval_median "$f") | $(field interval_p99 "$f") | $(field interval_sd "$f") | $(field speed "$f") | $(field cpu_with_servers "$f") |")
}

# The library beside its peers for one clip, window and cores: skipped frames beside playbin's,
# the interval's standard deviation beside the better peer's, the speed.
present_compare() {
  local key=$4 tq=$log/frames-$4-tarquen pb=$log/frames-$4-playbin mp=$log/frames-$4-mpv
  local sd_tq sd_pb sd_mp best
  sd_tq=$(field interval_sd "$tq"); sd_pb=$(field interval_sd "$pb"); sd_mp=$(field interval_sd "$mp" 2>/dev/null || echo nan)
  best=$(awk -v a="$sd_pb" -v b="$sd_mp" 'BEGIN { if (b == "nan" || b == "" || a + 0 <= b + 0) print a; else print b }')
  present_beside+=("| $1 | $2 | $3 | $(field frames_skipped "$tq") | $(field frames_skipped "$pb") | $sd_tq | $best | $(awk -v a="$sd_tq" -v b="$best" 'BEGIN { printf "%+.2f", a - b }') | $(field speed "$tq") | $(field cpu_with_servers "$tq") | $(field cpu_with_servers "$pb") | $(ratio "$(field cpu_with_servers "$tq")" "$(field cpu_with_servers "$pb")") |")
}

# present_sync CLIP FLASHES
sync_phases=(start seek pause_resume rate_1.5 rate_back_to_1)
present_sync() {
  echo "== sound beside picture: each click's offset from its flash (ms, + sound later), median and spread of $2"
  for p in "${players[@]}"; do
    "$present" sync "$p" "$out/$1" "$2" --servers "$servers" 2>/dev/null >"$log/sync-$p" || true
  done
  sync_rows=()
  printf '%-16s' after; printf ' %18s' "${players[@]}"; printf ' %14s\n' tarquen-playbin
  for phase in "${sync_phases[@]}"; do
    local line="| $phase" text
    text=$(printf '%-16s' "$phase")
    for p in "${players[@]}"; do
      local m s
      m=$(field sync_offset_median_$phase "$log/sync-$p"); s=$(field sync_offset_spread_$phase "$log/sync-$p")
      line+=" | $m ($s)"; text+=$(printf ' %18s' "$m ($s)")
    done
    local d
    d=$(awk -v a="$(field sync_offset_median_$phase "$log/sync-tarquen")" -v b="$(field sync_offset_median_$phase "$log/sync-playbin")" \
      'BEGIN { printf "%+.1f", a - b }')
    sync_rows+=("$line | $d |")
    echo "$text $(printf ' %14s' "$d")"
  done
}
