/* Records the top-level windows that an installer's processes show.
 *
 *   winrec.exe --out FILE --stop FILE --exe NAME [--parent NAME] [--poll MS]
 *              [--press HOLD_MS [--presses N]] [--doc NAME --shots DIR]
 *              [--watch CLASS]
 *
 * The installer is every process whose file is named NAME (the disc's
 * installer, matched without regard to case) and, with --parent, that a
 * process whose file is named so started (the launcher, which may bear the
 * installer's name: SETUP.EXE starting Setup.exe), and every process that
 * one of them starts from where an installer's parts run (the disc, a
 * temporary folder, the Windows folder: not a program it installed and
 * started), and so on down.  Every MS milliseconds (default 100) the
 * recorder lists the top-level windows, as EnumWindows sees them (the same
 * windows FindWindow searches), and the processes (at every fifth look, and
 * at once when one has ended or a window of an unlisted one is there), and
 * writes what it sees to FILE, one line per event (winrec.h lists them).
 *
 * With --press the recorder is also the installer's user who accepts every
 * default (winrec_press.c); with --doc and --shots, at the stop, it has the
 * window that shows the document shot (winrec_docshot.c).  With --parent,
 * it then ends every program of the launcher's still running but the
 * installer's own: a real viewer stays open until its user closes it.
 *
 * Exit code: 0 stopped by the stop file; 2 bad use or FILE cannot be made.
 */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "escape.h"
#include "winrec.h"

Proc g_procs[MAX_PROCS];
int g_nprocs;
static Win g_wins[MAX_WINS];
static int g_nwins;
FILE *g_out;
static DWORD g_start;
static const WCHAR *g_exe, *g_parent;
static const WCHAR *g_doc, *g_shots;
static int g_pressing;        /* --press given: the recorder presses pages */
static const WCHAR *g_watch;  /* --watch: the class of the launcher's watch window */
static HWND g_watch_hwnd;     /* that window, while it is there */
static int g_watch_seen;

DWORD now_ms(void) { return GetTickCount() - g_start; }

/* The list of processes is Wine's costliest answer (its server reads every
 * thread's times), so it is taken every PROC_EVERY looks, and at once when a
 * listed process has ended or a window of an unlisted one is there: a new
 * process of the installer's is seen within that, its windows and its end
 * at the next look. */
#define PROC_EVERY 5
static int g_unlisted; /* a window of a process not in the list was seen */
/* Until the launcher is seen the list is taken at every look: a launcher
 * that starts a program and ends at once (a new enough reader, the disc's
 * viewer) may live for a few looks only, and a program is known for the
 * launcher's by its parent. */
static int g_launcher_seen;
/* When the recorder started, as a process's creation time: a program on the
 * disc made after it, whose parent had already ended at the first look, is
 * the launcher's (a launcher that starts a program without waiting for it
 * and ends may be gone before any look). */
static ULONGLONG g_start_time;


Proc *find_proc(DWORD pid)
{
    int i;
    for (i = 0; i < g_nprocs; i++)
        if (g_procs[i].pid == pid && g_procs[i].alive)
            return &g_procs[i];
    return NULL;
}

static const WCHAR *base_name(const WCHAR *path)
{
    const WCHAR *b = wcsrchr(path, L'\\');
    return b ? b + 1 : path;
}

/* When the process was created; 0 when it cannot be asked. */
static ULONGLONG created_at(DWORD pid)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    FILETIME c, e, k, u;
    ULONGLONG t = 0;
    if (h) {
        if (GetProcessTimes(h, &c, &e, &k, &u))
            t = ((ULONGLONG)c.dwHighDateTime << 32) | c.dwLowDateTime;
        CloseHandle(h);
    }
    return t;
}

static void line_cmd(Proc *p);

static void ended(Proc *p)
{
    p->alive = 0;
    if (p->pending)
        line_cmd(p);
    if (p->wait) {
        CloseHandle(p->wait);
        p->wait = NULL;
    }
    if (p->family == 1)
        fprintf(g_out, "exit\t%lu\t%lu\n", (unsigned long)now_ms(), (unsigned long)p->pid);
    else if (p->launched == 1 && g_parent && !_wcsicmp(p->exe, g_parent))
        fprintf(g_out, "lexit\t%lu\t%lu\n", (unsigned long)now_ms(), (unsigned long)p->pid);
}

typedef LONG (NTAPI *PFN_NTQUERYINFORMATIONPROCESS)(HANDLE, ULONG, PVOID, ULONG, PULONG);

