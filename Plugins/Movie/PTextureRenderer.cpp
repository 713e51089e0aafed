/*
 * Receives decoded frames from a DirectShow graph and turns them into an engine texture that the
 * game can draw. The graph first offers a type to CheckMediaType, then SetMediaType fixes the
 * sizes and makes the texture, and DoRenderSample fills it frame by frame. DrawFrame runs on the
 * game thread and shares the texture, the undrawn flag and the frame event with the streaming side
 * under one lock. At the end of the stream the event is retired either by EndOfStream or, when a
 * frame is still waiting, by the next DrawFrame.
 */
#include "Movie/PTextureRenderer.h"

#include <algorithm>
#include <cstring>

#include "Core/PColor.h"
#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "Movie/PYUY2.h"

const CLSID PTextureRenderer::CLSID_TextureRenderer = {
    0x71771540, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

namespace
{
// The one texture a movie draws into is rewritten by the processor every frame.
constexpr uint32_t DYNAMIC_TEXTURE = 1;

bool IsRgb16(const GUID& subtype)
{
    return subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_RGB555;
}

// The video header of a type, or null when its format block is too short to hold one.
const VIDEOINFOHEADER* VideoInfo(const CMediaType& type)
{
    // Every reader of the header goes through this check, so a truncated format block is refused
    // instead of being read past its end.
    if (type.Format() == nullptr || type.FormatLength() < sizeof(VIDEOINFOHEADER))
    {
        return nullptr;
    }
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.Format());
}
} // namespace

uint32_t NextPowerOfTwo(uint32_t value)
{
    if (value == 0)
    {
        return 0;
    }
    uint32_t power = 1;
    // The second test stops the shift at 2^31; without it the next shift would give 0 and the loop
    // would never end. For example 720 gives 1024, 480 gives 512 and 512 stays 512.
    while (power < value && power < 0x80000000u)
    {
        power <<= 1;
    }
    return power;
}

// The event is created auto-reset and unset, so each signal releases one wait and is then used up.
PTextureRenderer::PTextureRenderer(IUnknown* outer, HRESULT* result, PRenderSystem* renderSystem)
    : CBaseVideoRenderer(CLSID_TextureRenderer, nullptr, outer, result),
      m_renderSystem(renderSystem), m_frameEvent(CreateEventA(nullptr, 0, 0, nullptr)),
      m_lock(new CRITICAL_SECTION)
{
    InitializeCriticalSection(m_lock);
    // Written only on failure, so that an error already reported by the base constructor is not
    // replaced by success.
    if (result != nullptr && m_frameEvent == nullptr)
    {
        *result = E_FAIL;
    }
}

PTextureRenderer::~PTextureRenderer()
{
    Lock();
    RemoveTexture();
    // One handle at a time is in use, since retiring moves it from the first member to the second;
    // closing the null one has no effect.
    CloseHandle(m_frameEvent);
    CloseHandle(m_retiredEvent);
    m_frameEvent = nullptr;
    m_retiredEvent = nullptr;
    // The section has to be left before it is deleted, as deleting one that is still held is
    // undefined.
    Unlock();
    DeleteCriticalSection(m_lock);
    delete m_lock;
}

void PTextureRenderer::RemoveTexture()
{
    if (m_texture != nullptr && m_textureMgr != nullptr)
    {
        // The manager deletes what it removes.
        m_textureMgr->Remove(m_texture);
    }
    // Both pointers are cleared together, so a second call, such as the destructor's after a
    // failed SetMediaType, removes nothing twice.
    m_texture = nullptr;
    m_textureMgr = nullptr;
}

HRESULT PTextureRenderer::CheckMediaType(const CMediaType* type)
{
    if (type == nullptr)
    {
        OutputDebugStringA("CheckMediaType: bad argument\n");
        return E_INVALIDARG;
    }
    // A missing or short header counts as a bad argument, while a sound header with another major
    // type or subtype answers E_FAIL.
    if (!(*type->FormatType() == FORMAT_VideoInfo) || VideoInfo(*type) == nullptr)
    {
        return E_INVALIDARG;
    }
    if (!(*type->Type() == MEDIATYPE_Video))
    {
        return E_FAIL;
    }
    const GUID& subtype = *type->Subtype();
    const bool known = subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_RGB555 ||
                       subtype == MEDIASUBTYPE_RGB32 || subtype == MEDIASUBTYPE_YUY2;
    return known ? S_OK : E_FAIL;
}

