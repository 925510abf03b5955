/* SPDX-License-Identifier: LGPL-2.1-or-later */
/**
 * @file tarquen.h
 * @brief Tarquen: a media player for a host program, as a flat C interface of 24 functions.
 *
 * A host calls Tarquen_Init() once with its owner window, then the other functions, then
 * Tarquen_Free(). There is one player per process. The player's state is also written into the
 * owner window's caption ("READY...", "OPENING...", "PLAYING...", "PAUSED...", "STOPPED...",
 * "EMPTY...", "CLOSEED..."). A loaded medium plays by itself.
 *
 * Conventions of every export:
 * - "True" results are -1 (all bits set), "false" 0.
 * - Without a player (before Tarquen_Init(), after Tarquen_Free()) an export that works on the
 *   player does nothing and gives the result its "Without a player" paragraph names.
 * - No failure unwinds into the host: an internal failure (exhausted memory, a file that cannot
 *   be written, ...) ends the call with its failure value (false, 0 or 0.0; an empty text for
 *   Tarquen_GetTime()). What the player changed before the failure stays changed.
 * - A media framework call that fails is not such a failure: the exports still give true and
 *   the host sees the outcome in Tarquen_GetState() and the caption.
 * - Wide text is UTF-16 (#TARQUEN_WCHAR); ANSI text is in the process code page (on Linux derived
 *   from the locale's character set: UTF-8 gives 65001).
 * - Times are counts of 100-ns units.
 *
 * Threads: Tarquen_GetState(), Tarquen_GetPos(), Tarquen_GetLength(), Tarquen_GetTime(),
 * Tarquen_GetSoundChannels(), Tarquen_GetMaxPlayRate() and Tarquen_GetMinPlayRate() answer at once
 * on any thread, whatever another call is doing. The other exports may be called on any thread
 * and are serialised with each other; a load lets them in while it resolves its source (up to
 * 10 s for a damaged file or a server that does not answer), and one that lets go of the load's
 * session meanwhile (another load, a close, Tarquen_Free()) overtakes it. The session's events
 * arrive on the media framework's threads and change the state and the caption from there.
 *
 * Usable from C and C++, for both builds of the library:
 * - Tarquen.dll (Windows): stdcall exports, window handles are HWNDs, COM strings come from
 *   oleaut32 (windows.h and oleauto.h declare them). Captions arrive as WM_SETTEXT on the owner
 *   window's thread, which must pump its messages.
 * - libtarquen.so (Linux): window handles are X11 window ids; the library keeps its own X
 *   connection, and a bad or destroyed window makes a call fail, never ends the host. The
 *   platform library's COM-string functions and message pump are declared below for hosts; a
 *   file that also includes the platform's own headers includes them first, and this header then
 *   leaves those declarations to them.
 */
#ifndef TARQUEN_H
#define TARQUEN_H

#include <stdint.h>

/** C linkage for the declarations, also when included from C++. */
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
/** Declares an export of the library: C linkage, visible outside it. */
#define TARQUEN_EXPORT TARQUEN_EXTERN_C __attribute__((visibility("default")))
/** The calling convention of exports and callbacks: the platform's one convention. */
#define TARQUEN_CALL

/** A UTF-16 code unit: char16_t in C++, uint16_t in C (wchar_t is 32-bit on Linux). */
#ifdef __cplusplus
typedef char16_t TARQUEN_WCHAR;
#else
typedef uint16_t TARQUEN_WCHAR;
#endif
/** A COM string: length-prefixed UTF-16, allocated and freed with the Sys* functions below. */
typedef TARQUEN_WCHAR* TARQUEN_BSTR;
/** A window handle: an X11 window id. */
typedef uintptr_t TARQUEN_HWND;
#endif

/** Player states (Tarquen_GetState()). 5 is never used. */
enum {
    TARQUEN_ST_EMPTY = 0,    /**< no medium ("EMPTY..."): a new player, after a reset, after the medium ended */
    TARQUEN_ST_STOPPED = 1,  /**< stopped ("STOPPED...") */
    TARQUEN_ST_PLAYING = 2,  /**< playing ("PLAYING...") */
    TARQUEN_ST_PAUSED = 3,   /**< paused ("PAUSED...") */
    TARQUEN_ST_OPENING = 4,  /**< opening ("OPENING..."); stays so when the medium could not be opened */
    TARQUEN_ST_READY = 6,    /**< a new session, nothing opened in it yet ("READY...") */
    TARQUEN_ST_CLOSED = 7,   /**< the session closed ("CLOSEED...") */
    TARQUEN_ST_NO_PLAYER = 8 /**< no player (before Tarquen_Init(), after Tarquen_Free()) */
};