static int read_at(HANDLE h, ULONGLONG at, void *buf, SIZE_T n)
{
    SIZE_T got = 0;
    return at && ReadProcessMemory(h, (LPCVOID)(ULONG_PTR)at, buf, n, &got) && got == n;
}

/* A process's whole command line, as its process parameters hold it.
 * Wine answers no ProcessCommandLineInformation query, so it is read from
 * the process's environment block: the 32-bit one of a 32-bit process
 * (ProcessWow64Information gives where it lies), else the native one. */
static int command_line(HANDLE h, WCHAR *out, DWORD cap)
{
    static PFN_NTQUERYINFORMATIONPROCESS query;
    ULONG_PTR peb32 = 0, basic[6];
    ULONG len;
    USHORT bytes = 0;
    ULONGLONG text = 0;

    out[0] = 0;
    if (!query)
        query = (PFN_NTQUERYINFORMATIONPROCESS)(void (*)(void))GetProcAddress(GetModuleHandleW(L"ntdll.dll"),
                                                                           "NtQueryInformationProcess");
    if (!query || !h)
        return 0;
    if (query(h, 26 /* ProcessWow64Information */, &peb32, sizeof peb32, &len) >= 0 && peb32) {
        ULONG params = 0;
        struct { USHORT length, maximum; ULONG buffer; } us;
        if (!read_at(h, peb32 + 0x10, &params, sizeof params) || !read_at(h, (ULONGLONG)params + 0x40, &us, sizeof us))
            return 0;
        bytes = us.length, text = us.buffer;
    } else if (query(h, 0 /* ProcessBasicInformation */, basic, sizeof basic, &len) >= 0) {
        ULONGLONG params = 0;
        struct { USHORT length, maximum; ULONG pad; ULONGLONG buffer; } us;
        if (!read_at(h, (ULONGLONG)basic[1] + 0x20, &params, sizeof params) || !read_at(h, params + 0x70, &us, sizeof us))
            return 0;
        bytes = us.length, text = us.buffer;
    } else {
        return 0;
    }
    if (bytes / 2 >= cap)
        bytes = (USHORT)((cap - 1) * 2);
    if (!read_at(h, text, out, bytes))
        return 0;
    out[bytes / 2] = 0;
    return 1;
}

int names_doc(const WCHAR *cmd)
{
    static WCHAR low[32768], doc[MAX_PATH];
    if (!g_doc)
        return 0;
    lstrcpynW(low, cmd, 32768);
    lstrcpynW(doc, g_doc, MAX_PATH);
    CharLowerW(low);
    CharLowerW(doc);
    return wcsstr(low, doc) != NULL;
}

/* The "cmd" line of a program of the launcher's. */
static void line_cmd(Proc *p)
{
    static WCHAR cmd[32768];
    WCHAR image[MAX_PATH * 2];
    DWORD n = MAX_PATH * 2;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, p->pid);

    image[0] = 0;
    if (!h || !QueryFullProcessImageNameW(h, 0, image, &n))
        lstrcpynW(image, p->exe, MAX_PATH);
    if (!command_line(h, cmd, 32768))
        cmd[0] = 0;
    if (h)
        CloseHandle(h);
    /* Caught while it is being made: its parameters are not there yet, or
     * not yet written (a first character no command line begins with, seen
     * as U+FFFF). It is read again at the next list, and given as it is
     * when it ends. */
    p->pending = (cmd[0] < 0x20 || cmd[0] >= 0xFFFE) && p->alive;
    if (p->pending)
        return;
    p->ondoc = names_doc(cmd);
    fprintf(g_out, "cmd\t%lu\t%lu\t%lu\t", (unsigned long)now_ms(), (unsigned long)p->pid, (unsigned long)p->parent);
    put_escaped(g_out, image);
    fputc('\t', g_out);
    put_escaped(g_out, cmd);
    fputc('\n', g_out);
}

/* The process's file, in lower case; 0 when it cannot be read. */
static int process_image(DWORD pid, WCHAR *image, DWORD cap)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    int ok;

    if (!h)
        return 0;
    ok = QueryFullProcessImageNameW(h, 0, image, &cap);
    CloseHandle(h);
    if (ok)
        CharLowerW(image);
    return ok;
}

/* Whether the process's file lies on the disc (drive D:). */
static int on_disc(DWORD pid)
{
    WCHAR image[MAX_PATH * 2];
    return process_image(pid, image, MAX_PATH * 2) && !wcsncmp(image, L"d:\\", 3);
}

