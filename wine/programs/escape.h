/* One field of a tab-separated line that the kit's and the tests' scripts
 * read: the text as UTF-8, with backslash, tab, CR and LF written as \\ \t
 * \r \n.  Shared by the box driver and the window recorder. */
#ifndef ESCAPE_H
#define ESCAPE_H

#include <windows.h>
#include <stdio.h>

static void put_escaped(FILE *f, const wchar_t *s)
{
    char buf[16384];
    const char *p;
    if (WideCharToMultiByte(CP_UTF8, 0, s, -1, buf, sizeof buf, NULL, NULL) <= 0)
        return;
    for (p = buf; *p; p++) {
        switch (*p) {
        case '\\': fputs("\\\\", f); break;
        case '\t': fputs("\\t", f); break;
        case '\r': fputs("\\r", f); break;
        case '\n': fputs("\\n", f); break;
        default: fputc(*p, f);
        }
    }
}

#endif
