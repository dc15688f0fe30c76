// Windows and messages: classes, the launcher's windows and other
// programs', timers, the message loop, the window search calls.
#include "fake_internal.h"

namespace fake {

// Plays the Win32 window system in memory, on the lists kept in the world that W() returns. A
// record with a window procedure is a window made by CreateWindowExA; one without stands for
// another program's window. Sent messages go straight to the procedure through SendTo, while
// posted ones wait in the queue until GetMessageA or PeekMessageA takes them and DispatchMessageA
// passes them on. No real time passes: the clock moves when NextTick turns the first timer into a
// WM_TIMER message. GetMessageA does that by itself on an empty queue, but PeekMessageA does it
// after MsgWaitForMultipleObjects has made a tick due.
static uintptr_t g_nNextHandle = 0x1000;

// The counter lives outside the World, so Reset does not rewind it, and a handle kept from an
// earlier world matches no window of a later one. The first handle is 0x1010.
static HWND NewHwnd() { g_nNextHandle += 0x10; return (HWND)g_nNextHandle; }

HWND AddForeignWindow(const std::string &sClass, const std::string &sTitle)
{
    Window w{};
    w.hWnd = NewHwnd();
    w.sClass = sClass;
    w.sTitle = sTitle;
    w.bAlive = true;
    W().windows.push_back(w);
    return w.hWnd;
}

// The record stays in the list, marked dead, so that FindWindowExA can still go on from this
// handle. No WM_DESTROY is sent.
void CloseForeignWindow(HWND hWnd)
{
    for (auto &w : W().windows)
        if (w.hWnd == hWnd)
            w.bAlive = false;
}

// The pointer goes into W().windows. Look the window up again after its procedure has run, as
// DestroyWindow does, since the procedure may have changed the list or the window's state.
static Window *FindWindowRecord(HWND hWnd)
{
    for (auto &w : W().windows)
        if (w.hWnd == hWnd && w.bAlive)
            return &w;
    return nullptr;
}

// Does not look at bAlive, so the first window with a procedure is still found after it has been
// destroyed.
const Window *FindOwnWindow()
{
    for (auto &w : W().windows)
        if (w.pfnProc)
            return &w;
    return nullptr;
}

}  // namespace fake

using namespace fake;

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    // IDC_ARROW is a small number in the form of a pointer, so the pointers are compared and no
    // text is read.
    if (hInstance == NULL && lpCursorName == IDC_ARROW)
        return (HCURSOR)(uintptr_t)0x10011;
    return NULL;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass)
{
    if (W().bRegisterClassFails)
        return 0;
    for (const auto &n : W().classNames)
        if (SameText(n, lpWndClass->lpszClassName))
            return 0;
    // classes and classNames run in parallel: entry i of one belongs to entry i of the other, so
    // both must grow together. CreateWindowExA relies on this.
    W().classes.push_back(*lpWndClass);
    W().classNames.push_back(lpWndClass->lpszClassName);
    return (ATOM)(0xC000 + W().classes.size());
}

