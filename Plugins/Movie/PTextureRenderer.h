// The movie plug-in's video renderer: it accepts uncompressed frames in four formats, keeps one
// engine texture large enough for a frame, copies each frame into it on the streaming thread and
// signals an event after each one. The game thread draws the texture under the same lock.
#pragma once

#include <chrono>
#include <cstdint>

#include "dshow/DShow.h"

class PRenderSystem;
class PTexture;
class PTextureMgr;

// 0 for 0, the value itself for a power of two, else the next higher power of two (values up to
// 2^31).
uint32_t NextPowerOfTwo(uint32_t value);

class PTextureRenderer : public CBaseVideoRenderer
{
public:
    // Reports through result; the object starts without references.
    PTextureRenderer(IUnknown* outer, HRESULT* result, PRenderSystem* renderSystem);
    // Removes the texture from its manager, which deletes it, and closes the frame event.
    ~PTextureRenderer() override;

    // Tells the graph, then retires the frame event: it is set one last time, so that a waiting
    // game thread wakes, and GetFrameEvent answers null once the last frame has been drawn.
    HRESULT EndOfStream() override;
    // Sizes the texture for the frame and creates it (replacing an earlier one).
    HRESULT SetMediaType(const CMediaType* type) override;
    // Copies one frame into the texture, upright.
    HRESULT DoRenderSample(IMediaSample* sample) override;
    // S_OK for VIDEOINFO video in RGB565, RGB555, RGB32 or YUY2.
    HRESULT CheckMediaType(const CMediaType* type) override;

    // Draws the latest frame stretched over dst (device pixels).
    void DrawFrame(const RECT& dst);
    // A frame was delivered since the last DrawFrame began. A game thread that comes late, on a
    // busy computer, finds the last frame and the end of the stream both delivered: the end is
    // told only once that frame was drawn, or the movie would end without its last picture.
    bool HasUndrawnFrame();

    PTexture* GetTexture();
    uint32_t GetVideoWidth() const { return m_videoWidth; }
    uint32_t GetVideoHeight() const { return m_videoHeight; }
    uint32_t GetTextureWidth() const { return m_textureWidth; }
    uint32_t GetTextureHeight() const { return m_textureHeight; }
    uint32_t GetRowSize() const { return m_rowSize; }
    bool IsYUY2() const { return m_yuy2 != 0; }
    REFERENCE_TIME GetAvgTimePerFrame() const { return m_avgTimePerFrame; }
    // The frame's share of the texture; 0 before the media type is set.
    float GetMaxU() const;
    float GetMaxV() const;
    // Null once the end of the stream was delivered and the last frame drawn.
    HANDLE GetFrameEvent();

    // Milliseconds since the last delivered frame or the last RestartFrameClock.
    int64_t MillisecondsSinceFrame();
    void RestartFrameClock();

    // The class identifier given to the base.
    static const CLSID CLSID_TextureRenderer;
    // The largest frame side accepted; the texture manager refuses what it cannot make.
    static constexpr uint32_t MAX_VIDEO_SIDE = 8192;

private:
    using Clock = std::chrono::steady_clock;

    void Lock() { EnterCriticalSection(m_lock); }
    void Unlock() { LeaveCriticalSection(m_lock); }
    void CopyFrame(const BYTE* data, PTexture& texture);
    void RemoveTexture();
    // Sets the frame event one last time and keeps it for the destructor (under the lock).
    void RetireFrameEvent();

    PRenderSystem* m_renderSystem;
    PTexture* m_texture = nullptr;       // owned by m_textureMgr, which deletes it on Remove
    PTextureMgr* m_textureMgr = nullptr; // the manager that made m_texture
    uint32_t m_rowSize = 0;
    uint8_t m_yuy2 = 0;
    uint32_t m_videoWidth = 0;
    uint32_t m_videoHeight = 0;
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
    REFERENCE_TIME m_avgTimePerFrame = 0;
    HANDLE m_frameEvent = nullptr;   // null after the end of the stream
    HANDLE m_retiredEvent = nullptr; // the frame event after the end, closed with the renderer
    CRITICAL_SECTION* m_lock;        // owned
    bool m_frameUndrawn = false;
    bool m_streamEnded = false;
    // The source stores its rows top row first (negative height): they are copied in order.
    bool m_topDown = false;
    Clock::time_point m_lastFrame = Clock::now();
};