/* Whether a program the installer started runs from where an installer's
 * own parts run: the disc, a temporary folder (Inno Setup's Setup.tmp,
 * what an installer unpacks), or the Windows folder (msiexec, rundll32).
 * One that runs from anywhere else is a program the installer put in
 * place and started (a reader opened at its last page): it may stay open
 * long after the installer has ended, and is not the installer. */
static int installer_place(DWORD pid)
{
    static WCHAR windows[MAX_PATH], temp[MAX_PATH];
    WCHAR image[MAX_PATH * 2];

    if (!process_image(pid, image, MAX_PATH * 2))
        return 1;
    if (!windows[0]) {
        GetWindowsDirectoryW(windows, MAX_PATH);
        GetTempPathW(MAX_PATH, temp);
        CharLowerW(windows);
        CharLowerW(temp);
    }
    return !wcsncmp(image, L"d:\\", 3) || wcsstr(image, L"\\temp\\") || (temp[0] && wcsstr(image, temp)) ||
           (windows[0] && !wcsncmp(image, windows, wcslen(windows)));
}

/* Lists the processes: new ones of the installer's get a "proc" line, ended
 * ones an "exit" line.  Process ids are reused at once, so a process is
 * known by its id, parent, file and creation time together. */
void scan_processes(void)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W pe;
    int i, changed;
    static PROCESSENTRY32W list[MAX_PROCS];
    int n = 0;

    if (snap == INVALID_HANDLE_VALUE)
        return;
    pe.dwSize = sizeof pe;
    if (Process32FirstW(snap, &pe)) {
        do {
            if (n < MAX_PROCS)
                list[n++] = pe;
            pe.dwSize = sizeof pe;
        } while (Process32NextW(snap, &pe));
    }
    CloseHandle(snap);

    for (i = 0; i < g_nprocs; i++)
        g_procs[i].seen = 0;
    for (i = 0; i < n; i++) {
        Proc *p = find_proc(list[i].th32ProcessID);
        ULONGLONG created = created_at(list[i].th32ProcessID);
        int renamed = 0;
        if (p && (p->parent != list[i].th32ParentProcessID ||
                  _wcsicmp(p->exe, base_name(list[i].szExeFile)) ||
                  (created && p->created && created != p->created))) {
            /* The same process under another name (Wine may list the
             * launcher under its own name, then as the start.exe that
             * starts it): a program of the launcher's stays one, or what
             * it starts would be taken for no program of the launcher's. */
            renamed = p->launched == 1 && p->parent == list[i].th32ParentProcessID && created &&
                      created == p->created;
            ended(p);
            p = NULL;
        }
        if (!p) {
            /* An ended process's place is taken first. */
            int k;
            for (k = 0; k < g_nprocs && g_procs[k].alive; k++)
                ;
            if (k == MAX_PROCS)
                continue;
            if (k == g_nprocs)
                g_nprocs++;
            p = &g_procs[k];
            p->pid = list[i].th32ProcessID;
            p->parent = list[i].th32ParentProcessID;
            p->family = -1; /* decided below, once every parent is known */
            p->launched = g_parent ? -1 : 0;
            p->ondoc = p->pending = 0;
            p->renamed = renamed;
            p->alive = 1;
            p->created = created;
            p->wait = OpenProcess(SYNCHRONIZE, FALSE, p->pid);
            lstrcpynW(p->exe, base_name(list[i].szExeFile), MAX_PATH);
        }
        if (p)
            p->seen = 1;
    }
    /* A process belongs to the installer when it is the installer's file or
     * its parent belongs; a parent may be listed after its child. Wine lists
     * a process it is still making without a name, and its file cannot be
     * read yet: such a one is decided at a later look, under its name. */
    do {
        changed = 0;
        for (i = 0; i < n; i++) {
            Proc *p = find_proc(list[i].th32ProcessID), *parent;
            if (!p || p->family != -1 || !p->exe[0])
                continue;
            parent = p->parent ? find_proc(p->parent) : NULL;
            if (parent == p)
                parent = NULL;
            if (!_wcsicmp(p->exe, g_exe) &&
                (!g_parent || (parent && !_wcsicmp(parent->exe, g_parent)))) {
                p->family = 1;
            } else {
                if (parent && parent->family == -1)
                    continue;
                p->family = parent && parent->family == 1 && installer_place(p->pid);
            }
            changed = 1;
            if (p->family == 1) {
                fprintf(g_out, "proc\t%lu\t%lu\t%lu\t", (unsigned long)now_ms(),
                        (unsigned long)p->pid, (unsigned long)p->parent);
                put_escaped(g_out, list[i].szExeFile);
                fputc('\n', g_out);
            }
        }
    } while (changed);
    /* The launcher's programs: the process named as the launcher, and what
     * it started, and so on down. */
    do {
        changed = 0;
        for (i = 0; i < n; i++) {
            Proc *p = find_proc(list[i].th32ProcessID), *parent;
            if (!p || p->launched != -1)
                continue;
            parent = p->parent ? find_proc(p->parent) : NULL;
            if (parent == p)
                parent = NULL;
            if (!_wcsicmp(p->exe, g_parent)) {
                p->launched = 1;
                g_launcher_seen = 1;
            } else if (p->renamed) {
                p->launched = 1;
            } else if (!parent && !g_launcher_seen && p->created > g_start_time && on_disc(p->pid)) {
                p->launched = 1;
            } else {
                if (parent && parent->launched == -1)
                    continue;
                p->launched = parent && parent->launched == 1;
            }
            changed = 1;
            if (p->launched == 1)
                line_cmd(p);
        }
    } while (changed);
    for (i = 0; i < g_nprocs; i++) {
        if (g_procs[i].launched == -1)
            g_procs[i].launched = 0;
        if (g_procs[i].alive && g_procs[i].seen && g_procs[i].pending)
            line_cmd(&g_procs[i]);
        if (g_procs[i].family == -1 && (g_procs[i].exe[0] || !g_procs[i].alive))
            g_procs[i].family = 0;
        if (g_procs[i].alive && !g_procs[i].seen)
            ended(&g_procs[i]);
    }
    fflush(g_out);
}

