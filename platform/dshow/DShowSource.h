// The source filter of a movie file: its decoder and its output pins, "Output" for the video and
// "Audio" for the sound track.
#pragma once

#include <memory>
#include <vector>

#include "dshow/DShowDecoder.h"
#include "dshow/DShowObjects.h"

namespace dshow
{
class SourceFilter;

// An output pin of the source: "Output" offers the decoded video in the renderer formats, in
// their order of preference; "Audio" offers the sound track as 16-bit PCM stereo.
class SourcePin : public OwnedBy<IPin>
{
public:
    enum class Kind
    {
        Video,
        Audio
    };
    SourcePin(SourceFilter& filter, Kind kind);
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;

    SourceFilter& Filter() const { return m_filter; }
    Kind GetKind() const { return m_kind; }

private:
    SourceFilter& m_filter;
    Kind m_kind;
};

class SourceFilter : public RefCounted<IBaseFilter>
{
public:
    SourceFilter();

    // False when the file holds no decodable video.
    bool Open(const std::string& path) { return m_decoder.OpenFile(path) && MakePins(); }
    bool OpenMemory(const uint8_t* data, size_t size)
    {
        return m_decoder.OpenMemory(data, size) && MakePins();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;

    MovieDecoder& Decoder() { return m_decoder; }
    // The media types the video pin offers with the formats they stand for, in order.
    std::vector<std::pair<CMediaType, VideoFormat>> VideoTypes() const;

private:
    bool MakePins();

    MovieDecoder m_decoder;
    std::unique_ptr<SourcePin> m_video;
    std::unique_ptr<SourcePin> m_audio; // only with a sound track
};

// The video media type of a frame format: VIDEOINFO with a positive height (RGB bottom-up).
CMediaType MakeVideoType(VideoFormat format, uint32_t width, uint32_t height,
                         REFERENCE_TIME frameTime);
} // namespace dshow