/** Play modes (Tarquen_SetPlayMode()): what Tarquen_MediaLoad() opens. */
enum {
    TARQUEN_PM_NONE = 0,          /**< a load opens nothing */
    TARQUEN_PM_FILE = 1,          /**< a load opens the named file or URL (the mode of a new player) */
    TARQUEN_PM_CAPTURE_DEVICE = 2 /**< a load opens the first video capture device */
};

/** Requests of Tarquen_MediaState() (only the low 8 bits are read). */
enum {
    TARQUEN_REQ_STOP = 1,  /**< stop */
    TARQUEN_REQ_PLAY = 2,  /**< play or resume */
    TARQUEN_REQ_PAUSE = 3, /**< pause */
    TARQUEN_REQ_CLOSE = 7  /**< close the session and shut the media framework down */
};

/** Size presets of Tarquen_SetVideoWindow(): client areas 320x240, 480x360, 640x480, 1280x960. */
enum {
    TARQUEN_SIZE_HALF = 100,           /**< 320x240 */
    TARQUEN_SIZE_THREE_QUARTERS = 101, /**< 480x360 */
    TARQUEN_SIZE_NORMAL = 102,         /**< 640x480 */
    TARQUEN_SIZE_DOUBLE = 103          /**< 1280x960 */
};

/**
 * Capture-device callback of Tarquen_GetEnumerateCaptureDevices(), called on the thread of that
 * call before it returns.
 * @param kind 0 audio, 1 video (the kind asked for).
 * @param audioName the audio device's name for kind 0, else null.
 * @param videoName the video device's name for kind 1, else null.
 * @param player an opaque value of the library.
 * The names are NUL-terminated UTF-16 owned by the library, valid during the call only.
 */
typedef void(TARQUEN_CALL* TarquenCaptureDeviceCallback)(int32_t kind, const TARQUEN_WCHAR* audioName,
                                                         const TARQUEN_WCHAR* videoName, void* player);

