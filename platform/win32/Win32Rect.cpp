/*
 * Stores a rectangle's four edges exactly as given; a null rectangle fails.
 */
#include "win32/Win32Types.h"

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom)
{
    if (rc == nullptr)
    {
        return 0;
    }
    rc->left = left;
    rc->top = top;
    rc->right = right;
    rc->bottom = bottom;
    return 1;
}
