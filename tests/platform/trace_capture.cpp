// Trace sink of the host tests: every trace line is kept for the test to read.
#include "fake_win32.h"
#include "../../src/watcher/watcher.h"

void DebugTrace(LPCSTR szFormat, ...)
{
    char szLine[1024];
    va_list ap;
    va_start(ap, szFormat);
    StandinVsprintf(szLine, szFormat, ap);
    va_end(ap);
    fake::World &w = fake::W();
    if (w.onTrace)
        w.onTrace(szLine);
    if (w.bKeepTraces)
        w.traces.push_back(szLine);
}
