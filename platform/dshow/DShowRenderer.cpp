/*
 * The base of a video renderer: one input pin, the samples handed on to DoRenderSample, and the
 * end of the stream reported to the graph. The pin lives exactly as long as the renderer and
 * shares its reference count. The graph sink is the only state changed after construction here,
 * and m_graphLock guards it, since the end of stream and a change of graph may come from different
 * threads.
 */
#include <new>

#include "dshow/DShowObjects.h"

namespace dshow
{
HRESULT RendererInputPin::QueryDirection(PIN_DIRECTION* direction)
{
    if (direction == nullptr)
    {
        return E_POINTER;
    }
    *direction = PINDIR_INPUT;
    return S_OK;
}

HRESULT RendererInputPin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (types == nullptr)
    {
        return E_POINTER;
    }
    // A renderer proposes nothing: it only answers what it is offered.
    *types = new MediaTypeEnumerator({});
    return S_OK;
}
} // namespace dshow

namespace
{
const wchar_t* const INPUT_PIN_NAME = L"In";
}

CBaseVideoRenderer::CBaseVideoRenderer(REFCLSID clsid, const char*, IUnknown*, HRESULT* result)
    : RefCounted<IBaseFilter>(0), m_clsid(clsid), m_pin(new dshow::RendererInputPin(*this))
{
    InitializeCriticalSection(&m_graphLock);
    if (result != nullptr)
    {
        *result = S_OK;
    }
}

CBaseVideoRenderer::~CBaseVideoRenderer()
{
    // References to the pin are counted on the renderer, so releasing the pin never frees it; the
    // renderer must delete it here.
    delete m_pin;
    DeleteCriticalSection(&m_graphLock);
}

HRESULT CBaseVideoRenderer::EndOfStream()
{
    // The lock is held across Notify, so once JoinFilterGraph has returned, the previous sink gets
    // no more calls from here. Without a graph the end of stream is dropped and still reported as
    // success.
    EnterCriticalSection(&m_graphLock);
    if (m_graph != nullptr)
    {
        m_graph->Notify(EC_COMPLETE, S_OK, 0);
    }
    LeaveCriticalSection(&m_graphLock);
    return S_OK;
}

HRESULT CBaseVideoRenderer::SetMediaType(const CMediaType*)
{
    return S_OK;
}

HRESULT CBaseVideoRenderer::QueryInterface(REFIID iid, void** object)
{
    return dshow::AnswerQuery<IBaseFilter>(this, IID_IBaseFilter, iid, object);
}

HRESULT CBaseVideoRenderer::EnumPins(IEnumPins** pins)
{
    if (pins == nullptr)
    {
        return E_POINTER;
    }
    *pins = new dshow::ItemEnumerator<IEnumPins, IPin>({static_cast<IPin*>(m_pin)});
    return S_OK;
}

HRESULT CBaseVideoRenderer::FindPin(LPCWSTR id, IPin** pin)
{
    if (pin == nullptr)
    {
        return E_POINTER;
    }
    if (!dshow::SameName(id, INPUT_PIN_NAME))
    {
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    *pin = m_pin;
    m_pin->AddRef();
    return S_OK;
}

HRESULT CBaseVideoRenderer::Receive(IMediaSample* sample)
{
    return DoRenderSample(sample);
}

void CBaseVideoRenderer::JoinFilterGraph(dshow::GraphEventSink* graph)
{
    EnterCriticalSection(&m_graphLock);
    m_graph = graph;
    LeaveCriticalSection(&m_graphLock);
}
