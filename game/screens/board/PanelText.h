// Small text services of the board's panels, which fill their counts by name every frame.
#pragma once

#include "Core/PControl.h"
#include "mfc/MfcString.h"

// "%d" of the value.
inline CString NumberText(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

// The text of the named direct child, when the layout script made one.
inline void SetChildText(PControl& owner, const char* child, const char* text)
{
    if (PControl* const control = owner.GetDescendant(child))
    {
        control->SetText(text);
    }
}
