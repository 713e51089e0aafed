/*
 * Implements the address object of the service and the factory for its three classes. An address
 * is a map from a key to a type tag and raw bytes, and the helpers below build and read addresses
 * only through the public interface. MakeAddress builds on MakeHostAddress, and what those two
 * write is what ReadHostName and ReadPort expect to find. DirectPlay8Create matches a class and
 * interface pair to the maker of that object.
 */
#include <map>
#include <new>
#include <string>
#include <vector>

#include "dplay8/DPlay8Internal.h"

namespace
{
// Our identifiers share one base and differ in the first field; only this program reads them.
constexpr GUID Ours(uint32_t serial)
{
    return GUID{serial, 0x7165, 0x6C00, {0x51, 0x45, 0x4C, 0x44, 0x50, 0x4C, 0x38, 0x00}};
}
} // namespace

const WCHAR* const DPNA_KEY_HOSTNAME = L"hostname";
const WCHAR* const DPNA_KEY_PORT = L"port";
// The serials must stay distinct, since DirectPlay8Create and SetSP tell identifiers apart by
// nothing else. Ours is constexpr, so these values are in place before any run-time initialiser
// runs.
const GUID CLSID_DP8SP_TCPIP = Ours(0x100);
const CLSID CLSID_DirectPlay8Peer = Ours(0x200);
const CLSID CLSID_DirectPlay8ThreadPool = Ours(0x201);
const CLSID CLSID_DirectPlay8Address = Ours(0x202);
const IID IID_IDirectPlay8Peer = Ours(0x300);
const IID IID_IDirectPlay8ThreadPool = Ours(0x301);
const IID IID_IDirectPlay8Address = Ours(0x302);

namespace dplay8
{
namespace
{
class AddressObject final : public Counted<IDirectPlay8Address>
{
public:
    HRESULT Duplicate(IDirectPlay8Address** copy) override
    {
        if (copy == nullptr)
        {
            return DPNERR_INVALIDPOINTER;
        }
        auto* const twin = new (std::nothrow) AddressObject;
        if (twin == nullptr)
        {
            return DPNERR_OUTOFMEMORY;
        }
        // The map is copied by value, so later changes to either address leave the other alone.
        // The twin carries its own first reference, which the caller releases.
        twin->m_hasProvider = m_hasProvider;
        twin->m_components = m_components;
        *copy = twin;
        return DPN_OK;
    }

    HRESULT SetSP(const GUID* serviceProvider) override
    {
        if (serviceProvider == nullptr || !(*serviceProvider == CLSID_DP8SP_TCPIP))
        {
            return DPNERR_UNSUPPORTED;
        }
        m_hasProvider = true;
        return DPN_OK;
    }

    HRESULT AddComponent(const WCHAR* key, const void* data, DWORD size, DWORD type) override
    {
        // Null data is accepted only with size 0, which stores an empty component.
        if (key == nullptr || (data == nullptr && size > 0) || size > MAX_COMPONENT_BYTES)
        {
            return DPNERR_INVALIDPARAM;
        }
        const auto* const bytes = static_cast<const uint8_t*>(data);
        // Copies the bytes, so the caller's buffer may go afterwards; a key already present is
        // overwritten.
        m_components[key] = Component{type, std::vector<uint8_t>(bytes, bytes + size)};
        return DPN_OK;
    }

    HRESULT GetComponentByName(const WCHAR* key, void* data, DWORD* size, DWORD* type) override
    {
        if (key == nullptr || size == nullptr || type == nullptr)
        {
            return DPNERR_INVALIDPOINTER;
        }
        const auto found = m_components.find(key);
        if (found == m_components.end())
        {
            return DPNERR_DOESNOTEXIST;
        }
        const auto needed = static_cast<DWORD>(found->second.bytes.size());
        // The capacity must be saved first, because size also carries the needed length back, even
        // when the call fails.
        const DWORD capacity = *size;
        *size = needed;
        *type = found->second.type;
        // Null data gives this result even for an empty component; ReadHostName relies on that to
        // tell a present key from a missing one.
        if (data == nullptr || capacity < needed)
        {
            return DPNERR_BUFFERTOOSMALL;
        }
        std::copy(found->second.bytes.begin(), found->second.bytes.end(),
                  static_cast<uint8_t*>(data));
        return DPN_OK;
    }

private:
    // Host names and ports are short; anything longer is not an address.
    static constexpr DWORD MAX_COMPONENT_BYTES = 1024;

