// SPDX-License-Identifier: LGPL-2.1-or-later
// Tarquen platform: the base types, result codes, kernel, COM and user-interface calls that the
// system is written against. Declarations are our own; names and shapes follow the platform the
// system was designed for, so the same system sources compile against either.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define STDMETHODCALLTYPE
#define TQ_PLATFORM_API extern "C" __attribute__((visibility("default")))

typedef int32_t HRESULT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t UINT;
typedef int32_t INT;
typedef uint8_t UINT8;
typedef uint16_t UINT16;
typedef uint32_t UINT32;
typedef int32_t INT32;
typedef uint64_t UINT64;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t QWORD;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char CHAR;
typedef char16_t WCHAR;  // UTF-16; wchar_t is 32-bit here
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR OLECHAR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef uint16_t VARTYPE;
typedef DWORD COLORREF;
typedef void (*FARPROC)();

// GLib defines them too, as (!FALSE) and (0), when its headers come first.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define INFINITE 0xFFFFFFFFu
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// A window handle carries an X11 window id; a module handle the base address of a loaded object.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

// ---------------------------------------------------------------------------------------------
// GUIDs
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const GUID& REFIID;
typedef const GUID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

#define TQ_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

TQ_DEFINE_GUID(GUID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
TQ_DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// ---------------------------------------------------------------------------------------------
// Result codes
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define TQ_HR(v) static_cast<HRESULT>(static_cast<uint32_t>(v))
#define S_OK TQ_HR(0x00000000)
#define S_FALSE TQ_HR(0x00000001)
#define E_NOTIMPL TQ_HR(0x80004001)
#define E_NOINTERFACE TQ_HR(0x80004002)
#define E_POINTER TQ_HR(0x80004003)
#define E_ABORT TQ_HR(0x80004004)
#define E_FAIL TQ_HR(0x80004005)
#define E_PENDING TQ_HR(0x8000000A)
#define E_UNEXPECTED TQ_HR(0x8000FFFF)
#define E_ACCESSDENIED TQ_HR(0x80070005)
#define E_HANDLE TQ_HR(0x80070006)
#define E_OUTOFMEMORY TQ_HR(0x8007000E)
#define E_INVALIDARG TQ_HR(0x80070057)
#define RPC_E_CHANGED_MODE TQ_HR(0x80010106)
#define CO_E_NOTINITIALIZED TQ_HR(0x800401F0)

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814u
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_FILE_EXISTS 80u
#define ERROR_TIMEOUT 1460u

inline constexpr HRESULT HRESULT_FROM_WIN32(uint32_t x) {
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFFu) | 0x80070000u);
}

// ---------------------------------------------------------------------------------------------
// COM basics
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_DISABLE_OLE1DDE 0x4u
#define COINIT_SPEED_OVER_MEMORY 0x8u

// COM apartments of the calling thread. CoInitializeEx: S_OK first time, S_FALSE when the thread
// already has the same kind, RPC_E_CHANGED_MODE for the other kind. Any thread.
TQ_PLATFORM_API HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coinit);
TQ_PLATFORM_API void WINAPI CoUninitialize();
TQ_PLATFORM_API HRESULT WINAPI OleInitialize(LPVOID reserved);
TQ_PLATFORM_API void WINAPI OleUninitialize();
TQ_PLATFORM_API BOOL WINAPI IsEqualGUID(REFGUID a, REFGUID b);
// Task memory: what the platform hands over and the receiver frees. Any thread.
TQ_PLATFORM_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
TQ_PLATFORM_API LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
TQ_PLATFORM_API void WINAPI CoTaskMemFree(LPVOID pv);

// COM strings: length-prefixed UTF-16, NUL-terminated, allocated by the platform. Hosts use these
// to fill and free the report slots. Any thread; the caller owns what it allocates.
typedef OLECHAR* BSTR;
TQ_PLATFORM_API BSTR WINAPI SysAllocString(const OLECHAR* psz);
TQ_PLATFORM_API BSTR WINAPI SysAllocStringLen(const OLECHAR* str, UINT cch);
TQ_PLATFORM_API INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
TQ_PLATFORM_API INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch);
TQ_PLATFORM_API void WINAPI SysFreeString(BSTR bstr);
TQ_PLATFORM_API UINT WINAPI SysStringLen(BSTR bstr);
TQ_PLATFORM_API UINT WINAPI SysStringByteLen(BSTR bstr);

// Variants: what IMFMediaSession::Start takes and what attribute items hold.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_LPWSTR = 31,
    VT_BLOB = 65,
    VT_CLSID = 72,
    VT_VECTOR = 0x1000,
};
// 64-bit integers as the platform lays them out: a union of the whole and its two halves. The
// conversions let the platform's own code treat them as plain integers.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
    operator LONGLONG() const { return QuadPart; }
    LARGE_INTEGER& operator=(LONGLONG value) {
        QuadPart = value;
        return *this;
    }
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
    operator ULONGLONG() const { return QuadPart; }
    ULARGE_INTEGER& operator=(ULONGLONG value) {
        QuadPart = value;
        return *this;
    }
};
struct CAUB {
    ULONG cElems;
    BYTE* pElems;
};
struct PROPVARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        ULONG ulVal;
        LARGE_INTEGER hVal;
        ULARGE_INTEGER uhVal;
        float fltVal;
        double dblVal;
        BSTR bstrVal;
        LPWSTR pwszVal;
        IUnknown* punkVal;
        GUID* puuid;
        CAUB caub;
    };
};
typedef const PROPVARIANT& REFPROPVARIANT;
TQ_PLATFORM_API void WINAPI PropVariantInit(PROPVARIANT* pv);
TQ_PLATFORM_API HRESULT WINAPI PropVariantClear(PROPVARIANT* pv);
TQ_PLATFORM_API HRESULT WINAPI PropVariantCopy(PROPVARIANT* dst, const PROPVARIANT* src);

