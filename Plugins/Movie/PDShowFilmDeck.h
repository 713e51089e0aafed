// The movie player over a filter graph and the factory the engine core holds.
#pragma once

#include <cstdint>

#include "Core/PFilmDeck.h"
#include "dshow/DShow.h"

class PRenderSystem;
class PTextureRenderer;

class PDShowFilmDeck : public PFilmDeck
{
public:
    // Builds the graph for the file; any failure leaves the player unopened.
    PDShowFilmDeck(const char* fileName, PRenderSystem* renderSystem);
    PDShowFilmDeck(const PDShowFilmDeck&) = delete;
    PDShowFilmDeck& operator=(const PDShowFilmDeck&) = delete;
    // Releases the renderer, then the graph; it does not stop the graph first.
    ~PDShowFilmDeck() override;

    bool IsOpen() override;
    void DrawFrame(const RECT& dst) override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool Update() override;
    void SetVolume(int32_t volume) override;
    PTexture* GetTexture() override;
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    float GetFrameRate() override;
    float GetMaxU() override;
    float GetMaxV() override;
    void* GetFrameEvent() override;

    // A playing movie that delivers no frame for the stall limit is taken as broken: Update
    // pauses it and answers false instead of letting the caller wait for a frame that never
    // comes. The limit is DEFAULT_STALL_LIMIT_MS, or STALL_FRAMES frame times for a movie of
    // slower frames, at most MAX_STALL_LIMIT_MS; SetStallLimit replaces it.
    static constexpr uint32_t DEFAULT_STALL_LIMIT_MS = 3000;
    static constexpr uint32_t MAX_STALL_LIMIT_MS = 60000;
    static constexpr int64_t STALL_FRAMES = 4;
    void SetStallLimit(uint32_t milliseconds) { m_stallLimit = milliseconds; }
    uint32_t GetStallLimit() const { return m_stallLimit; }

    // The graph's state (State_Stopped, State_Paused, State_Running); stopped when unopened.
    OAFilterState GetGraphState();

private:
    void Open(const char* fileName, PRenderSystem* renderSystem);

    IGraphBuilder* m_graph = nullptr;       // one reference; null unless opened
    PTextureRenderer* m_renderer = nullptr; // one reference; null unless opened
    HANDLE m_graphEvent = nullptr;          // owned by the graph
    bool m_playing = false;
    // The graph told of the stream's end; Update answers it once the last frame is drawn.
    bool m_complete = false;
    uint32_t m_stallLimit = DEFAULT_STALL_LIMIT_MS;
};

class PDShowFilmDeckFactory : public PFilmDeckFactory
{
public:
    // A player over the core's render system; never null (ask IsOpen).
    PFilmDeck* CreatePlayer(const char* fileName) override;
};