/**
 * @brief Creates the process's one player with its owner window.
 * The new player is empty (#TARQUEN_ST_EMPTY, caption "EMPTY...") in play mode #TARQUEN_PM_FILE.
 * @param ownerWindow the window whose caption shows the player's state, and the owner of the
 *        About box; 0 for none.
 * @param unused ignored.
 * @return -1 when it created the player; 0 when a player exists already (the first one and its
 *         owner window stay) or the media framework did not start.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * This is the call that makes one; after Tarquen_Free() it makes a fresh one.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_Init(TARQUEN_HWND ownerWindow, int32_t unused);
/**
 * @brief Closes and frees the player.
 * A load in progress on another thread is overtaken and ends without changing anything. The
 * library stays loaded until the process ends once a player has been made.
 * @return -1 (0 when the teardown ended in an internal failure; the player is gone either way).
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_Free(void);
/**
 * @brief Opens a medium that then plays by itself in the video window.
 * In play mode #TARQUEN_PM_FILE it resets the player and opens the file: the caption passes
 * "EMPTY...", "CLOSEED...", "READY...", "OPENING..." and, once the session has its topology,
 * "PLAYING...". A file that cannot be opened leaves the player in #TARQUEN_ST_OPENING with no
 * medium. In #TARQUEN_PM_CAPTURE_DEVICE it opens the first video device of the last video
 * enumeration (Tarquen_GetEnumerateCaptureDevices()); in #TARQUEN_PM_NONE and other modes it
 * opens nothing.
 * @param videoWindow the window the video is drawn into (fitted to its client area); without a
 *        display, video still decodes off screen.
 * @param fileName NUL-terminated UTF-16: a plain path (absolute, or relative to the working
 *        directory), a file: URL, or an http:, https: or rtsp: URL (as far as the installed
 *        GStreamer plug-ins read them); every other scheme fails to open. The text stays the
 *        host's. In capture mode this word carries a device number instead (pass 0).
 * @param unused ignored.
 * @return -1 whatever the outcome of the open (see Tarquen_GetState()); 0 only when the load
 *         ended in an internal failure, as a failed capture-device open does (the player is then
 *         empty, "EMPTY...").
 * @par Threads
 * Any thread, serialised with the other exports; while it resolves its source (up to 10 s) the
 * other exports go on, and one that lets go of this load's session overtakes it.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_MediaLoad(TARQUEN_HWND videoWindow, const TARQUEN_WCHAR* fileName,
                                                      int32_t unused);
/**
 * @brief Stops, plays, pauses, or closes and shuts down the session.
 * @param request only the low 8 bits are read (258 acts as 2): #TARQUEN_REQ_STOP (while playing
 *        or paused: "STOPPED..."), #TARQUEN_REQ_PLAY (in every state but empty and closed: starts
 *        or resumes, "PLAYING..."), #TARQUEN_REQ_PAUSE (while playing: "PAUSED..."),
 *        #TARQUEN_REQ_CLOSE (closes the session and shuts the media framework down:
 *        "CLOSEED..."). Every other value does nothing.
 * @return -1 (also when the request does not apply to the state).
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_MediaState(int32_t request);
/**
 * @brief Fits the video to the video window's client area (call it after resizing that window).
 * @return -1; nothing happens without video or before the session has its topology.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVideoWindowResize(void);
/**
 * @brief Sets how the renderer fits the picture into the video window.
 * @param mode a word of flags, 0 to 7: 0 stretches; 1 keeps the picture's aspect (bars); 2 alone
 *        keeps the stored pixel grid's, beside 1 it changes nothing (screen pixels count as
 *        square); 4 widens what 1 or 2 keep to the whole width, still letterboxed, and alone
 *        stretches. Other bits are refused by the renderer, which keeps its mode.
 * @return -1; nothing happens without video, before the session has its topology, or with no
 *         video window.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVideoAspectRatioMode(int32_t mode);
/**
 * @brief Sets the same level on every channel of the playing file's audio.
 * Acts on streams of 1, 2 or 6 channels; other channel counts keep their levels.
 * @param percent 0 (silent) to 100 (full); below 0 counts as 0, above 100 as 100.
 * @return -1; nothing happens before a file has been opened, or after a capture device was.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVolumeChannels(int32_t percent);
/**
 * @brief Seeks and plays.
 * Whatever the state (paused and stopped included), a seek ends in #TARQUEN_ST_PLAYING with
 * "PLAYING..." as long as a session exists.
 * @param position 100-ns units; above the duration (Tarquen_GetLength()) it is limited to it, so
 *        with an unknown duration (0, a capture device) every seek goes to 0.
 * @return -1.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetPosition(uint64_t position);
/**
 * @brief Changes the playback speed; audio keeps its pitch.
 * Playback goes on at the new rate; the first change after a load made while playing is made
 * with the session paused for a moment.
 * @param rate a multiple of normal speed; its magnitude is used (-2 acts as 2). A rate the medium
 *        does not support, even by dropping frames, changes nothing (see Tarquen_GetMaxPlayRate()).
 * @return -1; nothing happens before the session has its topology.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetRate(float rate);
/**
 * @brief Redraws the last frame into the video window (call it on an expose event).
 * @return -1; nothing happens without video or before the session has its topology.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_RepaintVideo(void);
/**
 * @brief Chooses what the next Tarquen_MediaLoad() opens.
 * @param mode the low 8 bits are stored: #TARQUEN_PM_NONE, #TARQUEN_PM_FILE (the mode of a new
 *        player) or #TARQUEN_PM_CAPTURE_DEVICE; any other value is stored too, and a load then
 *        opens nothing.
 * @return -1.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetPlayMode(int32_t mode);
/**
 * @brief The player's state.
 * @return a TARQUEN_ST_... code, read as an unsigned 8-bit value; never 5. The state changes as
 *         soon as the session accepts a request, not when it later confirms it.
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * #TARQUEN_ST_NO_PLAYER (8).
 */
TARQUEN_EXPORT uint8_t TARQUEN_CALL Tarquen_GetState(void);
/**
 * @brief The playback position.
 * @return the clock's time in 100-ns units; 0 before a file has been opened, for a capture
 *         device, or when the clock cannot be read.
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * 0.
 */
TARQUEN_EXPORT int64_t TARQUEN_CALL Tarquen_GetPos(void);
/**
 * @brief The duration of the opened file.
 * @return 100-ns units; 0 when unknown (nothing opened, a file that failed to open, a capture
 *         device).
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * 0.
 */
TARQUEN_EXPORT uint64_t TARQUEN_CALL Tarquen_GetLength(void);
/**
 * @brief Writes the position or the duration as "hh:mm:ss" (at least two digits each).
 * @param buffer at least 256 bytes; receives a length-prefixed byte string: byte 0 the number of
 *        characters (8 for "00:01:05"), then the characters; no terminating NUL, nothing after
 *        them touched. Null: nothing is written.
 * @param selector 0 the position, 1 the duration; any other value leaves the buffer unchanged.
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * Sets byte 0 to 0 (an empty text).
 */