    struct Component
    {
        // The caller's tag, stored without checking it against the bytes; readers must test it.
        DWORD type;
        std::vector<uint8_t> bytes;
    };

    bool m_hasProvider = false;
    // Keyed by the text of the name, so equal names at different pointers find the same entry.
    std::map<std::wstring, Component> m_components;
};
} // namespace

IDirectPlay8Address* NewAddress()
{
    return new (std::nothrow) AddressObject;
}

IDirectPlay8Address* MakeHostAddress(const std::string& host)
{
    IDirectPlay8Address* const address = NewAddress();
    if (address == nullptr)
    {
        return nullptr;
    }
    address->SetSP(&CLSID_DP8SP_TCPIP);
    address->AddComponent(DPNA_KEY_HOSTNAME, host.c_str(), static_cast<DWORD>(host.size() + 1),
                          DPNA_DATATYPE_STRING_ANSI);
    return address;
}

IDirectPlay8Address* MakeAddress(const std::string& host, uint16_t port)
{
    IDirectPlay8Address* const address = MakeHostAddress(host);
    if (address == nullptr)
    {
        return nullptr;
    }
    // Widened from 16 bits so that the stored size matches the DWORD ReadPort reads into.
    const DWORD value = port;
    address->AddComponent(DPNA_KEY_PORT, &value, sizeof value, DPNA_DATATYPE_DWORD);
    return address;
}

bool ReadHostName(IDirectPlay8Address* address, std::string& host)
{
    host.clear();
    if (address == nullptr)
    {
        return false;
    }
    DWORD size = 0;
    DWORD type = 0;
    // The first call only asks for the size; the second fills a buffer of exactly that length.
    if (address->GetComponentByName(DPNA_KEY_HOSTNAME, nullptr, &size, &type) !=
        DPNERR_BUFFERTOOSMALL)
    {
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (address->GetComponentByName(DPNA_KEY_HOSTNAME, bytes.data(), &size, &type) != DPN_OK)
    {
        return false;
    }
    if (type == DPNA_DATATYPE_STRING_ANSI)
    {
        host.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    else if (type == DPNA_DATATYPE_STRING)
    {
        const auto* const wide = reinterpret_cast<const WCHAR*>(bytes.data());
        // The division drops a trailing partial character.
        for (size_t i = 0; i < bytes.size() / sizeof(WCHAR); ++i)
        {
            // Host names and address literals are ASCII.
            host += wide[i] > 0 && wide[i] < 0x80 ? static_cast<char>(wide[i]) : '\0';
        }
    }
    else
    {
        return false;
    }
    // Cuts at the first NUL, whether a stored terminator or a non-ASCII character replaced above:
    // the 5 bytes of "host" and its terminator become 4 characters. A leading NUL leaves an empty
    // name, reported as false.
    host.resize(host.find('\0') == std::string::npos ? host.size() : host.find('\0'));
    return !host.empty();
}

int ReadPort(IDirectPlay8Address* address)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    // A component longer than a DWORD fails as too small a buffer. A stored port 0 comes back as
    // 0, not -1: Host opens its listener with it, while ReadHostAndPort ignores it.
    if (address == nullptr ||
        address->GetComponentByName(DPNA_KEY_PORT, &value, &size, &type) != DPN_OK ||
        type != DPNA_DATATYPE_DWORD || value > 65535)
    {
        return -1;
    }
    return static_cast<int>(value);
}
} // namespace dplay8

HRESULT DirectPlay8Create(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
    {
        return DPNERR_INVALIDPOINTER;
    }
    *object = nullptr;
    // Both identifiers must match; a known class with another interface ends in E_NOINTERFACE. The
    // pointer is stored as the interface type, so the caller must cast it back to that same type.
    if (clsid == CLSID_DirectPlay8Address && iid == IID_IDirectPlay8Address)
    {
        *object = dplay8::NewAddress();
    }
    else if (clsid == CLSID_DirectPlay8Peer && iid == IID_IDirectPlay8Peer)
    {
        *object = dplay8::NewPeer();
    }
    else if (clsid == CLSID_DirectPlay8ThreadPool && iid == IID_IDirectPlay8ThreadPool)
    {
        *object = dplay8::NewThreadPool();
    }
    else
    {
        return E_NOINTERFACE;
    }
    // A pair matched, so null here can only mean that the allocation failed.
    return *object != nullptr ? DPN_OK : DPNERR_OUTOFMEMORY;
}