static LRESULT SendTo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Window *w = FindWindowRecord(hWnd);
    if (!w || !w->pfnProc)
        return 0;
    return w->pfnProc(hWnd, uMsg, wParam, lParam);
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam)
{
    const WNDCLASSA *pClass = nullptr;
    if (W().bCreateWindowFails)
        return NULL;
    for (size_t i = 0; i < W().classes.size(); i++)
        if (SameText(W().classNames[i], lpClassName))
            pClass = &W().classes[i];
    if (!pClass)
        return NULL;
    Window w{};
    w.hWnd = NewHwnd();
    // The distance from the first class is the index of the name: for the third class it is 2.
    w.sClass = W().classNames[pClass - &W().classes[0]];
    w.sTitle = lpWindowName ? lpWindowName : "";
    w.pfnProc = pClass->lpfnWndProc;
    w.hInstance = hInstance;
    w.dwStyle = dwStyle;
    w.dwExStyle = dwExStyle;
    w.x = X;
    w.y = Y;
    w.cx = nWidth;
    w.cy = nHeight;
    w.hParent = hWndParent;
    w.hMenu = hMenu;
    w.lpParam = lpParam;
    w.bAlive = true;
    // The record must be in the list before WM_CREATE goes out, because SendTo finds the procedure
    // through it and the procedure may already call SetTimer or SetWindowLongA on the window.
    W().windows.push_back(w);
    HWND h = w.hWnd;
    // CREATESTRUCTA holds height before width and Y before X, the reverse of this call's
    // parameters.
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle,
                     lpWindowName, lpClassName, dwExStyle};
    // A procedure refuses the window by answering -1. It then gets WM_DESTROY as well, and any
    // timers it has set go with the window.
    if (SendTo(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return NULL;
    }
    return h;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    Window *w = FindWindowRecord(hWnd);
    if (!w || !w->pfnProc)
        return FALSE;
    // The window is still alive while its procedure handles WM_DESTROY, so calls on its handle
    // keep working there. It is marked dead only afterwards.
    SendTo(hWnd, WM_DESTROY, 0, 0);
    w = FindWindowRecord(hWnd);
    if (w)
        w->bAlive = false;
    auto &t = W().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer &x) { return x.hWnd == hWnd; }), t.end());
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM)
{
    if (Msg == WM_CLOSE)
        DestroyWindow(hWnd);
    return 0;
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (W().bSetTimerFails || !FindWindowRecord(hWnd))
        return 0;
    // A timer is known by window and ID together. Setting it again changes the interval in place,
    // so it keeps its position in the list, which decides the timer NextTick takes.
    for (auto &t : W().timers)
        if (t.hWnd == hWnd && t.uId == nIDEvent) {
            t.uElapse = uElapse;
            return nIDEvent;
        }
    W().timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc});
    return nIDEvent;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    auto &t = W().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer &x) { return x.hWnd == hWnd && x.uId == uIDEvent; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    return TRUE;
}

// WM_QUIT joins the end of the queue, so messages posted earlier are still delivered first.
// GetMessageA answers 0 for it, but PeekMessageA returns TRUE as for any message, so a loop around
// that must check for WM_QUIT itself.
void WINAPI PostQuitMessage(int nExitCode)
{
    MSG m{};
    m.message = WM_QUIT;
    m.wParam = (WPARAM)nExitCode;
    W().queue.push_back(m);
}

// A class given by its atom: only the boxes' (32770, "#32770") is known.
static const char *ClassByAtom(LPCSTR lpClassName)
{
    // Values below 0x10000 are atoms, not addresses, and must not be read as text.
    if ((uintptr_t)lpClassName >= 0x10000)
        return lpClassName;
    if ((uintptr_t)lpClassName != 32770)
        ADD_FAILURE() << "a window class by an atom the stand-in does not know: " << (uintptr_t)lpClassName;
    return "#32770";
}

// The first top-level window of that class and title, as FindWindowExA
// finds it from the start.
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    return FindWindowExA(NULL, NULL, lpClassName, lpWindowName);
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    // The windows as they were when the call began; on the stack while
    // they are few (the watch enumerates at every tick).
    HWND few[32];
    std::vector<HWND> many;
    size_t n = 0;
    for (const auto &w : W().windows)
        if (w.bAlive && !w.hParent) {
            if (n < 32)
                few[n] = w.hWnd;
            else
                many.push_back(w.hWnd);
            n++;
        }
    // The 33rd window (i = 32) is many[0]. A window closed by an earlier callback is still handed
    // on, since only the handles were kept.
    for (size_t i = 0; i < n; i++)
        if (!lpEnumFunc(i < 32 ? few[i] : many[i - 32], lParam))
            return FALSE;
    return TRUE;
}

static int CopyCut(const std::string &s, LPSTR lpOut, int nMax)
{
    // Must come before the cast below, which would turn a negative size into a huge one. With nMax
    // 4, "abcdef" gives "abc", a NUL and the count 3.
    if (nMax <= 0)
        return 0;
    size_t cb = std::min(s.size(), (size_t)nMax - 1);
    memcpy(lpOut, s.data(), cb);
    lpOut[cb] = '\0';
    return (int)cb;
}

// (Not "w ? w->sTitle : """: that would copy the title at every call.)
static const std::string g_sNoText;

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    Window *w = FindWindowRecord(hWnd);
    return CopyCut(w ? w->sTitle : g_sNoText, lpString, nMaxCount);
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window *w = FindWindowRecord(hWnd);
    return CopyCut(w ? w->sClass : g_sNoText, lpClassName, nMaxCount);
}

