// Host stand-in for the part of the Win32 API the launcher uses: the
// platform's types with their Windows sizes, the constants, and the calls,
// which the fake_*.cpp files implement over an in-memory model
// (fake_win32.h), one file for each part of the platform.
// Only for the host unit tests; the Windows builds use the real header.
#ifndef HOST_STANDIN_WINDOWS_H
#define HOST_STANDIN_WINDOWS_H

#include <stdint.h>
#include <stddef.h>

#define WINAPI
#define WINAPIV
#define CALLBACK
#define APIENTRY
#define CONST const

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;        // 32 bits, as on Windows, where long is too
// A fixed 32-bit type, because long has 64 bits on many hosts and would change the layout of the
// structures.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
// The _PTR types are as wide as a pointer. WPARAM, LPARAM and LRESULT are built on them, so a
// pointer survives being sent in a message on a 64-bit host.
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef LONG LSTATUS;
typedef int HFILE;

// Literals for it are written u"...", not L"...", as wchar_t has 32 bits on many hosts. The type
// is built into C++; C would need <uchar.h>.
typedef char16_t WCHAR;        // 16 bits, as on Windows (UTF-16 units)
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef UINT *PUINT;
typedef BOOL *LPBOOL;

// Gives each handle a structure of its own to point to, so the compiler rejects an HKEY where an
// HWND is wanted. HWND becomes a pointer to struct HWND__; the member is there just to complete
// the type.
#define DECLARE_STANDIN_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__ *name
DECLARE_STANDIN_HANDLE(HWND);
DECLARE_STANDIN_HANDLE(HINSTANCE);
DECLARE_STANDIN_HANDLE(HKEY);
DECLARE_STANDIN_HANDLE(HICON);
DECLARE_STANDIN_HANDLE(HBRUSH);
DECLARE_STANDIN_HANDLE(HMENU);
// The same type as HINSTANCE, so the two can be exchanged without a cast.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// Any handle converts to this without a cast, but C++ demands one for the way back.
typedef void *HANDLE;
typedef HANDLE HGLOBAL;
typedef HKEY *PHKEY;
// Carries no parameters: what GetProcAddress returns has to be cast to the function's real type
// before the call.
typedef LONG_PTR (WINAPI *FARPROC)(void);

#define TRUE 1
#define FALSE 0
#ifndef NULL
// A fallback: <stddef.h> above normally defines NULL already.
#define NULL 0
#endif
// Counts the closing NUL, so a buffer of this size holds a path of 259 characters.
#define MAX_PATH 260

// The cast to DWORD_PTR lets both macros take pointers and handles as well as numbers. For
// 0x00050001 LOWORD gives 1 and HIWORD gives 5.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// Packs a 16-bit number into a pointer, which must not be read through. The cast to WORD drops
// higher bits, so 65537 would become 1.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// Registry
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_MORE_DATA 234L
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3

// Files
#define OFS_MAXPATHNAME 128
// Only tests whether the file can be opened: the file is closed again before the call returns, so
// the HFILE needs no closing.
#define OF_EXIST 0x00004000
#define HFILE_ERROR ((HFILE)-1)
typedef struct _OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    // Room for 127 characters and the NUL, much less than MAX_PATH; a longer path cannot be
    // returned here.
    CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT;

// Memory
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
// The GMEM values are bits to be combined: GMEM_MOVEABLE | GMEM_ZEROINIT is 0x0042. Moveable
// memory has to go through GlobalLock to get a pointer.
#define GMEM_ZEROINIT 0x0040

