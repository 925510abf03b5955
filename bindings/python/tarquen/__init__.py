"""Tarquen for Python: the library's 24 exports through ctypes, and a small layer over them.

    with tarquen.Player(owner_window) as player:
        player.load(video_window, "clip.mp4")      # plays by itself
        player.wait_for(tarquen.State.PLAYING)
        print(player.time_text(), "/", player.time_text(duration=True))
"""

import ctypes
import enum
import time

from . import _native
from ._native import lib, platform

__all__ = ["State", "PlayMode", "Request", "Player", "pump_messages", "REPORT_SLOTS"]

TICKS_PER_SECOND = 10_000_000
REPORT_SLOTS = 14


class State(enum.IntEnum):
    EMPTY = 0
    STOPPED = 1
    PLAYING = 2
    PAUSED = 3
    OPENING = 4
    READY = 6
    CLOSED = 7
    NO_PLAYER = 8


class PlayMode(enum.IntEnum):
    NONE = 0
    FILE = 1
    CAPTURE_DEVICE = 2


class Request(enum.IntEnum):
    STOP = 1
    PLAY = 2
    PAUSE = 3
    CLOSE = 7


def pump_messages():
    """Dispatches the calling thread's pending messages (the library's timers tick through them)."""
    msg = _native.MSG()
    while platform.PeekMessageW(ctypes.byref(msg), None, 0, 0, 1):
        platform.TranslateMessage(ctypes.byref(msg))
        platform.DispatchMessageW(ctypes.byref(msg))


class Player:
    """The process's one player, from Tarquen_Init to Tarquen_Free."""

    def __init__(self, owner_window=0):
        self.owner_window = owner_window

    def __enter__(self):
        if lib.Tarquen_Init(self.owner_window, 0) == 0:
            raise RuntimeError("Tarquen_Init failed (a player exists already, or the framework did not start)")
        return self

    def __exit__(self, *exc):
        lib.Tarquen_Free()
        return False

    # Loading and transport
    def load(self, video_window, path):
        """Loads a file (or, in capture mode, the first camera); it starts playing by itself."""
        if self.play_mode == PlayMode.CAPTURE_DEVICE:
            return lib.Tarquen_MediaLoad(video_window, None, 0) != 0
        name = _native.utf16z(str(path))
        return lib.Tarquen_MediaLoad(video_window, ctypes.cast(name, ctypes.c_void_p), 0) != 0

    def request(self, request):
        lib.Tarquen_MediaState(int(request))

    def play(self):
        self.request(Request.PLAY)

    def pause(self):
        self.request(Request.PAUSE)

    def stop(self):
        self.request(Request.STOP)

    def close(self):
        self.request(Request.CLOSE)

    @property
    def state(self):
        return State(lib.Tarquen_GetState())

    def wait_for(self, *states, timeout=10.0):
        """Waits (pumping messages) until the state is one of states; returns the state reached."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pump_messages()
            state = self.state
            if state in states:
                return state
            time.sleep(0.01)
        raise TimeoutError(f"state {self.state.name} after {timeout} s, waiting for {states}")

    @property
    def play_mode(self):
        return getattr(self, "_play_mode", PlayMode.FILE)

    @play_mode.setter
    def play_mode(self, mode):
        lib.Tarquen_SetPlayMode(int(mode))
        self._play_mode = PlayMode(int(mode) & 0xFF) if (int(mode) & 0xFF) <= 2 else int(mode) & 0xFF

    # Time
    def seek(self, seconds):
        lib.Tarquen_SetPosition(int(seconds * TICKS_PER_SECOND))

    @property
    def position(self):
        """Seconds played."""
        return lib.Tarquen_GetPos() / TICKS_PER_SECOND

    @property
    def duration(self):
        return lib.Tarquen_GetLength() / TICKS_PER_SECOND

    def time_text(self, duration=False):
        buffer = (ctypes.c_uint8 * 256)()
        lib.Tarquen_GetTime(buffer, 1 if duration else 0)
        return bytes(buffer[1:1 + buffer[0]]).decode("ascii")

    # Rate, volume, video
    @property
    def rate_range(self):
        """(slowest, fastest) while playing, else (0.0, 0.0)."""
        return lib.Tarquen_GetMinPlayRate(), lib.Tarquen_GetMaxPlayRate()

    def set_rate(self, rate):
        lib.Tarquen_SetRate(float(rate))

    def set_volume(self, percent):
        lib.Tarquen_SetVolumeChannels(int(percent))

    @property
    def channels(self):
        return lib.Tarquen_GetSoundChannels()

    def fit_video(self):
        lib.Tarquen_SetVideoWindowResize()

    def set_aspect_mode(self, mode):
        lib.Tarquen_SetVideoAspectRatioMode(int(mode))

    def repaint(self):
        lib.Tarquen_RepaintVideo()

    def size_window(self, window, preset):
        """Presets 100 to 103: half, three quarters, full and double of 640 x 480 (while playing)."""
        lib.Tarquen_SetVideoWindow(window, int(preset))

    # Report, snapshot, devices, dialogs
    def media_info(self):
        """The fourteen report lines (None where the library wrote nothing)."""
        slots = (_native.BSTR * REPORT_SLOTS)()
        try:
            lib.Tarquen_GetMediaInfo(slots)
            return [_native.text_from(s, platform.SysStringLen(s)) if s else None for s in slots]
        finally:
            for s in slots:
                if s:
                    platform.SysFreeString(s)

    def snapshot(self, path):
        """Saves the frame on screen as a BMP file; False when the library failed to write it."""
        name = _native.bstr_from(str(path))
        try:
            return lib.Tarquen_GetCurrentFrame(name) != 0
        finally:
            platform.SysFreeString(name)

    def capture_devices(self, kind):
        """The first device of a kind (0 audio, 1 video) as (kind, audio name, video name), or None."""
        found = []

        def on_device(device_kind, audio, video, _player):
            found.append((device_kind, _native.text_from(audio), _native.text_from(video)))

        callback = _native.CaptureDeviceCallback(on_device)
        lib.Tarquen_GetEnumerateCaptureDevices(int(kind), callback)
        return found[0] if found else None

    @staticmethod
    def set_label_language(code):
        """0 Chinese, 1 English."""
        lib.Tarquen_SetMsgBoxTextLang(int(code))

    @staticmethod
    def about_box():
        return lib.Tarquen_ShowAboutBox()
