// Bounded joins into fixed buffers: a result that would not fit is refused
// rather than cut, so a shortened path can never name some other file.
#ifndef LAUNCHER_TEXTBUF_H
#define LAUNCHER_TEXTBUF_H

#include <windows.h>

// Writes the nParts strings of ppParts, one after the other, into szDest of
// cchDest characters. Returns 1 on success; 0 when the whole would not fit,
// leaving szDest empty.
int ConcatText(LPSTR szDest, int cchDest, const LPCSTR *ppParts, int nParts);

// szFirst, one backslash, szLast: a path below a directory.
int JoinPath(LPSTR szDest, int cchDest, LPCSTR szFirst, LPCSTR szLast);

#endif