HRESULT PTextureRenderer::SetMediaType(const CMediaType* type)
{
    if (type == nullptr)
    {
        OutputDebugStringA("SetMediaType: bad argument\n");
        return E_INVALIDARG;
    }
    const VIDEOINFOHEADER* const info = VideoInfo(*type);
    if (info == nullptr || CheckMediaType(type) != S_OK)
    {
        OutputDebugStringA("SetMediaType: bad argument\n");
        return E_INVALIDARG;
    }
    const int64_t width = info->bmiHeader.biWidth;
    const int64_t height = info->bmiHeader.biHeight;
    // A negative height means rows stored top first. The 64-bit type keeps the negation from
    // overflowing even for the smallest 32-bit height.
    const int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > MAX_VIDEO_SIDE || rows > MAX_VIDEO_SIDE)
    {
        OutputDebugStringA("SetMediaType: bad frame size\n");
        return E_INVALIDARG;
    }
    try
    {
        const GUID& subtype = *type->Subtype();
        PRS_FORMAT format = PRS_FMT_X8R8G8B8;
        // Four bytes per pixel serve RGB32 and also YUY2, whose frames are converted to 32-bit
        // texels; for YUY2 this is thus the texture's row and not the source's.
        uint32_t rowSize = 4 * static_cast<uint32_t>(width);
        if (IsRgb16(subtype))
        {
            // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 10 bytes and are
            // stored in 12.
            rowSize = (2 * static_cast<uint32_t>(width) + 3) & ~3u;
            format = subtype == MEDIASUBTYPE_RGB565 ? PRS_FMT_R5G6B5 : PRS_FMT_X1R5G5B5;
        }
        // A replaced texture goes back to its manager before the new one is made.
        RemoveTexture();
        m_videoWidth = static_cast<uint32_t>(width);
        m_videoHeight = static_cast<uint32_t>(rows);
        m_topDown = height < 0;
        m_avgTimePerFrame = info->AvgTimePerFrame;
        m_textureWidth = NextPowerOfTwo(m_videoWidth);
        m_textureHeight = NextPowerOfTwo(m_videoHeight);
        m_rowSize = rowSize;
        m_yuy2 = subtype == MEDIASUBTYPE_YUY2 ? 1 : 0;

        PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
        PTextureMgr* const manager = system == nullptr ? nullptr : system->GetTextureMgr();
        if (manager == nullptr)
        {
            return E_FAIL;
        }
        // If this fails, m_texture stays null and later samples are refused, though the new sizes
        // are already in place.
        m_texture =
            manager->CreateTexture(m_textureWidth, m_textureHeight, format, DYNAMIC_TEXTURE);
        if (m_texture == nullptr)
        {
            return E_FAIL;
        }
        m_textureMgr = manager;
        // A failed lock answers 0. Only the clearing to black is skipped then, and the type is
        // still accepted, because each frame locks the texture anew.
        if (m_texture->Lock(nullptr) == 0)
        {
            return S_OK;
        }
        auto* const texels = static_cast<BYTE*>(m_texture->GetData());
        // The smaller of the two lengths keeps the clearing inside one texture row; only the part
        // covered by the video is cleared.
        const uint32_t clear = std::min(m_rowSize, m_texture->GetPitch());
        for (uint32_t row = 0; row < m_videoHeight; ++row)
        {
            std::memset(texels + static_cast<size_t>(row) * m_texture->GetPitch(), 0, clear);
        }
        m_texture->Unlock();
        return S_OK;
    }
    catch (...)
    {
        OutputDebugStringA("SetMediaType: exception\n");
        return E_FAIL;
    }
}

// The caller holds the lock, has locked the texture and has checked that data holds a whole frame;
// nothing is checked again here.
void PTextureRenderer::CopyFrame(const BYTE* data, PTexture& texture)
{
    auto* const texels = static_cast<BYTE*>(texture.GetData());
    const uint32_t pitch = texture.GetPitch();
    if (m_yuy2 != 0)
    {
        // YUY2 packs two bytes per pixel, hence the source row of twice the width. This path
        // returns early, so m_topDown has no effect on it.
        ConvertYUY2ToRGB32(texels, pitch, data, 2 * m_videoWidth, m_videoWidth, m_videoHeight);
        return;
    }
    // Bitmap rows are stored bottom row first unless the source said otherwise.
    const uint32_t bytes = std::min(m_rowSize, pitch);
    for (uint32_t row = 0; row < m_videoHeight; ++row)
    {
        // With 480 rows stored bottom first, source row 0 goes to texture row 479 and source row
        // 479 to row 0.
        const uint32_t target = m_topDown ? row : m_videoHeight - 1 - row;
        std::memcpy(texels + static_cast<size_t>(target) * pitch,
                    data + static_cast<size_t>(row) * m_rowSize, bytes);
    }
}