static void line_gone(Win *w)
{
    fprintf(g_out, "gone\t%lu\t%p\n", (unsigned long)now_ms(), (void *)w->hwnd);
    w->present = 0;
}

static BOOL CALLBACK visit(HWND hwnd, LPARAM lp)
{
    DWORD pid = 0;
    Proc *p;
    WCHAR cls[TEXT_CAP], title[TEXT_CAP];
    int visible, i;
    Win *w = NULL;
    (void)lp;

    GetWindowThreadProcessId(hwnd, &pid);
    p = find_proc(pid);
    if (!p)
        g_unlisted = 1;
    if (p && g_watch && p->launched == 1 && p->family != 1 && !_wcsicmp(p->exe, g_parent)) {
        cls[0] = 0;
        GetClassNameW(hwnd, cls, TEXT_CAP);
        if (!_wcsicmp(cls, g_watch)) {
            g_watch_seen = 2;
            if (g_watch_hwnd != hwnd) {
                g_watch_hwnd = hwnd;
                fprintf(g_out, "watch\t%lu\t%p\n", (unsigned long)now_ms(), (void *)hwnd);
            }
        }
    }
    if (!p || p->family != 1)
        return TRUE;
    cls[0] = title[0] = 0;
    GetClassNameW(hwnd, cls, TEXT_CAP);
    GetWindowTextW(hwnd, title, TEXT_CAP);
    visible = IsWindowVisible(hwnd) ? 1 : 0;
    for (i = 0; i < g_nwins; i++)
        if (g_wins[i].present && g_wins[i].hwnd == hwnd)
            w = &g_wins[i];
    if (w && (wcscmp(w->cls, cls) || wcscmp(w->title, title))) {
        line_gone(w);
        w = NULL;
    }
    if (w) {
        w->present = 2; /* seen on this pass */
        if (visible && !w->visible) {
            w->visible = 1;
            w->since = now_ms();
            fprintf(g_out, "visible\t%lu\t%p\n", (unsigned long)now_ms(), (void *)hwnd);
        }
        return TRUE;
    }
    for (i = 0; i < g_nwins && g_wins[i].present; i++)
        ;
    if (i == MAX_WINS)
        return TRUE;
    if (i == g_nwins)
        g_nwins++;
    w = &g_wins[i];
    w->hwnd = hwnd;
    w->pid = pid;
    w->since = now_ms();
    w->visible = visible;
    w->present = 2;
    lstrcpynW(w->cls, cls, TEXT_CAP);
    lstrcpynW(w->title, title, TEXT_CAP);
    fprintf(g_out, "show\t%lu\t%p\t%lu\t%d\t", (unsigned long)now_ms(), (void *)hwnd, (unsigned long)pid, visible);
    put_escaped(g_out, cls);
    fputc('\t', g_out);
    put_escaped(g_out, title);
    fputc('\n', g_out);
    return TRUE;
}

/* Whether a listed process has ended since the last list (or cannot be
 * told), one wait for up to MAXIMUM_WAIT_OBJECTS of them at a time. */
