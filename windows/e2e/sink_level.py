#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Records a PulseAudio sink's monitor with parec and, after every block of 50 ms, replaces
LEVEL_FILE with "SEQUENCE PEAK" (the block's loudest sample, of full scale 1), so that a Windows
host under Wine can tell what reached the sink.
    sink_level.py SINK LEVEL_FILE"""
import array
import os
import subprocess
import sys

RATE, CHANNELS, BLOCK_MS = 48000, 2, 50


def main():
    sink, level_file = sys.argv[1], sys.argv[2]
    record = subprocess.Popen(
        ["parec", "-d", sink + ".monitor", "--raw", "--format=float32le", f"--rate={RATE}",
         f"--channels={CHANNELS}", "--latency-msec=20"], stdout=subprocess.PIPE)
    block_bytes = RATE * BLOCK_MS // 1000 * CHANNELS * 4
    sequence = 0
    while True:
        data = record.stdout.read(block_bytes)
        if len(data) < block_bytes:
            break
        samples = array.array("f")
        samples.frombytes(data)
        sequence += 1
        part = level_file + ".part"
        with open(part, "w") as out:
            out.write(f"{sequence} {max(max(samples), -min(samples)):.6f}\n")
        os.replace(part, level_file)


if __name__ == "__main__":
    main()