HRESULT PTextureRenderer::DoRenderSample(IMediaSample* sample)
{
    Lock();
    HRESULT answer = E_FAIL;
    try
    {
        BYTE* data = nullptr;
        if (sample == nullptr || FAILED(sample->GetPointer(&data)) || data == nullptr)
        {
            OutputDebugStringA("DoRenderSample: Cannot retrieve sample pointer.\n");
        }
        else
        {
            // The bytes a full frame must have, counted in 64 bits: at 720 by 480, YUY2 needs 1440
            // * 480 = 691200 and RGB32 needs 2880 * 480 = 1382400. A shorter sample is refused
            // before anything is copied.
            const uint64_t sourceRow = m_yuy2 != 0 ? 2ull * m_videoWidth : m_rowSize;
            const uint64_t needed = sourceRow * m_videoHeight;
            const LONG length = sample->GetActualDataLength();
            const RECT area{0, 0, static_cast<LONG>(m_videoWidth),
                            static_cast<LONG>(m_videoHeight)};
            if (length < 0 || static_cast<uint64_t>(length) < needed)
            {
                OutputDebugStringA("DoRenderSample: sample shorter than its frame.\n");
            }
            else if (m_texture != nullptr && m_texture->Lock(&area) != 0)
            {
                CopyFrame(data, *m_texture);
                m_texture->Unlock();
                answer = S_OK;
            }
        }
    }
    catch (...)
    {
        OutputDebugStringA("DoRenderSample: exception\n");
        answer = E_FAIL;
    }
    // Reached by refused samples too: the stall clock restarts and the game thread is woken, while
    // the texture keeps its earlier picture.
    m_lastFrame = Clock::now();
    m_frameUndrawn = true;
    // Set under the lock, so that the end of the stream cannot retire the event in between.
    if (m_frameEvent != nullptr)
    {
        SetEvent(m_frameEvent);
    }
    Unlock();
    return answer;
}

HRESULT PTextureRenderer::EndOfStream()
{
    // The base is told before the lock is taken, so a drawing game thread is not held up by the
    // base's work.
    const HRESULT answer = CBaseVideoRenderer::EndOfStream();
    Lock();
    // From here on DrawFrame retires the event itself, which covers the case of a frame still
    // waiting to be drawn.
    m_streamEnded = true;
    if (m_frameUndrawn)
    {
        // The last frame waits for the game thread, which the set event sends to draw it.
        if (m_frameEvent != nullptr)
        {
            SetEvent(m_frameEvent);
        }
    }
    else
    {
        RetireFrameEvent();
    }
    Unlock();
    return answer;
}

void PTextureRenderer::RetireFrameEvent()
{
    // Callers hold the lock. DrawFrame calls this at every draw after the end, so a second call
    // must find null and do nothing.
    if (m_frameEvent != nullptr)
    {
        SetEvent(m_frameEvent);
        // Kept open until the renderer goes: the game thread may be waiting on it right now.
        m_retiredEvent = m_frameEvent;
        m_frameEvent = nullptr;
    }
}

void PTextureRenderer::DrawFrame(const RECT& dst)
{
    Lock();
    // Cleared under the lock, so a frame that arrives during the drawing waits and sets the flag
    // again afterwards.
    m_frameUndrawn = false;
    try
    {
        PTextureMgr* const manager =
            m_renderSystem == nullptr ? nullptr : m_renderSystem->GetTextureMgr();
        if (m_texture != nullptr && manager != nullptr)
        {
            manager->SetTexture(m_texture);
            // Only the video's share of the texture is drawn: 720 by 480 in a 1024 by 512 texture
            // ends at 0.703125 across and 0.9375 down.
            m_renderSystem->DrawSprite(dst, 0.0f, 0.0f, GetMaxU(), GetMaxV(), PRGBA::WHITE, 1);
            // Unbinds the movie's texture, so that later drawing does not pick it up by accident.
            manager->SetTexture(nullptr);
        }
    }
    catch (...)
    {
        OutputDebugStringA("DrawFrame: exception\n");
    }
    // Placed after the catch, so that the event is retired even when drawing failed; otherwise the
    // player would go on waiting for the end.
    if (m_streamEnded)
    {
        RetireFrameEvent();
    }
    Unlock();
}

bool PTextureRenderer::HasUndrawnFrame()
{
    Lock();
    const bool undrawn = m_frameUndrawn;
    Unlock();
    return undrawn;
}

PTexture* PTextureRenderer::GetTexture()
{
    Lock();
    // The lock covers only the reading of the pointer. The texture itself lasts until the next
    // SetMediaType or the destructor removes it.
    PTexture* const texture = m_texture;
    Unlock();
    return texture;
}

float PTextureRenderer::GetMaxU() const
{
    return m_textureWidth == 0
               ? 0.0f
               : static_cast<float>(m_videoWidth) / static_cast<float>(m_textureWidth);
}

float PTextureRenderer::GetMaxV() const
{
    return m_textureHeight == 0
               ? 0.0f
               : static_cast<float>(m_videoHeight) / static_cast<float>(m_textureHeight);
}

HANDLE PTextureRenderer::GetFrameEvent()
{
    Lock();
    // The handle stays valid after the lock is left, even if it is retired meanwhile, because it
    // is closed only in the destructor.
    const HANDLE event = m_frameEvent;
    Unlock();
    return event;
}

int64_t PTextureRenderer::MillisecondsSinceFrame()
{
    Lock();
    // The steady clock is not moved by changes of the system time, so the stall test cannot be
    // upset by them. The lock is needed because the streaming thread writes this time.
    const auto since = Clock::now() - m_lastFrame;
    Unlock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

void PTextureRenderer::RestartFrameClock()
{
    Lock();
    m_lastFrame = Clock::now();
    Unlock();
}
