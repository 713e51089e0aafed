// A music stream: a media graph that decodes a file (mp3) and plays it, noticing its end through
// the graph's event handle so that a looping stream starts again.
#pragma once

#include <atomic>

#include "game/audio/Sound.h"
#include "win32/Win32Text.h"

struct IGraphBuilder;
struct IBaseFilter;

class StreamSound : public Sound
{
public:
    // Takes over one reference to the graph.
    StreamSound(SoundWorker* worker, IGraphBuilder* graph);
    ~StreamSound() override;

    bool IsValid() override { return m_graph != nullptr; }
    bool IsPlaying() override { return m_playing; }
    void ApplyVolume(int volume) override;
    void DoPlay(bool loop) override;
    void DoStop() override;
    void DoPause() override;
    void DoResume() override { Play(m_loop); }
    void FreeResources() override;
    HANDLE GetEventHandle() override;
    void OnEvent() override;
    SoundKind GetKind() const override { return SoundKind::Stream; }

    IGraphBuilder* GetGraph() const { return m_graph; }

private:
    IGraphBuilder* m_graph; // one reference; null after FreeResources
    HANDLE m_event = nullptr;
    // Set when the event handle could not be had, so that it is not asked for again.
    bool m_noEvent = false;
    bool m_loop = false;
    // Read by the main thread, cleared by the worker thread at the end of a one-off stream.
    std::atomic<bool> m_playing{false};
};

// The first registered audio decoder for MPEG Layer-3 whose name contains namePart, with one
// reference for the caller; null when there is none.
IBaseFilter* FindAudioDecoder(LPCWSTR namePart);
