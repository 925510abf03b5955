/* Tarquen: a media player for a host program, as a flat C interface of 24 functions.
 *
 * A host calls Tarquen_Init once with its owner window, then the other functions, then
 * Tarquen_Free. The player's state is also written into the owner window's caption
 * ("READY...", "OPENING...", "PLAYING...", "PAUSED...", "STOPPED...", "EMPTY...", "CLOSEED...").
 * "True" results are -1, "false" 0. Wide text is UTF-16. Every function is called on the host's
 * thread; none lets a failure unwind into the host.
 *
 * Usable from C and C++, for both builds of the library:
 * - Tarquen.dll (Windows): stdcall exports, window handles are HWNDs, COM strings come from
 *   oleaut32 (windows.h and oleauto.h declare them).
 * - libtarquen.so (Linux): window handles are X11 window ids. The platform library's COM-string
 *   functions and message pump are declared below for hosts; a file that also includes the
 *   platform's own headers includes them first, and this header then leaves those declarations
 *   to them.
 */
#ifndef TARQUEN_H
#define TARQUEN_H

#include <stdint.h>

#ifdef __cplusplus
#define TARQUEN_EXTERN_C extern "C"
#else
#define TARQUEN_EXTERN_C extern
#endif
#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
/* The exports are named by the library's module-definition file. */
#define TARQUEN_EXPORT TARQUEN_EXTERN_C
/* The calling convention of exports and callbacks: the standard one of 32-bit Windows. */
#define TARQUEN_CALL __stdcall
typedef WCHAR TARQUEN_WCHAR;
/* A COM string: length-prefixed UTF-16, allocated and freed with oleaut32's Sys* functions. */
typedef BSTR TARQUEN_BSTR;
typedef HWND TARQUEN_HWND;
#else
#define TARQUEN_EXPORT TARQUEN_EXTERN_C __attribute__((visibility("default")))
/* The calling convention of exports and callbacks: the platform's one convention. */
#define TARQUEN_CALL

#ifdef __cplusplus
typedef char16_t TARQUEN_WCHAR;
#else
typedef uint16_t TARQUEN_WCHAR;
#endif
/* A COM string: length-prefixed UTF-16, allocated and freed with the Sys* functions below. */
typedef TARQUEN_WCHAR* TARQUEN_BSTR;
/* An X11 window id. */
typedef uintptr_t TARQUEN_HWND;
#endif

/* Player states (Tarquen_GetState). 5 is never used. */
enum {
    TARQUEN_ST_EMPTY = 0,
    TARQUEN_ST_STOPPED = 1,
    TARQUEN_ST_PLAYING = 2,
    TARQUEN_ST_PAUSED = 3,
    TARQUEN_ST_OPENING = 4,
    TARQUEN_ST_READY = 6,
    TARQUEN_ST_CLOSED = 7,
    TARQUEN_ST_NO_PLAYER = 8
};

/* Play modes (Tarquen_SetPlayMode): what Tarquen_MediaLoad opens. */
enum {
    TARQUEN_PM_NONE = 0,
    TARQUEN_PM_FILE = 1,
    TARQUEN_PM_CAPTURE_DEVICE = 2
};

/* Requests of Tarquen_MediaState (only the low 8 bits are read). */
enum {
    TARQUEN_REQ_STOP = 1,
    TARQUEN_REQ_PLAY = 2,
    TARQUEN_REQ_PAUSE = 3,
    TARQUEN_REQ_CLOSE = 7
};

/* Size presets of Tarquen_SetVideoWindow: client areas 320x240, 480x360, 640x480, 1280x960. */
enum {
    TARQUEN_SIZE_HALF = 100,
    TARQUEN_SIZE_THREE_QUARTERS = 101,
    TARQUEN_SIZE_NORMAL = 102,
    TARQUEN_SIZE_DOUBLE = 103
};

/* Capture-device callback: kind (0 audio, 1 video), audio name, video name (each null or
 * NUL-terminated UTF-16 owned by the library), and an opaque player value. */
typedef void(TARQUEN_CALL* TarquenCaptureDeviceCallback)(int32_t kind, const TARQUEN_WCHAR* audioName,
                                                         const TARQUEN_WCHAR* videoName, void* player);

