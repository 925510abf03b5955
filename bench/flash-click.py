#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Writes the streams of the sync clip to stdout: a white flash and a click on every whole second
from 1 s on, nothing between them.

    flash-click.py video SECONDS   grey8 pictures of 640x360 at 30 fps: white on the flashes' frames
    flash-click.py audio SECONDS   S16LE stereo at 48 kHz: a 20 ms burst of 1 kHz at 0.8 of full
                                   scale at each second, silence between

The audio starts 1024 frames early: avenc_aac's priming, which mp4mux marks nowhere, so that every
decoder puts those frames first; decoded, each click falls on its flash.
"""
import math
import struct
import sys

WIDTH, HEIGHT, FPS, RATE = 640, 360, 30, 48000
PRIMING = 1024


def video(seconds):
    dark, white = bytes([16]) * (WIDTH * HEIGHT), bytes([235]) * (WIDTH * HEIGHT)
    for n in range(seconds * FPS):
        sys.stdout.buffer.write(white if n % FPS == 0 and n > 0 else dark)


def audio(seconds):
    burst = b"".join(struct.pack("<hh", v, v) for v in
                     (int(0.8 * 32767 * math.sin(2 * math.pi * 1000 * i / RATE)) for i in range(RATE // 50)))
    second = burst + bytes(4 * RATE - len(burst))
    sys.stdout.buffer.write(bytes(4 * (RATE - PRIMING)))
    for _ in range(seconds - 1):
        sys.stdout.buffer.write(second)


if __name__ == "__main__":
    {"video": video, "audio": audio}[sys.argv[1]](int(sys.argv[2]))
