#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The test services: what the suites, the demo's headless run and the benchmarks need, a virtual
# X server and a PulseAudio server whose default sink is a null sink (its monitor can be
# recorded), with one silent stream kept open on it so new streams start without the null sink's
# start-up delay.
#   source scripts/lib/services.sh; tq_services_start; ...; tq_services_stop
tq_services_start() {
  export TQ_SERVICES_DIR
  TQ_SERVICES_DIR=$(mktemp -d /tmp/tarquen-services.XXXXXX)
  local display=":$(( (RANDOM % 400) + 100 ))"
  Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >"$TQ_SERVICES_DIR/xvfb.log" 2>&1 &
  echo $! >"$TQ_SERVICES_DIR/xvfb.pid"
  export DISPLAY=$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

  export XDG_RUNTIME_DIR=$TQ_SERVICES_DIR/runtime
  mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
  export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --system=false \
    --load="module-native-protocol-unix" --load="module-null-sink sink_name=tq_null" \
    --load="module-always-sink" -n >"$TQ_SERVICES_DIR/pulse.log" 2>&1 &
  echo $! >"$TQ_SERVICES_DIR/pulse.pid"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl set-default-sink tq_null >/dev/null 2>&1 || true
  pacat -d tq_null --latency-msec=84 /dev/zero >/dev/null 2>&1 &
  echo $! >"$TQ_SERVICES_DIR/silence.pid"
  export TQ_NULL_SINK=tq_null
}

tq_services_stop() {
  [ -n "${TQ_SERVICES_DIR:-}" ] || return 0
  for f in silence pulse xvfb; do
    [ -f "$TQ_SERVICES_DIR/$f.pid" ] && kill "$(cat "$TQ_SERVICES_DIR/$f.pid")" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$TQ_SERVICES_DIR"
}
