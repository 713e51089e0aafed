// A host's answer to a search, handed to the session as its enumeration hands one over: a game
// found without a network, for tests and pictures of the lobby's list of games.
#pragma once

#include <cstdint>
#include <string>

#include "dplay8/DPlay8.h"
#include "game/net/NetSession.h"

// The game instance's answer from port 5000 of no real computer, under its session name.
inline HRESULT AnswerSearch(NetSession& session, uint32_t instance, const std::wstring& name)
{
    IDirectPlay8Address* address = nullptr;
    DirectPlay8Create(CLSID_DirectPlay8Address, IID_IDirectPlay8Address,
                      reinterpret_cast<void**>(&address));
    const DWORD port = 5000;
    address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
    std::wstring text(name);
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidInstance.Data1 = instance;
    desc.pwszSessionName = text.data();
    DPNMSG_ENUM_HOSTS_RESPONSE response{sizeof response, address, nullptr, &desc, nullptr, 0};
    const HRESULT result =
        NetSession::OnMessage(&session, DPN_MSGID_ENUM_HOSTS_RESPONSE, &response);
    address->Release();
    return result;
}
