/*
 * Describes a movie file as a filter with output pins and the media types they offer. Opening the
 * file sets up the decoder and then makes the pins; the video types are built from the decoder's
 * size and frame time whenever they are asked for, and the audio type is fixed. The pins belong to
 * the filter and count their references on it, so a caller holding a pin or a pin enumerator keeps
 * the whole filter and its decoder alive.
 */
#include "dshow/DShowSource.h"

namespace dshow
{
namespace
{
const wchar_t* const VIDEO_PIN_NAME = L"Output";
const wchar_t* const AUDIO_PIN_NAME = L"Audio";
constexpr WORD PCM_TAG = 1;
constexpr WORD PCM_CHANNELS = 2;
constexpr DWORD PCM_RATE = 44100;

WORD BitsPerPixel(VideoFormat format)
{
    // RGB565, RGB555 and YUY2 all take 16 bits a pixel; only RGB32 takes 32.
    return format == VideoFormat::RGB32 ? 32 : 16;
}

CMediaType AudioType()
{
    WAVEFORMATEX wave{};
    wave.wFormatTag = PCM_TAG;
    wave.nChannels = PCM_CHANNELS;
    wave.nSamplesPerSec = PCM_RATE;
    wave.wBitsPerSample = 16;
    // A sample frame is 2 channels of 2 bytes, so 4 bytes, and a second takes 44100 * 4 = 176400
    // bytes. These figures do not depend on the sound track of the file.
    wave.nBlockAlign = static_cast<WORD>(PCM_CHANNELS * 2);
    wave.nAvgBytesPerSec = PCM_RATE * wave.nBlockAlign;
    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    type.SetFormat(reinterpret_cast<const BYTE*>(&wave), sizeof wave);
    return type;
}

HRESULT GivePin(IPin* candidate, IPin** pin)
{
    *pin = candidate;
    // A movie without sound has no audio pin, so asking for "Audio" ends here with a null result
    // and VFW_E_NOT_FOUND.
    if (candidate == nullptr)
    {
        return VFW_E_NOT_FOUND;
    }
    candidate->AddRef();
    return S_OK;
}
} // namespace

CMediaType MakeVideoType(VideoFormat format, uint32_t width, uint32_t height,
                         REFERENCE_TIME frameTime)
{
    VIDEOINFOHEADER info{};
    info.rcSource = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    info.rcTarget = info.rcSource;
    info.AvgTimePerFrame = frameTime;
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = static_cast<LONG>(width);
    header.biHeight = static_cast<LONG>(height);
    header.biPlanes = 1;
    header.biBitCount = BitsPerPixel(format);
    header.biSizeImage = RowBytes(format, width) * height;

    // Indexed by the value of VideoFormat, so the order here must match the enumerators; a new
    // format needs its entry at the same place.
    static const GUID* const subtypes[] = {&MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB555,
                                           &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_YUY2};
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(subtypes[static_cast<int>(format)]);
    type.SetFormatType(&FORMAT_VideoInfo);
    type.lSampleSize = header.biSizeImage;
    type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
    return type;
}

SourcePin::SourcePin(SourceFilter& filter, Kind kind)
    : OwnedBy<IPin>(filter), m_filter(filter), m_kind(kind)
{
}

HRESULT SourcePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (direction == nullptr)
    {
        return E_POINTER;
    }
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

HRESULT SourcePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (types == nullptr)
    {
        return E_POINTER;
    }
    std::vector<CMediaType> offered;
    if (m_kind == Kind::Video)
    {
        // Only the media type is offered; the format paired with it serves callers of VideoTypes
        // that must know what to decode to.
        for (const auto& [type, format] : m_filter.VideoTypes())
        {
            offered.push_back(type);
        }
    }
    else
    {
        offered.push_back(AudioType());
    }
    *types = new MediaTypeEnumerator(std::move(offered));
    return S_OK;
}

SourceFilter::SourceFilter() = default;

bool SourceFilter::MakePins()
{
    // Needs an opened decoder, as the audio pin depends on what it found. The result is always
    // true, so the success of Open rests on the decoder alone.
    m_video = std::make_unique<SourcePin>(*this, SourcePin::Kind::Video);
    if (m_decoder.HasAudioStream())
    {
        m_audio = std::make_unique<SourcePin>(*this, SourcePin::Kind::Audio);
    }
    return true;
}

HRESULT SourceFilter::QueryInterface(REFIID iid, void** object)
{
    return AnswerQuery<IBaseFilter>(this, IID_IBaseFilter, iid, object);
}

HRESULT SourceFilter::EnumPins(IEnumPins** pins)
{
    if (pins == nullptr)
    {
        return E_POINTER;
    }
    // Video comes first, then audio if there is any; before a file is opened the list is empty.
    // The enumerator takes its own references.
    std::vector<IPin*> list;
    if (m_video != nullptr)
    {
        list.push_back(m_video.get());
    }
    if (m_audio != nullptr)
    {
        list.push_back(m_audio.get());
    }
    *pins = new ItemEnumerator<IEnumPins, IPin>(list);
    return S_OK;
}

HRESULT SourceFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (pin == nullptr)
    {
        return E_POINTER;
    }
    if (SameName(id, VIDEO_PIN_NAME))
    {
        return GivePin(m_video.get(), pin);
    }
    if (SameName(id, AUDIO_PIN_NAME))
    {
        return GivePin(m_audio.get(), pin);
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

std::vector<std::pair<CMediaType, VideoFormat>> SourceFilter::VideoTypes() const
{
    const uint32_t width = m_decoder.Width();
    const uint32_t height = m_decoder.Height();
    const REFERENCE_TIME frameTime = m_decoder.AvgTimePerFrame();
    // The order of the loop is the order of preference the pin presents. A movie 320 wide gets all
    // four types, one 321 wide only the three RGB types.
    std::vector<std::pair<CMediaType, VideoFormat>> types;
    for (const VideoFormat format :
         {VideoFormat::RGB565, VideoFormat::RGB555, VideoFormat::RGB32, VideoFormat::YUY2})
    {
        // YUY2 packs two pixels a word, so an odd width cannot be carried in it.
        if (format == VideoFormat::YUY2 && width % 2 != 0)
        {
            continue;
        }
        types.emplace_back(MakeVideoType(format, width, height, frameTime), format);
    }
    return types;
}
} // namespace dshow