TARQUEN_EXPORT void TARQUEN_CALL Tarquen_GetTime(uint8_t* buffer, int32_t selector);
/**
 * @brief The channel count of the playing file's audio, as read when playback last started.
 * @return 0 before playback has started, without audio, or for a capture device.
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * 0.
 */
TARQUEN_EXPORT uint32_t TARQUEN_CALL Tarquen_GetSoundChannels(void);
/**
 * @brief Saves the frame on screen as a 32-bit BMP file (54 bytes of headers, then the pixels).
 * A file of that name is replaced. Without video, before the first frame, or with an audio-only
 * medium nothing is written and the result is still -1.
 * @param fileName the file's path as a BMP string (made with SysAllocString() or
 *        SysAllocStringLen()); it stays the host's. The path is converted to the process code
 *        page.
 * @return -1; 0 when the file cannot be written (a bad name, a missing folder, no access), the
 *         name is empty, or it holds a NUL within its length (nothing is written then).
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_GetCurrentFrame(TARQUEN_BSTR fileName);
/**
 * @brief Reports the first capture device of a kind, and remembers the first video device for a
 *        capture-mode Tarquen_MediaLoad().
 * @param kind 0 audio (this forgets the video device), 1 video; for another kind no device type
 *        is asked for, and a device found is reported with two null names.
 * @param callback called once, before this returns, when a device is found; may be null (the
 *        enumeration is still made and remembered).
 * @return -1, also when no device is found (no callback then).
 * @par Threads
 * Any thread, serialised with the other exports; the callback runs on the calling thread.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_GetEnumerateCaptureDevices(int32_t kind,
                                                                       TarquenCaptureDeviceCallback callback);
/**
 * @brief The fastest forward rate the medium supports (dropping frames where needed).
 * @return the rate while #TARQUEN_ST_PLAYING, known once the session has its topology; 0.0 in any
 *         other state and before.
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * 0.0.
 */
TARQUEN_EXPORT float TARQUEN_CALL Tarquen_GetMaxPlayRate(void);
/**
 * @brief The slowest forward rate the medium supports (dropping frames where needed).
 * @return the rate while #TARQUEN_ST_PLAYING, known once the session has its topology; 0.0 in any
 *         other state and before.
 * @par Threads
 * Any thread, at once, whatever another call is doing.
 * @par Without a player
 * 0.0.
 */
TARQUEN_EXPORT float TARQUEN_CALL Tarquen_GetMinPlayRate(void);
/**
 * @brief Shows the modal About box, owned by the last Tarquen_Init() owner window (none before).
 * Its own message loop runs on the calling thread, the owner disabled, until the box is closed
 * (OK, Enter, the caption's close button; Escape does not close it); the other exports go on
 * meanwhile on other threads.
 * @return 1 once the box has been closed; 0 when the owner window is invalid, -1 when the box
 *         could not be made.
 * @par Threads
 * Any thread; not serialised while the box is open.
 * @par Without a player
 * Works the same: it does not look at the player.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_ShowAboutBox(void);
/**
 * @brief Sizes a window to a size preset, brings it to the top and fits the video again.
 * The outer size is the preset's client area plus thin borders and a caption.
 * @param window the window to size (any window of the host, usually the owner).
 * @param preset #TARQUEN_SIZE_HALF (320x240), #TARQUEN_SIZE_THREE_QUARTERS (480x360),
 *        #TARQUEN_SIZE_NORMAL (640x480) or #TARQUEN_SIZE_DOUBLE (1280x960); other values do
 *        nothing.
 * @return -1; nothing happens unless the player is #TARQUEN_ST_PLAYING.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Does nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_SetVideoWindow(TARQUEN_HWND window, int32_t preset);
/**
 * @brief Fills the labelled media information report of the opened file.
 * Each slot written gets a new BSTR (label and value, in the labels' language, see
 * Tarquen_SetMsgBoxTextLang()); a BSTR the slot held is freed first. Slots the medium has no
 * line for (the video lines of an audio-only file, ...) are left as they were. The decimal
 * separator is that of the locale of the thread that loaded the library, taken at load.
 * @param slots the first of 14 consecutive slots, each a BSTR or null, owned by the host, which
 *        frees what it gets with SysFreeString(); null: nothing is written.
 * @return -1, whether or not anything was written (nothing in capture mode); 0 when building a
 *         line failed (the slots written until then keep their texts).
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Writes nothing and gives -1.
 */
TARQUEN_EXPORT int32_t TARQUEN_CALL Tarquen_GetMediaInfo(TARQUEN_BSTR* slots);
/**
 * @brief Chooses the language of the report's labels (English after load); the values do not
 *        change with it.
 * @param language 0 Chinese, 1 English; other codes keep the labels of the last call.
 * @par Threads
 * Any thread, serialised with the other exports.
 * @par Without a player
 * Works the same; the language stays across Tarquen_Free() and a new Tarquen_Init().
 */
