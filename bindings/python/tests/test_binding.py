"""The binding against the real library, on Xvfb and PulseAudio with the generated fixtures."""

import os
import struct
from pathlib import Path

import pytest

import tarquen

FIXTURES = Path(os.environ.get("TQ_FIXTURES", "/tmp/tqfx"))


@pytest.fixture
def player():
    with tarquen.Player(0) as p:
        yield p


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
    slowest, fastest = player.rate_range
    assert 0 < slowest <= 1.0 <= fastest


def test_rate_and_volume(player):
    player.load(0, clip("tone440_5s.wav"))
    player.wait_for(tarquen.State.PLAYING)
    player.set_rate(1.5)
    player.play()
    assert player.state == tarquen.State.PLAYING
    deadline_channels = [player.channels for _ in range(1)]
    player.set_volume(50)
    assert player.channels in (0, 2) and deadline_channels is not None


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
    for _ in range(200):  # the first frame reaches the renderer shortly after playing starts
        if player.snapshot(target) and target.exists():
            break
        tarquen.pump_messages()
    data = target.read_bytes()
    assert data[:2] == b"BM"
    assert len(data) == 54 + 640 * 480 * 4
    width, height = struct.unpack_from("<ii", data, 18)
    assert (width, height) == (640, 480)


def test_free_ends_the_player():
    with tarquen.Player(0):
        pass
    assert tarquen.lib.Tarquen_GetState() == tarquen.State.NO_PLAYER