/* Creates the player with its owner window; -1, or 0 when a player exists or creation failed. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_Init(TARQUEN_HWND ownerWindow, int32_t unused);
/* Closes and frees the player; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_Free(void);
/* Loads a file (NUL-terminated UTF-16; in capture mode this word is a device number) that then plays in the video window; -1 (0 only when a capture open failed). */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_MediaLoad(TARQUEN_HWND videoWindow, const TARQUEN_WCHAR* fileName, int32_t unused);
/* Requests 1 stop, 2 play, 3 pause, 7 close and shut down (low 8 bits); -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_MediaState(int32_t request);
/* Fits the video to the client area of the video window; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVideoWindowResize(void);
/* Aspect-ratio mode of the renderer: 0 none, 1 picture, 2 pixel, 4 non-linear stretch; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVideoAspectRatioMode(int32_t mode);
/* Sets every channel to a percentage (limited to 0..100); -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVolumeChannels(int32_t percent);
/* Seeks to a position in 100-ns units (limited to the duration) and plays; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetPosition(uint64_t position);
/* Changes the playback rate (its magnitude); -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetRate(float rate);
/* Asks the renderer to repaint the video; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_RepaintVideo(void);
/* Sets the play mode (low 8 bits, TARQUEN_PM_...); -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetPlayMode(int32_t mode);
/* The player state (TARQUEN_ST_...); TARQUEN_ST_NO_PLAYER without a player. */
TARQUEN_EXPORT uint8_t TARQUEN_CALL Tarquen_GetState(void);
/* The position in 100-ns units; 0 when unknown. */
TARQUEN_EXPORT int64_t TARQUEN_CALL Tarquen_GetPos(void);
/* The duration in 100-ns units; 0 when unknown. */
TARQUEN_EXPORT uint64_t TARQUEN_CALL Tarquen_GetLength(void);
/* Writes "hh:mm:ss" of the position (selector 0) or duration (1) into a 256-byte buffer as a length-prefixed byte string. */
TARQUEN_EXPORT void TARQUEN_CALL Tarquen_GetTime(uint8_t* buffer, int32_t selector);
/* The channel count of the playing audio; 0 when unknown. */
TARQUEN_EXPORT uint32_t TARQUEN_CALL Tarquen_GetSoundChannels(void);
/* Saves the current video frame as a 32-bit BMP file of that name; -1 (0 when writing failed). */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_GetCurrentFrame(TARQUEN_BSTR fileName);
/* Enumerates capture devices of a kind (0 audio, 1 video), reporting the first to the callback; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_GetEnumerateCaptureDevices(int32_t kind, TarquenCaptureDeviceCallback callback);
/* The fastest forward rate while playing, else 0.0. */
TARQUEN_EXPORT float TARQUEN_CALL Tarquen_GetMaxPlayRate(void);
/* The slowest forward rate while playing, else 0.0. */
TARQUEN_EXPORT float TARQUEN_CALL Tarquen_GetMinPlayRate(void);
/* Shows the modal About box; 1 once closed, 0 or -1 when it could not be shown. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_ShowAboutBox(void);
/* Resizes a window to a size preset (TARQUEN_SIZE_...) while playing; -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVideoWindow(TARQUEN_HWND window, int32_t preset);
/* Fills 14 report slots (each a BSTR or null, owned by the host); -1. */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_GetMediaInfo(TARQUEN_BSTR* slots);
/* Report labels: 0 Chinese, 1 English. */
TARQUEN_EXPORT void TARQUEN_CALL Tarquen_SetMsgBoxTextLang(int32_t language);

#if !defined(_WIN32) && !defined(TQ_PLATFORM_API)
/* From the platform library (libtarquen-platform.so), for hosts. */

/* COM strings: the caller owns what it allocates and frees it with SysFreeString. */
TARQUEN_EXTERN_C TARQUEN_BSTR SysAllocString(const TARQUEN_WCHAR* text);
TARQUEN_EXTERN_C TARQUEN_BSTR SysAllocStringLen(const TARQUEN_WCHAR* text, uint32_t length);
TARQUEN_EXTERN_C void SysFreeString(TARQUEN_BSTR text);
TARQUEN_EXTERN_C uint32_t SysStringLen(TARQUEN_BSTR text);

/* The thread's message queue: the library's timer ticks through it. */
typedef struct tagMSG {
    void* hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;
    struct {
        int32_t x;
        int32_t y;
    } pt;
} MSG;
#ifndef PM_REMOVE
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#endif
TARQUEN_EXTERN_C int32_t GetMessageW(MSG* msg, void* hwnd, uint32_t filterMin, uint32_t filterMax);
TARQUEN_EXTERN_C int32_t PeekMessageW(MSG* msg, void* hwnd, uint32_t filterMin, uint32_t filterMax, uint32_t removeMsg);
TARQUEN_EXTERN_C int32_t TranslateMessage(const MSG* msg);
TARQUEN_EXTERN_C intptr_t DispatchMessageW(const MSG* msg);
#endif

#endif
