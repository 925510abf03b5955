# SPDX-License-Identifier: LGPL-2.1-or-later
"""The 24 exports of libtarquen.so and the platform's COM-string functions, with their exact types."""

from __future__ import annotations

import ctypes
import os
import sysconfig
from pathlib import Path
from typing import Any, Dict, List, Optional, Tuple

HWND = ctypes.c_size_t  # an X11 window id
BOOL32 = ctypes.c_int32  # -1 true, 0 false
BSTR = ctypes.POINTER(ctypes.c_uint16)  # UTF-16, length-prefixed, owned by whoever allocated it

# kind, audio name, video name, player
CaptureDeviceCallback = ctypes.CFUNCTYPE(
    None, ctypes.c_int32, ctypes.POINTER(ctypes.c_uint16), ctypes.POINTER(ctypes.c_uint16), ctypes.c_void_p)


class MSG(ctypes.Structure):
    _fields_ = [("hwnd", ctypes.c_void_p), ("message", ctypes.c_uint32), ("wParam", ctypes.c_size_t),
                ("lParam", ctypes.c_ssize_t), ("time", ctypes.c_uint32), ("pt_x", ctypes.c_int32),
                ("pt_y", ctypes.c_int32)]


_EXPORTS: Dict[str, Tuple[Any, List[Any]]] = {
    # name: (result, argument types)
    "Tarquen_Init": (BOOL32, [HWND, ctypes.c_int32]),
    "Tarquen_Free": (BOOL32, []),
    "Tarquen_MediaLoad": (BOOL32, [HWND, ctypes.c_void_p, ctypes.c_int32]),
    "Tarquen_MediaState": (BOOL32, [ctypes.c_int32]),
    "Tarquen_SetVideoWindowResize": (BOOL32, []),
    "Tarquen_SetVideoAspectRatioMode": (BOOL32, [ctypes.c_int32]),
    "Tarquen_SetVolumeChannels": (BOOL32, [ctypes.c_int32]),
    "Tarquen_SetPosition": (BOOL32, [ctypes.c_uint64]),
    "Tarquen_SetRate": (BOOL32, [ctypes.c_float]),
    "Tarquen_RepaintVideo": (BOOL32, []),
    "Tarquen_SetPlayMode": (BOOL32, [ctypes.c_int32]),
    "Tarquen_GetState": (ctypes.c_uint8, []),
    "Tarquen_GetPos": (ctypes.c_int64, []),
    "Tarquen_GetLength": (ctypes.c_uint64, []),
    "Tarquen_GetTime": (None, [ctypes.POINTER(ctypes.c_uint8), ctypes.c_int32]),
    "Tarquen_GetSoundChannels": (ctypes.c_uint32, []),
    "Tarquen_GetCurrentFrame": (BOOL32, [BSTR]),
    "Tarquen_GetEnumerateCaptureDevices": (BOOL32, [ctypes.c_int32, CaptureDeviceCallback]),
    "Tarquen_GetMaxPlayRate": (ctypes.c_float, []),
    "Tarquen_GetMinPlayRate": (ctypes.c_float, []),
    "Tarquen_ShowAboutBox": (ctypes.c_int32, []),
    "Tarquen_SetVideoWindow": (BOOL32, [HWND, ctypes.c_int32]),
    "Tarquen_GetMediaInfo": (BOOL32, [ctypes.POINTER(BSTR)]),
    "Tarquen_SetMsgBoxTextLang": (None, [ctypes.c_int32]),
}

_PLATFORM: Dict[str, Tuple[Any, List[Any]]] = {
    "SysAllocStringLen": (BSTR, [ctypes.POINTER(ctypes.c_uint16), ctypes.c_uint32]),
    "SysFreeString": (None, [BSTR]),
    "SysStringLen": (ctypes.c_uint32, [BSTR]),
    "PeekMessageW": (ctypes.c_int32, [ctypes.POINTER(MSG), ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                      ctypes.c_uint32]),
    "TranslateMessage": (ctypes.c_int32, [ctypes.POINTER(MSG)]),
    "DispatchMessageW": (ctypes.c_ssize_t, [ctypes.POINTER(MSG)]),
}


def _installed_prefix(package_dir: Path) -> Optional[Path]:
    """The prefix a package folder was installed under (PREFIX/lib/pythonX/site-packages/tarquen),
    or None when it is not installed (a source tree)."""
    site = package_dir.parent
    if site.name not in ("site-packages", "dist-packages"):
        return None
    return site.parents[2]


def _library_path() -> str:
    """TARQUEN_LIBRARY; else, installed, the library in the same prefix (Debian's packages, a
    cmake --install beside a pip install); in a source tree, a build tree above it; else the
    dynamic loader's search."""
    explicit = os.environ.get("TARQUEN_LIBRARY")
    if explicit:
        return explicit
    package_dir = Path(__file__).resolve().parent
    prefix = _installed_prefix(package_dir)
    if prefix is not None:
        multiarch = sysconfig.get_config_var("MULTIARCH")  # lib/x86_64-linux-gnu on Debian
        libdirs = ([prefix / "lib" / multiarch] if multiarch else []) + [prefix / "lib"]
        candidates = [libdir / "libtarquen.so.0" for libdir in libdirs]
    else:
        candidates = [parent / "build" / "libtarquen.so" for parent in package_dir.parents]
    for candidate in candidates:
        if candidate.exists():
            return str(candidate)
    return "libtarquen.so.0"


def _bind(library: ctypes.CDLL, table: Dict[str, Tuple[Any, List[Any]]]) -> None:
    for name, (restype, argtypes) in table.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes


try:
    lib: ctypes.CDLL = ctypes.CDLL(_library_path())
    """libtarquen.so, its exports Tarquen_* bound with their exact types."""
except OSError as error:
    raise OSError(f"{error}: set TARQUEN_LIBRARY to the path of libtarquen.so") from error
_bind(lib, _EXPORTS)
# The platform library is already loaded as a dependency of libtarquen.so; this finds that copy.
platform: ctypes.CDLL = ctypes.CDLL("libtarquen-platform.so.0")
"""libtarquen-platform.so: SysAllocStringLen, SysFreeString, SysStringLen and the message pump."""
_bind(platform, _PLATFORM)


def utf16z(text: str) -> ctypes.Array[ctypes.c_char]:
    """A NUL-terminated UTF-16 buffer holding text (ctypes.c_wchar is 32-bit here)."""
    units = text.encode("utf-16-le")
    return ctypes.create_string_buffer(units + b"\0\0", len(units) + 2)


def bstr_from(text: str) -> BSTR:
    """A new BSTR; the caller frees it with platform.SysFreeString."""
    units = text.encode("utf-16-le")
    buffer = (ctypes.c_uint16 * (len(units) // 2)).from_buffer_copy(units) if units else (ctypes.c_uint16 * 1)()
    return platform.SysAllocStringLen(buffer, len(units) // 2)


def text_from(pointer: Optional[BSTR], length: Optional[int] = None) -> Optional[str]:
    """The text at a UTF-16 pointer: a BSTR (length from its prefix) or a NUL-terminated text."""
    if not pointer:
        return None
    if length is None:
        length = 0
        while pointer[length] != 0:
            length += 1
    return ctypes.string_at(ctypes.cast(pointer, ctypes.c_void_p), length * 2).decode("utf-16-le", "replace")
