# SPDX-License-Identifier: LGPL-2.1-or-later
"""Tarquen for Python: the library's 24 exports through ctypes, and a small layer over them.

    with tarquen.Player(owner_window) as player:
        player.load(video_window, "clip.mp4")      # plays by itself
        player.wait_for(tarquen.State.PLAYING)
        print(player.time_text(), "/", player.time_text(duration=True))

Windows are X11 window ids (a Tkinter widget's winfo_id(), a Qt widget's winId()). The library
writes its state into the owner window's caption and ticks its timer through the messages of the
thread that loaded it: a host that waits pumps them (pump_messages, or Player.wait_for).

The raw exports are tarquen.lib.Tarquen_* (and the platform's BSTR and message functions
tarquen.platform.*), with their exact ctypes types.
"""

from __future__ import annotations

import ctypes
import enum
import os
import time
from typing import List, Optional, Tuple, Union

from . import _native
from ._native import lib, platform

__all__ = ["State", "PlayMode", "Request", "Player", "pump_messages", "REPORT_SLOTS", "TICKS_PER_SECOND"]

TICKS_PER_SECOND = 10_000_000
"""The library's time unit: 100 ns."""
REPORT_SLOTS = 14
"""The number of lines of the media information report."""


class State(enum.IntEnum):
    """The player's state (Tarquen_GetState), as its caption also shows it ("PLAYING...")."""

    EMPTY = 0
    STOPPED = 1
    PLAYING = 2
    PAUSED = 3
    OPENING = 4
    READY = 6
    CLOSED = 7
    NO_PLAYER = 8


class PlayMode(enum.IntEnum):
    """What Player.load opens: a file, or the first capture device (camera)."""

    NONE = 0
    FILE = 1
    CAPTURE_DEVICE = 2


class Request(enum.IntEnum):
    """Requests of Player.request (Tarquen_MediaState); CLOSE also shuts the session down."""

    STOP = 1
    PLAY = 2
    PAUSE = 3
    CLOSE = 7


def pump_messages() -> None:
    """Dispatches the calling thread's pending messages (the library's timers tick through them)."""
    msg = _native.MSG()
    while platform.PeekMessageW(ctypes.byref(msg), None, 0, 0, 1):
        platform.TranslateMessage(ctypes.byref(msg))
        platform.DispatchMessageW(ctypes.byref(msg))


FilePath = Union[str, "os.PathLike[str]"]
"""A file name: a str or a path object (pathlib.Path)."""


