/*
 * Turns the text in an edit box into a chat line, adds it to the document's chat and sends it over
 * the network if there is one.
 */
#include "game/screens/ChatInput.h"

#include "Core/PControl.h"
#include "game/app/Doc.h"
#include "game/net/NetPlay.h"
#include "game/rules/GameModel.h"
#include "mfc/MfcString.h"

namespace screens
{
void SayTyped(PControl* edit, const Player* speaker, Doc& doc, NetPlay* net)
{
    if (edit == nullptr || speaker == nullptr || edit->GetText().IsEmpty())
    {
        return;
    }
    const CString typed(static_cast<const char*>(edit->GetText()));
    // Built once, so this computer's chat and the others get the same line.
    const CString line = net != nullptr ? net->OwnChatLine(*speaker, typed)
                                        : NetPlay::ChatLine(speaker->name, typed);
    doc.AddChatLine(line);
    if (net != nullptr)
    {
        net->SendChat(line);
    }
    edit->SetText("");
}
} // namespace screens