static int any_ended(void)
{
    HANDLE h[MAXIMUM_WAIT_OBJECTS];
    int i = 0, n;
    while (i < g_nprocs) {
        for (n = 0; i < g_nprocs && n < MAXIMUM_WAIT_OBJECTS; i++) {
            if (!g_procs[i].alive)
                continue;
            if (!g_procs[i].wait)
                return 1;
            h[n++] = g_procs[i].wait;
        }
        if (n && WaitForMultipleObjects((DWORD)n, h, FALSE, 0) != WAIT_TIMEOUT)
            return 1;
    }
    return 0;
}

static void scan_windows(void)
{
    int i;
    g_watch_seen = 0;
    EnumWindows(visit, 0);
    if (g_watch_hwnd && !g_watch_seen) {
        fprintf(g_out, "unwatch\t%lu\t%p\n", (unsigned long)now_ms(), (void *)g_watch_hwnd);
        g_watch_hwnd = NULL;
    }
    for (i = 0; i < g_nwins; i++) {
        if (g_wins[i].present == 1)
            line_gone(&g_wins[i]);
        else if (g_wins[i].present == 2)
            g_wins[i].present = 1;
    }
    if (g_pressing)
        for (i = 0; i < g_nwins; i++)
            if (g_wins[i].present)
                press(&g_wins[i]);
    fflush(g_out);
}

/* The road is over: a real viewer stays open until its user closes it, and
 * so may a program the installer started. */
static void end_programs(void)
{
    int i;
    for (i = 0; i < g_nprocs; i++) {
        if (g_procs[i].alive && g_procs[i].launched == 1 && g_procs[i].family != 1) {
            HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, g_procs[i].pid);
            if (h) {
                TerminateProcess(h, 0);
                CloseHandle(h);
            }
        }
    }
}

int wmain(int argc, WCHAR **argv)
{
    const WCHAR *out = NULL, *stop = NULL;
    DWORD poll = 100;
    int i;

    for (i = 1; i + 1 < argc; i += 2) {
        if (!wcscmp(argv[i], L"--out")) out = argv[i + 1];
        else if (!wcscmp(argv[i], L"--stop")) stop = argv[i + 1];
        else if (!wcscmp(argv[i], L"--exe")) g_exe = argv[i + 1];
        else if (!wcscmp(argv[i], L"--parent")) g_parent = base_name(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--poll")) poll = (DWORD)_wtoi(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--press")) g_hold = (DWORD)_wtoi(argv[i + 1]), g_pressing = 1;
        else if (!wcscmp(argv[i], L"--watch")) g_watch = argv[i + 1];
        else if (!wcscmp(argv[i], L"--presses")) g_presses = _wtoi(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--doc")) g_doc = argv[i + 1];
        else if (!wcscmp(argv[i], L"--shots")) g_shots = argv[i + 1];
        else break;
    }
    if (i != argc || !out || !stop || !g_exe || !g_exe[0] || poll == 0 || (g_doc && !g_shots)) {
        fprintf(stderr, "usage: winrec --out FILE --stop FILE --exe NAME [--parent NAME] [--poll MS]"
                        " [--press HOLD_MS [--presses N]] [--doc NAME --shots DIR] [--watch CLASS]\n");
        return 2;
    }
    g_exe = base_name(g_exe);
    g_out = _wfopen(out, L"wb");
    if (!g_out) {
        fprintf(stderr, "winrec: cannot write %ls\n", out);
        return 2;
    }
    g_start = GetTickCount();
    {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        g_start_time = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    }
    for (i = 0;; i++) {
        if (i % PROC_EVERY == 0 || (g_parent && !g_launcher_seen) || any_ended())
            scan_processes();
        g_unlisted = 0;
        scan_windows();
        if (g_unlisted) {
            scan_processes();
            scan_windows();
        }
        if (i == 0) {
            fprintf(g_out, "ready\t%lu\n", (unsigned long)now_ms());
            fflush(g_out);
        }
        if (GetFileAttributesW(stop) != INVALID_FILE_ATTRIBUTES)
            break;
        /* Until the launcher is seen, looks come ten times as often: one
         * that starts a viewer with CreateProcess and ends at once lives
         * a few tens of milliseconds, and its programs are known by it. */
        Sleep(g_parent && !g_launcher_seen ? (poll + 9) / 10 : poll);
    }
    if (g_doc && g_parent)
        document_shot(g_shots);
    if (g_parent)
        end_programs();
    fprintf(g_out, "stop\t%lu\n", (unsigned long)now_ms());
    fclose(g_out);
    return 0;
}
