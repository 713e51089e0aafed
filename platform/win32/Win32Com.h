// What the object-model services share: the 32-bit result code with its success test, the common
// results, the 16-byte identifiers that name interfaces, classes, devices and media types, and
// the reference counting of their objects.
// The input, movie-graph and Direct3D layers all speak these, so they are declared once.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "win32/Win32Types.h"

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

inline bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

// The reference counting of an object that implements one or more of the services' interfaces:
// AddRef and Release of every interface share one count, and the last Release deletes the object.
// A maker hands the object out with one reference; a base that its users AddRef themselves starts
// at zero. The count is atomic: streaming and network threads hold references too.
template <class... Interfaces> class RefCounted : public Interfaces...
{
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
        {
            delete this;
        }
        return left;
    }

protected:
    explicit RefCounted(ULONG initial = 1) : m_references(initial) {}
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> m_references;
};