// Versions
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
typedef struct _OSVERSIONINFOA {
    // The caller sets this to the size of the structure before GetVersionExA: five DWORDs and 128
    // characters, 148 bytes.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    // A version is four 16-bit numbers in two DWORDs, the major one in the high word of the MS
    // half. Version 5.1 has 0x00050001 here, which HIWORD and LOWORD take apart.
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// Program start and show states
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

// Message boxes
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
// MessageBoxA returns 0 when it fails, which is neither of these two answers.
#define IDOK 1
#define IDCANCEL 2

// Windows, messages, timers
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
// GetMessageA returns 0 for this message, which is what ends a message loop.
#define WM_QUIT 0x0012
#define WM_TIMER 0x0113
#define WM_USER 0x0400
// The top bit of 32: as a DWORD it is positive, but in the LONG style of CREATESTRUCTA it reads as
// a negative number.
#define WS_POPUP 0x80000000L
#define COLOR_BTNFACE 15
#define IDC_ARROW MAKEINTRESOURCEA(32512)

typedef LRESULT (CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returning FALSE stops EnumWindows before the remaining windows.
typedef BOOL (CALLBACK *WNDENUMPROC)(HWND, LPARAM);
typedef void (CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

typedef struct tagPOINT { LONG x; LONG y; } POINT;
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagCREATESTRUCTA {
    // The lpParam of CreateWindowExA arrives here, through the lParam of WM_CREATE, so a window
    // procedure can get at its own data from the start.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of the arguments of CreateWindowExA;
    // initializers by position have to follow this order.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

// KERNEL32
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// The default is signed but the result is not, so a default of -1 comes back as 4294967295.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);
// The result has three meanings: 0 is a failure, less than cchBuffer is the length without the
// NUL, and more is the size needed with the NUL. Just the middle one leaves a path in the buffer.
DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer);
UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
// KERNEL32: processes
#define STARTF_USESHOWWINDOW 0x00000001
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
// Has the suffix u to compare equal to a DWORD; a signed 32-bit -1 is not what the wait calls
// return.
#define WAIT_FAILED 0xFFFFFFFFu
#define ERROR_INVALID_HANDLE 6L
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    // Says which other members count: wShowWindow is ignored unless STARTF_USESHOWWINDOW is set
    // here.
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef struct _PROCESS_INFORMATION {
    // After a successful start both handles belong to the caller, who has to close each of them.
    // Closing them does not end the process.
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
// lpCommandLine is not const, so it takes a writable buffer and not a string literal.
BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                           BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
BOOL WINAPI CloseHandle(HANDLE hObject);
#define SYNCHRONIZE 0x00100000L
// This is -1, not null. CreateMutexA and OpenProcess report failure with null instead, so the test
// has to fit the call.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INFINITE 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_NO_MORE_FILES 18L
// CreateMutexA still returns a valid handle when the name exists; this last error is the sole sign
// of it, and the handle needs closing all the same.
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_INVALID_FLAGS 1004L
HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, size_t dwBytes);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int WINAPI lstrlenA(LPCSTR lpString);
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

// KERNEL32: code pages
#define CP_ACP 0
#define CP_UTF8 65001
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
// A length of -1 means "up to the NUL", which is then converted and counted too. With cchWideChar
// 0 the call just returns the size needed, in characters.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
// For CP_UTF8 the last two arguments have to be null, or the call fails with
// ERROR_INVALID_PARAMETER.
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// KERNEL32: the user's language (GetUserDefaultUILanguage, Windows 2000
// on, only through GetProcAddress)
typedef WORD LANGID;
LANGID WINAPI GetUserDefaultLangID(void);

// SHELL32, only through GetProcAddress: FindExecutableA and ShellExecuteA
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31
// ShellExecuteExA
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void *lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    // Filled in only when fMask has SEE_MASK_NOCLOSEPROCESS. It can be null even after success,
    // when no new process was started; otherwise the caller closes it.
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

// KERNEL32: error mode and the thread's last error
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOOPENFILEERRORBOX 0x8000
#define ERROR_ELEVATION_REQUIRED 740L
// Replaces the whole mode and returns the former one, which the caller needs in order to put it
// back.
UINT WINAPI SetErrorMode(UINT uMode);
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

// ADVAPI32
LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// lpcbData goes both ways: the size of the buffer in bytes on entry, the size of the data on
// return. Text data may lack a closing NUL if it was stored without one.
LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData);
LONG WINAPI RegCloseKey(HKEY hKey);

// USER32
LPSTR WINAPI CharNextA(LPCSTR lpsz);
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
// Not WINAPI: a variable number of arguments needs the C calling convention, where the caller
// clears the stack.
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// USER32, wide forms: what Windows NT has; Windows 95 lacks them in its
// import list, so the launcher reaches them through GetProcAddress.
int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass);
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam);
BOOL WINAPI DestroyWindow(HWND hWnd);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// With a null hWnd the given nIDEvent does not name a new timer; KillTimer then needs the returned
// number.
UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);
void WINAPI PostQuitMessage(int nExitCode);
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// Despite the type BOOL there are three answers: 0 for WM_QUIT, -1 for an error, anything else for
// a message. A loop that tests for nonzero alone would run on after an error.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
#define QS_ALLINPUT 0x04FF
#define PM_REMOVE 0x0001
#define WM_APP 0x8000
#define ERROR_INVALID_WINDOW_HANDLE 1400L
// A waiting message is reported as WAIT_OBJECT_0 + nCount, one past the last handle: with one
// handle, 0 is the handle and 1 a message.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask);
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetForegroundWindow(HWND hWnd);
#define GWL_USERDATA (-21)
// The value has 32 bits, so a pointer does not fit on a 64-bit host; store an index or another
// small number.
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
BOOL WINAPI TranslateMessage(const MSG *lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG *lpMsg);

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

#endif
