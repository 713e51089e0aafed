// Sending a typed chat line, shared by every screen that chats (the lobby, the building draft and
// the board's console).
#pragma once

class Doc;
class NetPlay;
class PControl;
class Player;

namespace screens
{
// The line typed into edit, in the speaker's name, joins this computer's chat at once and goes to
// the others (none without network play), and the box empties. Nothing without a speaker or a
// typed text.
void SayTyped(PControl* edit, const Player* speaker, Doc& doc, NetPlay* net);
} // namespace screens