// The first timer's expiry: the clock moves on by its interval, and its
// WM_TIMER message.
static MSG NextTick()
{
    World &w = W();
    // The first timer in the list is taken, whatever the intervals of the others, so callers must
    // check that there is one. With an interval of 250 the clock goes from 1000 to 1250.
    const Timer t = w.timers.front();
    w.nClockMs += t.uElapse;
    w.nTicksDelivered++;
    MSG m{};
    m.hwnd = t.hWnd;
    m.message = WM_TIMER;
    m.wParam = t.uId;
    m.lParam = (LPARAM)t.pfn;
    m.time = (DWORD)w.nClockMs;
    return m;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND, UINT, UINT)
{
    World &w = W();
    if (w.queue.empty()) {
        // Nothing posted: the next message is the next timer expiry.
        if (w.timers.empty()) {
            w.bStarved = true;
            if (!w.bStarveExpected)
                ADD_FAILURE() << "GetMessageA: the queue is empty and no timer runs, so no message can "
                                 "ever come; the real program would wait here forever";
            // -1 is not zero, so a loop that ends only on 0 would go on; the caller has to test
            // for it.
            return -1;
        }
        // With nMaxTicks 3, three ticks are delivered and the next call on an empty queue stops
        // the run. Without a limit of the test's own, kTickGuard applies and reaching it is a
        // failure.
        if (w.nTicksDelivered >= (w.nMaxTicks ? w.nMaxTicks : kTickGuard)) {
            w.bStopped = true;
            if (!w.nMaxTicks)
                ADD_FAILURE() << "GetMessageA: the watch still runs after " << kTickGuard << " ticks";
            return -1;
        }
        // The clock and the count move before onTick runs, so its first call gets 1. What the hook
        // posts comes ahead of the tick's own message, which is queued last.
        const MSG m = NextTick();
        if (w.onTick)
            w.onTick(w.nTicksDelivered);
        w.queue.push_back(m);
    }
    *lpMsg = w.queue.front();
    w.queue.pop_front();
    return lpMsg->message == WM_QUIT ? 0 : 1;
}

BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg)
{
    return SendTo(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// What a wait reports: the first of the handles that is signalled, else
// input that came since the last look at the queue (a due tick counts).
static DWORD Ready(DWORD nCount, const HANDLE *pHandles, DWORD dwWakeMask)
{
    World &w = W();
    for (DWORD i = 0; i < nCount; i++)
        if (ProcessHandleState(pHandles[i]) == 1)
            return WAIT_OBJECT_0 + i;
    // Messages left at the last peek do not count as new: with nQueueAtPeek 2 and two messages
    // queued the wait goes on, and a third ends it.
    if (dwWakeMask && ((w.bTickDue && !w.timers.empty()) || w.queue.size() > w.nQueueAtPeek))
        return WAIT_OBJECT_0 + nCount;
    return WAIT_TIMEOUT;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask)
{
    World &w = W();
    // MAXIMUM_WAIT_OBJECTS is 64, so 63 handles are the most: the result after the last handle is
    // needed to report input.
    if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || (nCount && !pHandles)) {
        w.dwLastError = ERROR_INVALID_PARAMETER;
        return WAIT_FAILED;
    }
    // Windows 2000 refuses QS_RAWINPUT (0x400), 7 QS_TOUCH and QS_POINTER:
    // only the kinds of input Windows 95 knows.
    if (dwWakeMask & ~(DWORD)0xFF) {
        ADD_FAILURE() << "MsgWaitForMultipleObjects: wake mask " << dwWakeMask << " has kinds of input older "
                         "systems refuse";
        w.dwLastError = ERROR_INVALID_PARAMETER;
        return WAIT_FAILED;
    }
    if (fWaitAll)
        ADD_FAILURE() << "MsgWaitForMultipleObjects: the stand-in waits for any of the handles only";
    // All handles are checked before the wait starts, so that Ready can take any state other than
    // 1 as not signalled yet.
    for (DWORD i = 0; i < nCount; i++) {
        if (ProcessHandleState(pHandles[i]) < 0) {
            ADD_FAILURE() << "MsgWaitForMultipleObjects on a handle that is not an open process handle";
            w.dwLastError = ERROR_INVALID_HANDLE;
            return WAIT_FAILED;
        }
    }
    for (;;) {
        DWORD dwReady = Ready(nCount, pHandles, dwWakeMask);
        if (dwReady != WAIT_TIMEOUT || dwMilliseconds == 0)
            return dwReady;
        if (dwMilliseconds != INFINITE)
            ADD_FAILURE() << "MsgWaitForMultipleObjects: the stand-in waits no time or without end";
        // Nothing yet: time passes to the next tick. Without a timer
        // nothing can ever come (the processes end only in a test's ticks).
        if (w.timers.empty() || !dwWakeMask) {
            // With a wake mask of 0 a tick could not end the wait, so this counts as starved even
            // while a timer runs.
            w.bStarved = true;
            if (!w.bStarveExpected)
                ADD_FAILURE() << "MsgWaitForMultipleObjects: no timer runs, so nothing can ever come; the "
                                 "real program would wait here forever";
            return WAIT_FAILED;
        }
        if (w.nTicksDelivered >= (w.nMaxTicks ? w.nMaxTicks : kTickGuard)) {
            w.bStopped = true;
            if (!w.nMaxTicks)
                ADD_FAILURE() << "MsgWaitForMultipleObjects: the watch still runs after " << kTickGuard << " ticks";
            return WAIT_FAILED;
        }
        // Only marks the tick as due; NextTick counts it once PeekMessageA takes it, hence the + 1
        // for the hook. The loop then looks again: a process the hook ended is reported before the
        // tick, which stays due for the next wait.
        w.bTickDue = true;
        if (w.onTick)
            w.onTick(w.nTicksDelivered + 1);
    }
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    World &w = W();
    if (hWnd || wMsgFilterMin || wMsgFilterMax || wRemoveMsg != PM_REMOVE)
        ADD_FAILURE() << "PeekMessageA: the stand-in takes the whole queue's next message only";
    if (w.queue.empty()) {
        w.nQueueAtPeek = 0;
        if (!w.bTickDue || w.timers.empty()) {
            w.bTickDue = false;   // (a timer killed takes its due message along)
            return FALSE;
        }
        // The timer's message comes after every posted one, as the
        // platform makes it only when the queue is empty.
        w.bTickDue = false;
        *lpMsg = NextTick();
        return TRUE;
    }
    *lpMsg = w.queue.front();
    w.queue.pop_front();
    // The messages left behind now count as seen and will not wake a wait. A caller must therefore
    // peek until FALSE before it waits again: of three messages, taking one leaves two that Ready
    // ignores.
    w.nQueueAtPeek = w.queue.size();
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window *pw = FindWindowRecord(hWnd);
    if (!pw) {
        W().dwLastError = ERROR_INVALID_WINDOW_HANDLE;
        return FALSE;
    }
    MSG m{};
    m.hwnd = hWnd;
    m.message = Msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = (DWORD)W().nClockMs;
    // Posts to another program's window are kept apart, so they never come out of this program's
    // message loop.
    if (pw->pfnProc)
        W().queue.push_back(m);
    else
        W().foreignPosts.push_back(m);
    return TRUE;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    if (!FindWindowRecord(hWnd) || W().bForegroundLocked)
        return FALSE;
    W().foregrounds.push_back(hWnd);
    return TRUE;
}

// Top-level windows only, after hWndChildAfter in the order of their making.
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
    if (hWndParent)
        ADD_FAILURE() << "FindWindowExA: the stand-in looks among top-level windows only";
    if (lpszClass)
        lpszClass = ClassByAtom(lpszClass);
    bool bAfter = hWndChildAfter == NULL;
    for (const auto &w : W().windows) {
        // The place to start is matched before bAlive is looked at, so a search can go on from a
        // window closed meanwhile. A handle that is not in the list gives NULL.
        if (!bAfter) {
            bAfter = w.hWnd == hWndChildAfter;
            continue;
        }
        if (!w.bAlive || w.hParent)
            continue;
        if (lpszClass && !SameText(w.sClass, lpszClass))
            continue;
        if (lpszWindow && !SameText(w.sTitle, lpszWindow))
            continue;
        return w.hWnd;
    }
    return NULL;
}

// Only the value every window has room for: GWL_USERDATA.
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    Window *pw = FindWindowRecord(hWnd);
    if (nIndex != GWL_USERDATA)
        ADD_FAILURE() << "SetWindowLongA: the stand-in keeps GWL_USERDATA only";
    if (!pw) {
        W().dwLastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    // 0 can also be a true former value. dwLastError is not cleared on success, so a caller that
    // must tell the two apart has to clear it first.
    LONG lOld = pw->lUserData;
    pw->lUserData = dwNewLong;
    return lOld;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
{
    Window *pw = FindWindowRecord(hWnd);
    if (nIndex != GWL_USERDATA)
        ADD_FAILURE() << "GetWindowLongA: the stand-in keeps GWL_USERDATA only";
    if (!pw) {
        W().dwLastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    return pw->lUserData;
}