// ---------------------------------------------------------------------------------------------
// Kernel
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

TQ_PLATFORM_API DWORD WINAPI GetLastError();
TQ_PLATFORM_API void WINAPI SetLastError(DWORD code);
// Events: unnamed only; a name is refused. Any thread.
TQ_PLATFORM_API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
TQ_PLATFORM_API BOOL WINAPI SetEvent(HANDLE event);
TQ_PLATFORM_API BOOL WINAPI ResetEvent(HANDLE event);
TQ_PLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
TQ_PLATFORM_API BOOL WINAPI CloseHandle(HANDLE handle);
TQ_PLATFORM_API void WINAPI Sleep(DWORD milliseconds);
TQ_PLATFORM_API DWORD WINAPI GetCurrentThreadId();
TQ_PLATFORM_API DWORD WINAPI GetTickCount();

inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// Code pages. GetACP derives the process code page from the locale's character set (never
// changing the host's locale). The conversions follow the usual two-call protocol.
#define CP_ACP 0u
#define CP_UTF7 65000u
#define CP_UTF8 65001u
TQ_PLATFORM_API UINT WINAPI GetACP();
TQ_PLATFORM_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLen, LPSTR multi,
                                               int multiLen, LPCSTR defaultChar, BOOL* usedDefaultChar);
TQ_PLATFORM_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multi, int multiLen, LPWSTR wide,
                                               int wideLen);

// Modules: "ole32.dll" (and the other system module names) name the platform library itself.
TQ_PLATFORM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR name);
TQ_PLATFORM_API HMODULE WINAPI GetModuleHandleA(LPCSTR name);
TQ_PLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// The reasons a library's entry point is called for.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
#define VER_PLATFORM_WIN32_NT 2u
TQ_PLATFORM_API BOOL WINAPI GetVersionExW(OSVERSIONINFOW* info);

TQ_PLATFORM_API HANDLE WINAPI GetCurrentProcess();
// (SIZE_T)-1 for both sizes returns the heap's free memory to the operating system.
TQ_PLATFORM_API BOOL WINAPI SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum);

// Files
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
#define MAX_PATH 260
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
// '?' and '*' in the last component of the name match the entries of its folder.
TQ_PLATFORM_API HANDLE WINAPI FindFirstFileA(LPCSTR name, WIN32_FIND_DATAA* data);
TQ_PLATFORM_API BOOL WINAPI FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
TQ_PLATFORM_API BOOL WINAPI FindClose(HANDLE find);

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
TQ_PLATFORM_API HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES sa,
                                          DWORD disposition, DWORD flags, HANDLE templateFile);
TQ_PLATFORM_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, DWORD* written, void* overlapped);

// ---------------------------------------------------------------------------------------------
// User interface
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

#define WM_NULL 0x0000u
#define WM_DESTROY 0x0002u
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_KEYDOWN 0x0100u
#define WM_SYSKEYDOWN 0x0104u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_TIMER 0x0113u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_USER 0x0400u

#define IDOK 1
#define IDCANCEL 2

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// The thread's message queue. Hosts that want the library's timers dispatch messages with these.
TQ_PLATFORM_API BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
TQ_PLATFORM_API BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
TQ_PLATFORM_API BOOL WINAPI TranslateMessage(const MSG* msg);
TQ_PLATFORM_API LRESULT WINAPI DispatchMessageW(const MSG* msg);
TQ_PLATFORM_API BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
TQ_PLATFORM_API void WINAPI PostQuitMessage(int exitCode);
// Timers. Without a window the timer's WM_TIMER goes to the queue of the thread that set it.
TQ_PLATFORM_API UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc);
TQ_PLATFORM_API BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR idEvent);

// Resources of a module (read from the module's compiled resource data).
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_VERSION MAKEINTRESOURCEW(16)
TQ_PLATFORM_API HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
TQ_PLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC res);
TQ_PLATFORM_API LPVOID WINAPI LockResource(HGLOBAL data);
TQ_PLATFORM_API DWORD WINAPI SizeofResource(HMODULE module, HRSRC res);
TQ_PLATFORM_API int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
TQ_PLATFORM_API int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

// Windows (X11 windows of the host).
TQ_PLATFORM_API BOOL WINAPI IsWindow(HWND hwnd);
TQ_PLATFORM_API BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text);
TQ_PLATFORM_API BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
TQ_PLATFORM_API int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount);
TQ_PLATFORM_API BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect);
#define HWND_TOP (static_cast<HWND>(nullptr))
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_NOOWNERZORDER 0x0200u
TQ_PLATFORM_API BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CYCAPTION 4
TQ_PLATFORM_API int WINAPI GetSystemMetrics(int index);

// Modal dialog boxes from a dialog template resource.
TQ_PLATFORM_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                                               LPARAM initParam);
TQ_PLATFORM_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))

// ---------------------------------------------------------------------------------------------
// Bitmaps
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
#define BI_RGB 0u
