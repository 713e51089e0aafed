// The pieces the graph, the source and the renderer base share: reference counting, the
// enumerators, and the notification sink a renderer reports its end of stream to.
#pragma once

#include <cwchar>
#include <vector>

#include "dshow/DShow.h"

namespace dshow
{
// What a filter tells its graph: a notification for the graph's event queue.
class GraphEventSink
{
public:
    virtual void Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~GraphEventSink() = default;
};

// Answers a query for IUnknown or for the one interface self stands for, with a reference.
template <class Interface>
HRESULT AnswerQuery(Interface* self, REFIID own, REFIID iid, void** object)
{
    if (object == nullptr)
    {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == own)
    {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

using ::RefCounted;

// A pin whose life and count are its filter's.
template <class Interface> class OwnedBy : public Interface
{
public:
    explicit OwnedBy(IUnknown& owner) : m_owner(owner) {}
    virtual ~OwnedBy() = default;
    ULONG AddRef() override { return m_owner.AddRef(); }
    ULONG Release() override { return m_owner.Release(); }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerQuery<IPin>(this, IID_IPin, iid, object);
    }

protected:
    IUnknown& m_owner;
};

// Hands out a list of objects one reference at a time; holds one reference to each.
template <class Enumerator, class Item> class ItemEnumerator : public RefCounted<Enumerator>
{
public:
    explicit ItemEnumerator(const std::vector<Item*>& items) : m_items(items)
    {
        for (Item* item : m_items)
        {
            item->AddRef();
        }
    }
    ~ItemEnumerator() override
    {
        for (Item* item : m_items)
        {
            item->Release();
        }
    }
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object != nullptr)
        {
            *object = nullptr;
        }
        return E_NOINTERFACE;
    }
    HRESULT Next(ULONG count, Item** out, ULONG* fetched) override
    {
        if (out == nullptr)
        {
            return E_POINTER;
        }
        ULONG given = 0;
        while (given < count && m_next < m_items.size())
        {
            out[given] = m_items[m_next++];
            out[given]->AddRef();
            ++given;
        }
        if (fetched != nullptr)
        {
            *fetched = given;
        }
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }

private:
    std::vector<Item*> m_items;
    size_t m_next = 0;
};

// Hands out copies of a list of media types.
class MediaTypeEnumerator : public RefCounted<IEnumMediaTypes>
{
public:
    explicit MediaTypeEnumerator(std::vector<CMediaType> types) : m_types(std::move(types)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Reset() override;

private:
    std::vector<CMediaType> m_types;
    size_t m_next = 0;
};

// The input pin "In" of a video renderer.
class RendererInputPin : public OwnedBy<IPin>
{
public:
    explicit RendererInputPin(CBaseVideoRenderer& renderer)
        : OwnedBy<IPin>(renderer), m_renderer(renderer)
    {
    }
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;

    CBaseVideoRenderer& Renderer() const { return m_renderer; }
    // Set once a connection has been made; a pin takes one connection in its life.
    bool connected = false;

private:
    CBaseVideoRenderer& m_renderer;
};

// True for identical names; a null name matches nothing.
bool SameName(LPCWSTR a, LPCWSTR b);
} // namespace dshow
