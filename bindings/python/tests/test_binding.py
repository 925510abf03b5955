# SPDX-License-Identifier: LGPL-2.1-or-later
"""The binding against the real library, on Xvfb and PulseAudio with the generated fixtures."""

import importlib.metadata
import inspect
import os
import struct
import time
import typing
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


def public_functions():
    """(name, function) of every public function of tarquen and method or property of Player."""
    for name in tarquen.__all__:
        member = getattr(tarquen, name)
        if inspect.isfunction(member):
            yield name, member
    for name, member in vars(tarquen.Player).items():
        if name.startswith("_") and name not in ("__init__", "__enter__", "__exit__"):
            continue
        if isinstance(member, property):
            yield f"Player.{name}", member.fget
        elif isinstance(member, staticmethod):
            yield f"Player.{name}", member.__func__
        elif inspect.isfunction(member):
            yield f"Player.{name}", member


def test_public_api_is_typed_and_documented():
    """Editors complete the binding, and help(tarquen.Player) reads as documentation: each public
    function has a docstring and annotations, which resolve, for its parameters and result; the
    installed package says it is typed (PEP 561) and names its licence."""
    functions = dict(public_functions())
    assert "Player.load" in functions and "Player.state" in functions and "pump_messages" in functions
    for name, function in functions.items():
        assert inspect.getdoc(function), f"{name} has no docstring"
        hints = typing.get_type_hints(function)
        parameters = [p for p in inspect.signature(function).parameters if p != "self"]
        missing = [p for p in parameters + ["return"] if p not in hints]
        assert not missing, f"{name} lacks annotations for {missing}"
    assert (Path(tarquen.__file__).parent / "py.typed").exists()
    assert importlib.metadata.metadata("tarquen")["License"] == "LGPL-2.1-or-later"
