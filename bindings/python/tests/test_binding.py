"""The binding against the real library, on Xvfb and PulseAudio with the generated fixtures."""

import os
import struct
import time
from pathlib import Path

import pytest

import tarquen

FIXTURES = Path(os.environ.get("TQ_FIXTURES", "/tmp/tqfx"))


@pytest.fixture
def player():
    with tarquen.Player(0) as p:
        yield p


def eventually(predicate, timeout=10.0):
    """Pumps messages until predicate() holds; False after the time-out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        tarquen.pump_messages()
        time.sleep(0.02)
    return False


def clip(name):
    path = FIXTURES / name
    if not path.exists():
        pytest.skip(f"fixture {name} missing")
    return path


def test_no_player_results():
    assert tarquen.lib.Tarquen_GetState() == tarquen.State.NO_PLAYER
    assert tarquen.lib.Tarquen_GetLength() == 0
    assert tarquen.Player(0).time_text() == ""


def test_load_play_pause_seek(player):
    player.load(0, clip("h264_aac.mp4"))
    assert player.wait_for(tarquen.State.PLAYING) == tarquen.State.PLAYING
    assert player.duration == pytest.approx(3.0, abs=0.1)
    assert player.time_text(duration=True) == "00:00:03"
    player.pause()
    assert player.state == tarquen.State.PAUSED
    player.seek(1.5)
    assert player.state == tarquen.State.PLAYING
    assert eventually(lambda: player.rate_range[1] > 0)  # known once the topology is ready
    slowest, fastest = player.rate_range
    assert 0 < slowest <= 1.0 <= fastest
    assert eventually(lambda: player.position >= 1.5)


def test_rate_and_volume(player):
    player.load(0, clip("tone440_5s.wav"))
    player.wait_for(tarquen.State.PLAYING)
    assert eventually(lambda: player.channels == 2)  # read when the session has started
    player.set_volume(50)
    assert player.channels == 2
    assert eventually(lambda: player.rate_range[1] > 0)
    player.set_rate(2.0)  # the first change pauses until the next play request
    player.play()
    start_position, start = player.position, time.monotonic()
    assert eventually(lambda: player.position - start_position >= 1.0)
    assert time.monotonic() - start < 1.0  # a second of media took less than a second


def test_media_info_lines(player):
    player.load(0, clip("h264_aac.mp4"))
    player.wait_for(tarquen.State.PLAYING)
    lines = player.media_info()
    assert len(lines) == tarquen.REPORT_SLOTS
    assert lines[1] == "FileName: h264_aac.mp4"
    assert lines[2] == "w x h: 640 x 480"
    assert lines[3] == "Format: Raw AAC or ADTS AAC"
    assert lines[6] == "Duration: 00:00:03"
    assert lines[10] == "Audio Info: "


def test_snapshot_is_a_bmp_of_the_frame(player, tmp_path):
    player.load(0, clip("h264_aac.mp4"))
    player.wait_for(tarquen.State.PLAYING)
    target = tmp_path / "frame.bmp"
    # The first frame reaches the renderer shortly after playing starts.
    assert eventually(lambda: player.snapshot(target) and target.exists())
    data = target.read_bytes()
    assert data[:2] == b"BM"
    assert len(data) == 54 + 640 * 480 * 4
    width, height = struct.unpack_from("<ii", data, 18)
    assert (width, height) == (640, 480)


def test_free_ends_the_player():
    with tarquen.Player(0):
        pass
    assert tarquen.lib.Tarquen_GetState() == tarquen.State.NO_PLAYER
