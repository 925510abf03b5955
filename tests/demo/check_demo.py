# SPDX-License-Identifier: LGPL-2.1-or-later
"""The demo host's headless run: it makes the sample clip, plays it, prints the caption sequence
up to PLAYING... and the report, and saves a snapshot whose pixels are the sample's colour bars, upright."""

import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path


def main(player):
    with tempfile.TemporaryDirectory() as cache:
        env = dict(os.environ, XDG_CACHE_HOME=cache)
        run = subprocess.run([player, "--auto", "3"], env=env, capture_output=True, text=True, timeout=120)
        out = run.stdout
        assert run.returncode == 0, run.stderr
        captions = [line.split(": ", 1)[1] for line in out.splitlines() if line.startswith("caption: ")]
        expected = ["EMPTY...", "EMPTY...", "CLOSEED...", "READY...", "OPENING...", "PLAYING..."]
        assert captions[:len(expected)] == expected, captions
        for line in ["Format: Raw AAC or ADTS AAC", "w x h: 640 x 480", "Duration: 00:00:10", "Channels: 2"]:
            assert "  " + line in out, (line, out)

        bmp = Path(cache) / "tarquen" / "sample.mp4.bmp"
        data = bmp.read_bytes()
        assert data[:2] == b"BM" and len(data) == 54 + 640 * 480 * 4
        width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
        assert (width, height, planes, bits) == (640, 480, 1, 32)
        # The top band of the sample is seven colour bars; a ball moves over them. Each bar's
        # channels are either lit or dark (blue, green, red, pad in the file, bottom row first).
        bars = [(1, 1, 1), (1, 1, 0), (0, 1, 1), (0, 1, 0), (1, 0, 1), (1, 0, 0), (0, 0, 1)]  # R, G, B
        pixels = data[54:]
        for k, (r, g, b) in enumerate(bars):
            x = int((k + 0.5) * 640 / 7)
            matches = 0
            for y in range(20, 300, 40):  # rows from the top of the picture
                at = ((479 - y) * 640 + x) * 4
                blue, green, red = pixels[at], pixels[at + 1], pixels[at + 2]
                lit = lambda v, on: v > 150 if on else v < 80
                matches += lit(red, r) and lit(green, g) and lit(blue, b)
            assert matches >= 5, (k, matches)
    print("demo: captions, report and snapshot as expected")


if __name__ == "__main__":
    main(sys.argv[1])
