# SPDX-License-Identifier: LGPL-2.1-or-later
# The clips of the benchmarks, made with GStreamer's encoders into the folder $out on first use;
# sourced by bench/run.sh. H.264 (8-bit 4:2:0, as real clips are) + AAC.
here_clips=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
aac_tone() {  # aac_tone SECONDS : a stereo tone at 48 kHz, AAC
  echo "audiotestsrc num-buffers=$(( $1 * 48000 / 1024 )) samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 ! avenc_aac ! aacparse"
}

clip() {  # clip NAME WIDTH HEIGHT SECONDS [audio-only] : moving colour bars with a tone
  local f=$out/$1
  [ -s "$f" ] && return 0
  if [ "${5:-}" = audio-only ]; then
    gst-launch-1.0 -q $(aac_tone "$4") ! mp4mux ! filesink location="$f.part"
  else
    gst-launch-1.0 -q videotestsrc num-buffers=$(( $4 * 30 )) pattern=smpte horizontal-speed=4 \
      ! video/x-raw,format=I420,width=$2,height=$3,framerate=30/1 ! x264enc speed-preset=faster ! h264parse ! mux. \
      $(aac_tone "$4") ! mux. mp4mux name=mux ! filesink location="$f.part"
  fi
  mv "$f.part" "$f"
}

# numbered_clip NAME WIDTH HEIGHT FPS SECONDS : moving colour bars with a tone, every frame
# showing its number (tests/support/FrameNumber.h) in a tile at the middle of the picture, a
# quarter of its width and an eighth of its height, in rows of whole words of 8 pixels
# (present_bench reads it there).
numbered_clip() {
  local f=$out/$1 w=$2 h=$3 fps=$4 frames=$(( $4 * $5 ))
  [ -s "$f" ] && return 0
  local tw=$(( w / 4 / 8 * 8 )) th=$(( h / 8 / 2 * 2 ))
  python3 "$here_clips/../tests/fixtures/frame-number-pictures.py" $tw $th $frames | gst-launch-1.0 -q \
    compositor name=tile sink_1::xpos=$(( (w - tw) / 2 )) sink_1::ypos=$(( (h - th) / 2 )) \
      ! video/x-raw,format=I420,width=$w,height=$h ! x264enc speed-preset=faster ! h264parse ! mux. \
    videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=4 \
      ! video/x-raw,format=I420,width=$w,height=$h,framerate=$fps/1 ! tile. \
    fdsrc fd=0 blocksize=$(( tw * th )) ! rawvideoparse format=gray8 width=$tw height=$th framerate=$fps/1 \
      ! videoconvert ! tile. \
    $(aac_tone "$5") ! mux. mp4mux name=mux ! filesink location="$f.part"
  mv "$f.part" "$f"
}

sync_clip() {  # sync_clip NAME SECONDS : a white flash and a click on every whole second
  local f=$out/$1
  [ -s "$f" ] && return 0
  python3 "$here_clips/flash-click.py" audio "$2" >"$f.pcm"
  python3 "$here_clips/flash-click.py" video "$2" | gst-launch-1.0 -q \
    fdsrc fd=0 blocksize=$(( 640 * 360 )) ! rawvideoparse format=gray8 width=640 height=360 framerate=30/1 \
      ! videoconvert ! video/x-raw,format=I420 ! x264enc speed-preset=faster ! h264parse ! mux. \
    filesrc location="$f.pcm" ! rawaudioparse format=pcm pcm-format=s16le sample-rate=48000 num-channels=2 \
      ! audioconvert ! avenc_aac ! aacparse ! mux. mp4mux name=mux ! filesink location="$f.part"
  rm -f "$f.pcm"
  mv "$f.part" "$f"
}
