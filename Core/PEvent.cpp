/*
 * Turns events into text for the trace line and a key's typed Unicode character into the single
 * byte that text controls store. The texts are built anew at each call from the identifier and the
 * stored fields. The character conversion depends on the language manager shared by all controls,
 * so the same event can give another byte after a change of language.
 */
#include "Core/PEvent.h"

#include "Core/PControl.h"
#include "Core/PInput.h"
#include "Core/PLang.h"
#include "gdi/GdiCodePage.h"

namespace
{
const char* MouseEventName(uint32_t id)
{
    switch (id)
    {
    case ME_MOUSE_CLICKED:
        return "ME_MOUSE_CLICKED";
    case ME_MOUSE_PRESSED:
        return "ME_MOUSE_PRESSED";
    case ME_MOUSE_RELEASED:
        return "ME_MOUSE_RELEASED";
    case ME_MOUSE_MOVED:
        return "ME_MOUSE_MOVED";
    case ME_MOUSE_ENTERED:
        return "ME_MOUSE_ENTERED";
    case ME_MOUSE_EXITED:
        return "ME_MOUSE_EXITED";
    case ME_MOUSE_DRAGGED:
        return "ME_MOUSE_DRAGGED";
    case ME_MOUSE_DOUBLECLICKED:
        return "ME_MOUSE_DOUBLECLICKED";
    default:
        return "ME_UNKNOWN";
    }
}
} // namespace

PString PMouseEvent::GetString() const
{
    PString text;
    // The casts drop the fraction towards zero, so x = 10.9 is shown as 10.
    text.Format("%s (x = %d, y = %d, z = %d, button = %ld)", MouseEventName(GetID()),
                static_cast<int>(m_x), static_cast<int>(m_y), static_cast<int>(m_z),
                static_cast<long>(m_button));
    return text;
}

PString PKeyEvent::GetString() const
{
    const int key = static_cast<int>(m_key);
    PString name;
    switch (GetID())
    {
    case KE_KEY_CLICKED:
        name.Format("KE_KEY_CLICKED (%d)", key);
        break;
    case KE_KEY_PRESSED:
        name.Format("KE_KEY_PRESSED (%d)", key);
        break;
    case KE_KEY_RELEASED:
        name.Format("KE_KEY_RELEASED (%d)", key);
        break;
    default:
        name = "KE_UNKNOWN";
        break;
    }
    PString text;
    text.Format("%s (%d)", static_cast<const char*>(name), key);
    return text;
}

char PKeyEvent::GetKeyChar() const
{
    // The system would answer backspace with character 8; the GUI treats it as a key, not text.
    if (m_key == PInput::KEY_BACKSPACE || m_typed == 0)
    {
        return 0;
    }
    const int byte = PlatUnicodeToCodePage(PControl::mLangMgr.GetCurrentCodePage(), m_typed);
    // A negative result means that the code page has no such character. Bytes from 128 up may turn
    // negative as char, so callers should compare them as unsigned char.
    return byte >= 0 ? static_cast<char>(byte) : 0;
}

PString PActionEvent::GetString() const
{
    PString text;
    // Text, position and selection changes (701 to 703) are therefore also shown as AE_UNKNOWN.
    text.Format("%s (\"%s\")",
                GetID() == AE_ACTION_PERFORMED ? "AE_ACTION_PERFORMED" : "AE_UNKNOWN",
                static_cast<const char*>(m_action));
    return text;
}
