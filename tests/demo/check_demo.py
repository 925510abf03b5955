"""The demo host's headless run: it makes the sample clip, plays it, prints the caption sequence
up to PLAYING... and the report, and saves a snapshot whose pixels are the sample's picture."""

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
        # The sample's background is R 0x20, G 0x30, B 0x60 around a moving ball: most pixels
        # of the stored rows must be that colour (blue, green, red, pad in the file).
        pixels = data[54:]
        near = sum(1 for i in range(0, len(pixels), 4 * 97)
                   if abs(pixels[i] - 0x60) < 24 and abs(pixels[i + 1] - 0x30) < 24 and abs(pixels[i + 2] - 0x20) < 24)
        total = len(range(0, len(pixels), 4 * 97))
        assert near > total * 0.8, (near, total)
    print("demo: captions, report and snapshot as expected")


if __name__ == "__main__":
    main(sys.argv[1])