class Player:
    """The process's one player, from Tarquen_Init to Tarquen_Free: a context manager.

    owner_window is the X11 window id whose caption becomes the player's status line (0: none).
    Entering creates the player (RuntimeError when one exists already or the media framework did
    not start); leaving frees it. Times are in seconds, rates as factors of normal speed.
    """

    def __init__(self, owner_window: int = 0) -> None:
        self.owner_window = owner_window

    def __enter__(self) -> Player:
        """Creates the player (Tarquen_Init) with the owner window."""
        if lib.Tarquen_Init(self.owner_window, 0) == 0:
            raise RuntimeError("Tarquen_Init failed (a player exists already, or the framework did not start)")
        return self

    def __exit__(self, *exc: object) -> bool:
        """Frees the player (Tarquen_Free), also when the block raised."""
        lib.Tarquen_Free()
        return False

    # Loading and transport
    def load(self, video_window: int, path: FilePath) -> bool:
        """Loads a file into the video window (an X11 window id); it starts playing by itself.

        In capture mode (play_mode PlayMode.CAPTURE_DEVICE) it opens the first camera and path is
        not read. False only when the load could not start; a file that fails to open leaves
        the state OPENING.
        """
        if self.play_mode == PlayMode.CAPTURE_DEVICE:
            return lib.Tarquen_MediaLoad(video_window, None, 0) != 0
        name = _native.utf16z(str(path))
        return lib.Tarquen_MediaLoad(video_window, ctypes.cast(name, ctypes.c_void_p), 0) != 0

    def request(self, request: Union[Request, int]) -> None:
        """Sends a transport request (Tarquen_MediaState): stop, play, pause or close."""
        lib.Tarquen_MediaState(int(request))

    def play(self) -> None:
        """Plays (resumes a pause, restarts a stop)."""
        self.request(Request.PLAY)

    def pause(self) -> None:
        """Pauses; the position holds."""
        self.request(Request.PAUSE)

    def stop(self) -> None:
        """Stops."""
        self.request(Request.STOP)

    def close(self) -> None:
        """Closes the medium and shuts its session down (the player stays)."""
        self.request(Request.CLOSE)

    @property
    def state(self) -> State:
        """The state now (Tarquen_GetState); State.NO_PLAYER outside the with block."""
        return State(lib.Tarquen_GetState())

    def wait_for(self, *states: State, timeout: float = 10.0) -> State:
        """Waits, pumping messages, until the state is one of states; returns the state reached.

        TimeoutError after timeout seconds.
        """
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pump_messages()
            state = self.state
            if state in states:
                return state
            time.sleep(0.01)
        raise TimeoutError(f"state {self.state.name} after {timeout} s, waiting for {states}")

    @property
    def play_mode(self) -> Union[PlayMode, int]:
        """What load opens: PlayMode.FILE (the default) or PlayMode.CAPTURE_DEVICE."""
        return getattr(self, "_play_mode", PlayMode.FILE)

    @play_mode.setter
    def play_mode(self, mode: Union[PlayMode, int]) -> None:
        lib.Tarquen_SetPlayMode(int(mode))
        self._play_mode = PlayMode(int(mode) & 0xFF) if (int(mode) & 0xFF) <= 2 else int(mode) & 0xFF

    # Time
    def seek(self, seconds: float) -> None:
        """Seeks to seconds (limited to the duration) and plays from there."""
        lib.Tarquen_SetPosition(int(seconds * TICKS_PER_SECOND))

    @property
    def position(self) -> float:
        """Seconds played."""
        return lib.Tarquen_GetPos() / TICKS_PER_SECOND

    @property
    def duration(self) -> float:
        """The medium's length in seconds; 0.0 when unknown."""
        return lib.Tarquen_GetLength() / TICKS_PER_SECOND

    def time_text(self, duration: bool = False) -> str:
        """The position (or with duration=True the length) as "hh:mm:ss"; "" without a player."""
        buffer = (ctypes.c_uint8 * 256)()
        lib.Tarquen_GetTime(buffer, 1 if duration else 0)
        return bytes(buffer[1:1 + buffer[0]]).decode("ascii")

    # Rate, volume, video
    @property
    def rate_range(self) -> Tuple[float, float]:
        """(slowest, fastest) while playing, else (0.0, 0.0)."""
        return lib.Tarquen_GetMinPlayRate(), lib.Tarquen_GetMaxPlayRate()

    def set_rate(self, rate: float) -> None:
        """Plays at rate times normal speed, within rate_range; the sound keeps its pitch."""
        lib.Tarquen_SetRate(float(rate))

    def set_volume(self, percent: int) -> None:
        """The same level, 0 to 100, on every channel."""
        lib.Tarquen_SetVolumeChannels(int(percent))

    @property
    def channels(self) -> int:
        """The channel count of the playing sound."""
        return lib.Tarquen_GetSoundChannels()

    def fit_video(self) -> None:
        """Fits the video to the video window's size again (after the host resized it)."""
        lib.Tarquen_SetVideoWindowResize()

    def set_aspect_mode(self, mode: int) -> None:
        """Flags 0 to 7: 0 stretches, 1 keeps the picture's aspect, 2 the stored pixel grid's, 4
        widens to the whole width (see tarquen.h)."""
        lib.Tarquen_SetVideoAspectRatioMode(int(mode))

    def repaint(self) -> None:
        """Draws the last frame again."""
        lib.Tarquen_RepaintVideo()

    def size_window(self, window: int, preset: int) -> None:
        """Presets 100 to 103: half, three quarters, full and double of 640 x 480 (while playing)."""
        lib.Tarquen_SetVideoWindow(window, int(preset))

    # Report, snapshot, devices, dialogs
    def media_info(self) -> List[Optional[str]]:
        """The fourteen report lines (None where the library wrote nothing)."""
        slots = (_native.BSTR * REPORT_SLOTS)()
        try:
            lib.Tarquen_GetMediaInfo(slots)
            return [_native.text_from(s, platform.SysStringLen(s)) if s else None for s in slots]
        finally:
            for s in slots:
                if s:
                    platform.SysFreeString(s)

    def snapshot(self, path: FilePath) -> bool:
        """Saves the frame on screen as a BMP file; False when the library failed to write it."""
        name = _native.bstr_from(str(path))
        try:
            return lib.Tarquen_GetCurrentFrame(name) != 0
        finally:
            platform.SysFreeString(name)

    def capture_devices(self, kind: int) -> Optional[Tuple[int, Optional[str], Optional[str]]]:
        """The first device of a kind (0 audio, 1 video) as (kind, audio name, video name), or None."""
        found: List[Tuple[int, Optional[str], Optional[str]]] = []

        def on_device(device_kind: int, audio: _native.BSTR, video: _native.BSTR,
                      _player: Optional[int]) -> None:
            found.append((device_kind, _native.text_from(audio), _native.text_from(video)))

        callback = _native.CaptureDeviceCallback(on_device)
        lib.Tarquen_GetEnumerateCaptureDevices(int(kind), callback)
        return found[0] if found else None

    @staticmethod
    def set_label_language(code: int) -> None:
        """The report's labels: 0 Chinese, 1 English."""
        lib.Tarquen_SetMsgBoxTextLang(int(code))

    @staticmethod
    def about_box() -> int:
        """Shows the modal About box; the dialog's result (1 once closed with OK)."""
        return lib.Tarquen_ShowAboutBox()
