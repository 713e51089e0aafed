// Which interfaces an object of the movie and music layer answers, for tables of objects.
#pragma once

#include <string>

#include "dshow/DShow.h"
#include "dshow/DShowMapper.h"

// The interfaces an object answers, by name, out of every one this layer knows. A refused query
// must say E_NOINTERFACE and clear the caller's pointer, whatever it held before; anything else
// is marked in the text. Every answer holds one more reference, which is given back here.
inline std::string AnsweredInterfaces(IUnknown* object)
{
    const struct
    {
        const char* name;
        const IID* iid;
    } asked[] = {
        {"IUnknown", &IID_IUnknown},
        {"IBaseFilter", &IID_IBaseFilter},
        {"IPin", &IID_IPin},
        {"IGraphBuilder", &IID_IGraphBuilder},
        {"IMediaControl", &IID_IMediaControl},
        {"IMediaEvent", &IID_IMediaEvent},
        {"IMediaPosition", &IID_IMediaPosition},
        {"IBasicAudio", &IID_IBasicAudio},
        {"IMediaFilter", &IID_IMediaFilter},
        {"IFilterMapper2", &IID_IFilterMapper2},
        {"IPropertyBag", &IID_IPropertyBag},
    };
    const ULONG references = object->AddRef() - 1;
    object->Release();
    std::string answered;
    for (const auto& [name, iid] : asked)
    {
        void* answer = &answered;
        const HRESULT result = object->QueryInterface(*iid, &answer);
        if (result == S_OK && answer != nullptr && answer != &answered)
        {
            answered += std::string(answered.empty() ? "" : " ") + name;
            static_cast<IUnknown*>(answer)->Release();
        }
        else if (result != E_NOINTERFACE || answer != nullptr)
        {
            answered += std::string(answered.empty() ? "" : " ") + "(" + name + " wrongly refused)";
        }
    }
    if (object->AddRef() - 1 != references)
    {
        answered += " (references changed)";
    }
    object->Release();
    return answered;
}
