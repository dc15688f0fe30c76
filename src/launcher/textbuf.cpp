#include "textbuf.h"

int ConcatText(LPSTR szDest, int cchDest, const LPCSTR *ppParts, int nParts)
{
    int nLen = 0;
    int i;

    if (cchDest <= 0)
        return 0;
    szDest[0] = '\0';
    for (i = 0; i < nParts; i++) {
        nLen += lstrlenA(ppParts[i]);
        if (nLen >= cchDest)
            return 0;
    }
    for (i = 0; i < nParts; i++)
        lstrcatA(szDest, ppParts[i]);
    return 1;
}

int JoinPath(LPSTR szDest, int cchDest, LPCSTR szFirst, LPCSTR szLast)
{
    LPCSTR ppParts[3];

    ppParts[0] = szFirst;
    ppParts[1] = "\\";
    ppParts[2] = szLast;
    return ConcatText(szDest, cchDest, ppParts, 3);
}