TARQUEN_EXPORT void TARQUEN_CALL Tarquen_SetMsgBoxTextLang(int32_t language);

#if !defined(_WIN32) && !defined(TQ_PLATFORM_API)
/* From the platform library (libtarquen-platform.so), for hosts. */

/**
 * @name COM strings (libtarquen-platform.so)
 * Length-prefixed UTF-16 strings, as the snapshot name and the report slots use them. The caller
 * owns what it allocates and frees it with SysFreeString(). Any thread.
 * @{
 */
/** A new string holding the NUL-terminated @p text.
 *  @param text UTF-16, NUL-terminated.
 *  @return the string; null for a null @p text or when out of memory. */
TARQUEN_EXTERN_C TARQUEN_BSTR SysAllocString(const TARQUEN_WCHAR* text);
/** A new string of @p length units.
 *  @param text the units to copy, which may hold NULs; null gives zero units.
 *  @param length the number of UTF-16 units.
 *  @return the string; null when out of memory. */
TARQUEN_EXTERN_C TARQUEN_BSTR SysAllocStringLen(const TARQUEN_WCHAR* text, uint32_t length);
/** Frees a string.
 *  @param text a string from SysAllocString() or SysAllocStringLen(), or null. */
TARQUEN_EXTERN_C void SysFreeString(TARQUEN_BSTR text);
/** The length of a string.
 *  @param text a string, or null.
 *  @return its length in UTF-16 units; 0 for null. */
TARQUEN_EXTERN_C uint32_t SysStringLen(TARQUEN_BSTR text);
/** @} */

/**
 * @name Message queue (libtarquen-platform.so)
 * The calling thread's message queue. The library trims its working set every 3 s from a timer
 * of the thread that loaded it; the timer ticks only while that thread dispatches its messages,
 * so hosts that want it run PeekMessageW() and DispatchMessageW() in their loop.
 * @{
 */
/** A message of the thread's queue. */
typedef struct tagMSG {
    void* hwnd;       /**< the window it is for; null for a thread message */
    uint32_t message; /**< the message code (WM_TIMER, ...) */
    uintptr_t wParam; /**< the first parameter (a timer's id) */
    intptr_t lParam;  /**< the second parameter (a timer's procedure) */
    uint32_t time;    /**< when it was posted, in milliseconds of the tick count */
    struct {
        int32_t x; /**< unused here */
        int32_t y; /**< unused here */
    } pt;          /**< the pointer position when posted; unused here */
} MSG;
#ifndef PM_REMOVE
#define PM_NOREMOVE 0x0000u /**< PeekMessageW() leaves the message in the queue */
#define PM_REMOVE 0x0001u   /**< PeekMessageW() takes the message out of the queue */
#endif
/** Waits for the calling thread's next message.
 *  @param msg receives the message.
 *  @param hwnd the window whose messages to take; null for any.
 *  @param filterMin lowest message code to take (0 with @p filterMax 0: any).
 *  @param filterMax highest message code to take.
 *  @return 0 for WM_QUIT, -1 for a null @p msg, else non-zero. */
TARQUEN_EXTERN_C int32_t GetMessageW(MSG* msg, void* hwnd, uint32_t filterMin, uint32_t filterMax);
/** Takes or looks at the calling thread's next message without waiting.
 *  @param msg receives the message.
 *  @param hwnd the window whose messages to take; null for any.
 *  @param filterMin lowest message code to take (0 with @p filterMax 0: any).
 *  @param filterMax highest message code to take.
 *  @param removeMsg #PM_REMOVE or #PM_NOREMOVE.
 *  @return non-zero when there was a message. */
TARQUEN_EXTERN_C int32_t PeekMessageW(MSG* msg, void* hwnd, uint32_t filterMin, uint32_t filterMax, uint32_t removeMsg);
/** Translates key messages: there are none to translate on this platform.
 *  @param msg a message from GetMessageW() or PeekMessageW().
 *  @return non-zero. */
TARQUEN_EXTERN_C int32_t TranslateMessage(const MSG* msg);
/** Delivers a message on the calling thread: a timer message runs its timer procedure, a
 *  window's message goes to the window's procedure.
 *  @param msg a message from GetMessageW() or PeekMessageW().
 *  @return the result of what handled it, else 0. */
TARQUEN_EXTERN_C intptr_t DispatchMessageW(const MSG* msg);
/** @} */
#endif

#endif
