/* What the window recorder's parts share: winrec.c records the installer's
 * processes and windows (and holds the program's main), winrec_press.c
 * presses its pages, winrec_docshot.c has the document's window shot at
 * the stop.  All three write the one file FILE of --out, one line per
 * event, fields separated by tabs, times in milliseconds since the
 * recorder started:
 *
 *   proc    TIME PID PARENT EXE       a process of the installer's is first seen
 *   exit    TIME PID                  it has ended
 *   show    TIME HWND PID VISIBLE CLASS TITLE
 *                                     a window of one of them is first seen, or
 *                                     has changed its class or title (the old
 *                                     one then gets a "gone" line first)
 *   visible TIME HWND                 a window first seen hidden is now visible
 *   gone    TIME HWND                 the window is gone
 *   press   TIME HWND ID TEXT         (--press) the window's default button,
 *                                     of control id ID and text TEXT, was
 *                                     pressed
 *   tick    TIME HWND ID TEXT         (--press) the box or option that
 *                                     accepts a licence, of control id ID
 *                                     and text TEXT, was ticked
 *   watch   TIME HWND                 (--watch) the launcher's window of
 *                                     class CLASS (its hidden watch
 *                                     window, whose timer makes its looks)
 *                                     is first seen
 *   unwatch TIME HWND                 that window is gone
 *   lexit   TIME PID                  (--parent) the launcher has ended
 *   cmd     TIME PID PARENT IMAGE CMDLINE
 *                                     (--parent) a program of the launcher's
 *                                     (the process named so, and every
 *                                     process started from it, and so on
 *                                     down) is first seen: its file and its
 *                                     whole command line, read from its
 *                                     process parameters (empty when it
 *                                     ended before they could be read)
 *   docshot TIME HWND PID TITLE       (--doc) at the stop, the window that
 *                                     shows the document, shot
 *   ready   TIME                      the first look is done: a program
 *                                     started from now on is seen (Wine's
 *                                     first list of processes takes long,
 *                                     and a launcher that starts a program
 *                                     and ends at once lives a moment only)
 *   stop    TIME                      the file FILE of --stop exists: the
 *                                     recorder ends after this line
 *
 * Texts are UTF-8, with tab, line break, carriage return and backslash
 * written as \t \n \r \\ (escape.h).  Each line is flushed as it is
 * written, so a recorder that is killed leaves every line up to then.
 */
#ifndef WINREC_H
#define WINREC_H

#include <windows.h>
#include <stdio.h>

#define MAX_PROCS 1024
#define MAX_WINS  1024
#define TEXT_CAP  512

typedef struct {
    DWORD pid, parent;
    int family, alive, seen;
    int launched; /* a program of the launcher's: 1, 0, or -1 undecided */
    int renamed;  /* the launcher's program, listed again under a new name */
    int ondoc;    /* its command line names the document */
    int pending;  /* its "cmd" line waits: it was caught being made, without a name or command line yet */
    ULONGLONG created;
    HANDLE wait; /* signalled when the process ends; NULL when it cannot be opened */
    WCHAR exe[MAX_PATH];
} Proc;

typedef struct {
    HWND hwnd;
    DWORD pid;
    DWORD since; /* shown, or last pressed: the hold is counted from then */
    int visible, present;
    WCHAR cls[TEXT_CAP], title[TEXT_CAP];
} Win;

/* winrec.c: the record */
extern Proc g_procs[MAX_PROCS];
extern int g_nprocs;
extern FILE *g_out;
DWORD now_ms(void);
Proc *find_proc(DWORD pid);
/* Lists the processes again (the "proc", "exit", "lexit" and "cmd" lines). */
void scan_processes(void);
/* Whether the text names the document of --doc. */
int names_doc(const WCHAR *text);

/* winrec_press.c: the user who accepts every default */
extern DWORD g_hold;  /* --press: how long a page stays up first */
extern int g_presses; /* --presses: what is left of them */
/* Presses the window's page, or ticks its licence, when it is time. */
void press(Win *w);

/* winrec_docshot.c: the document's window, at the stop */
/* Has the window that shows the document shot into SHOTS. */
void document_shot(const WCHAR *shots);

#endif
