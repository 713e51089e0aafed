// The music graph: plays a whole sound file (mp3 or WAV) through a streaming OpenAL source. Its
// thread decodes the file with FFmpeg into a queue of a few buffers and refills each as it is
// played; at the end of the file it posts EC_COMPLETE and stays running, so that a rewind
// (put_CurrentPosition(0)) starts the music again.
#pragma once

#include "dshow/DShow.h"

extern const CLSID CLSID_MusicGraph;

namespace dshow
{
HRESULT CreateMusicGraph(REFIID iid, void** object);
} // namespace dshow
