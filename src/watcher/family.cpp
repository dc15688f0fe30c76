// The family is followed through the system's process list (Toolhelp32:
// Windows 95, 98, Me, 2000 and later; NT 4.0 lacks it, and there the
// family is only the started process). A member's id cannot go to another
// process while the launcher holds its handle, which it keeps until it has
// taken that member's children; a child it opened is kept only if a second
// list, read once its handle is held, still names it with that parent.
// Where the list fails, or a child cannot be opened (an elevated one may
// refuse), the family is not known whole, and the watch keeps to the
// installer's windows as it always did.
#include "family.h"
#include "../launcher/settings.h"
#include "../launcher/libraries.h"
#include <tlhelp32.h>

typedef HANDLE (WINAPI *PFN_SNAPSHOT)(DWORD, DWORD);
typedef BOOL (WINAPI *PFN_PROCESS32)(HANDLE, LPPROCESSENTRY32);
typedef void (*PFN_ANY)(void);

// A child opened and not yet named again; one that runs, its handle held;
// one that ended (its children still to take); one let go of (its handle
// closed, but for the started installer's, which the launcher never
// closes).
enum { MEMBER_NEW, MEMBER_RUNS, MEMBER_ENDED, MEMBER_GONE };

typedef struct tagMEMBER {
    DWORD dwId;
    DWORD dwParent;
    HANDLE hProcess;
    int nState;
} MEMBER;

static MEMBER s_rgMembers[FAMILY_CAP];
static int s_nMembers;
static int s_bNotWhole;
// CreateToolhelp32Snapshot, Process32First, Process32Next.
static FARPROC s_rgpfnList[3];
static PROCESSENTRY32 s_pe;

static const char c_szListCalls[] = "CreateToolhelp32Snapshot\0Process32First\0Process32Next\0";

void InitFamily(void)
{
    LPCSTR p = c_szListCalls;
    int i;

    // Without the started process's id (the shell's start gives only its
    // handle) or the list, its children cannot be told.
    s_bNotWhole = !LauncherSettings.dwInstallerId;
    for (i = 0; i < 3; i++, p += lstrlenA(p) + 1) {
        if ((s_rgpfnList[i] = GetKernelProc(p)) == NULL)
            s_bNotWhole = 1;
    }
    s_rgMembers[0].dwId = LauncherSettings.dwInstallerId;
    s_rgMembers[0].hProcess = LauncherSettings.hInstallerProcess;
    s_rgMembers[0].nState = LauncherSettings.hInstallerProcess ? MEMBER_RUNS : MEMBER_GONE;
    s_nMembers = 1;
}

// The member of that id (and that parent, unless dwParent is 0) whose
// handle is held: an id let go of may be another process's by now.
static MEMBER *FindMember(DWORD dwId, DWORD dwParent)
{
    MEMBER *m;

    for (m = s_rgMembers; m < s_rgMembers + s_nMembers; m++) {
        if (m->dwId == dwId && m->nState != MEMBER_GONE && (!dwParent || m->dwParent == dwParent))
            return m;
    }
    return NULL;
}

// One pass over the list. Without bConfirm: opens each child of a held
// member that is not yet one. With it: keeps the children opened before
// that the list still names with their parent. Nonzero when a child was
// opened: only then is there anything to confirm.
static BOOL ReadList(BOOL bConfirm)
{
    HANDLE hList = ((PFN_SNAPSHOT)(PFN_ANY)s_rgpfnList[0])(TH32CS_SNAPPROCESS, 0);
    BOOL bMore;
    BOOL bOpened = FALSE;
    MEMBER *m;
    DWORD dwId;
    DWORD dwParent;

    if (hList == INVALID_HANDLE_VALUE) {
        s_bNotWhole = 1;
        return FALSE;
    }
    s_pe.dwSize = sizeof(s_pe);
    for (bMore = ((PFN_PROCESS32)(PFN_ANY)s_rgpfnList[1])(hList, &s_pe); bMore;
         bMore = ((PFN_PROCESS32)(PFN_ANY)s_rgpfnList[2])(hList, &s_pe)) {
        dwId = s_pe.th32ProcessID;
        dwParent = s_pe.th32ParentProcessID;
        m = FindMember(dwId, dwParent);
        if (bConfirm) {
            if (m && m->nState == MEMBER_NEW)
                m->nState = MEMBER_RUNS;
        } else if (!m && FindMember(dwParent, 0)) {
            m = &s_rgMembers[s_nMembers];
            if (s_nMembers == FAMILY_CAP || (m->hProcess = OpenProcess(SYNCHRONIZE, FALSE, dwId)) == NULL) {
                s_bNotWhole = 1;
                continue;
            }
            m->dwId = dwId;
            m->dwParent = dwParent;
            m->nState = MEMBER_NEW;
            s_nMembers++;
            bOpened = TRUE;
        }
    }
    CloseHandle(hList);
    return bOpened;
}

int UpdateFamily(BOOL *pbFamilyOver)
{
    MEMBER *m;
    int bRuns = 0;

    *pbFamilyOver = FALSE;
    if (!s_rgMembers[0].hProcess)
        return PROCESS_UNKNOWN;
    // Which have ended, before the list is read: a child that one started
    // before its end is in it.
    for (m = s_rgMembers; m < s_rgMembers + s_nMembers; m++) {
        if (m->nState == MEMBER_RUNS && MsgWaitForMultipleObjects(1, &m->hProcess, FALSE, 0, 0) != WAIT_TIMEOUT)
            m->nState = MEMBER_ENDED;
    }
    if (!s_bNotWhole && ReadList(FALSE))
        ReadList(TRUE);
    // The ended have had their children taken; a child opened that the
    // second list did not name is not of the family.
    for (m = s_rgMembers; m < s_rgMembers + s_nMembers; m++) {
        if (m->nState == MEMBER_RUNS) {
            bRuns = 1;
        } else if (m->nState != MEMBER_GONE) {
            if (m != s_rgMembers)
                CloseHandle(m->hProcess);
            m->nState = MEMBER_GONE;
        }
    }
    if (bRuns)
        return PROCESS_RUNNING;
    *pbFamilyOver = !s_bNotWhole;
    return PROCESS_ENDED;
}

int GetInstallerState(void)
{
    if (!s_rgMembers[0].hProcess)
        return PROCESS_UNKNOWN;
    return s_rgMembers[0].nState == MEMBER_RUNS ? PROCESS_RUNNING : PROCESS_ENDED;
}

DWORD GetFamilyHandles(HANDLE *rgh)
{
    DWORD n = 0;
    MEMBER *m;

    for (m = s_rgMembers; m < s_rgMembers + s_nMembers; m++) {
        if (m->nState == MEMBER_RUNS)
            rgh[n++] = m->hProcess;
    }
    return n;
}
