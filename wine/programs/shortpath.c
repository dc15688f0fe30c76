/* Prints the platform's short form of a path (GetShortPathNameA), so that
 * the suite can tell which command line a program that shortens a path
 * must hand over.  Exit code 1 when the path has no short form. */
#include <windows.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    char out[MAX_PATH];
    DWORD n;
    if (argc != 2) {
        fprintf(stderr, "usage: shortpath PATH\n");
        return 2;
    }
    n = GetShortPathNameA(argv[1], out, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 1;
    printf("%s\n", out);
    return 0;
}
