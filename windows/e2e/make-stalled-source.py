# SPDX-License-Identifier: LGPL-2.1-or-later
"""Writes FOLDER/stalls.wav: a PCM WAV whose header promises 2 GB of samples (about 3 hours), in a
sparse file of 3 GB that takes no room on disk. Wine's source does not answer on it for minutes,
which makes it the source that does not answer of the Windows suites.
    make-stalled-source.py FOLDER"""
import os
import struct
import sys

path = os.path.join(sys.argv[1], "stalls.wav")
if not os.path.exists(path) or os.path.getsize(path) != 3 << 30:
    data = 2 << 30
    header = b"RIFF" + struct.pack("<I", 36 + data) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, 44100, 44100 * 4, 4, 16)
    header += b"data" + struct.pack("<I", data)
    with open(path + ".part", "wb") as out:
        out.write(header)
        out.truncate(3 << 30)
    os.replace(path + ".part", path)
