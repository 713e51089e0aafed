/*
 * Parses a RIFF WAVE through the multimedia I/O calls and hands out its sample bytes. Both ways of
 * opening end in FinishOpen, which reads the format with ReadMMIO and then lets ResetFile descend
 * into the "data" chunk. ReadMMIO has to come first, because the m_riff it fills gives ResetFile
 * its offset and the bounds of its search. From then on m_chunk.cksize counts the sample bytes
 * still to be read: Read lowers it, and ResetFile finds the chunk again and so restores it.
 */
#include "game/audio/WaveFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "dsound8/DSound8.h"

namespace
{
constexpr FOURCC FOURCC_WAVE = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC FOURCC_FMT = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC FOURCC_DATA = mmioFOURCC('d', 'a', 't', 'a');
// The PCM part of a wave format, and the extra-size field after it.
constexpr LONG PCM_FORMAT_BYTES = 16;
constexpr LONG EXTRA_SIZE_BYTES = 2;
constexpr DWORD FORM_TYPE_BYTES = 4;
} // namespace

WaveFile::~WaveFile()
{
    Close();
}

HRESULT WaveFile::Open(const char* name, WAVEFORMATEX*, unsigned long mode)
{
    if (mode != WAVEFILE_READ)
    {
        return E_FAIL;
    }
    if (name == nullptr)
    {
        return E_INVALIDARG;
    }
    Close();
    // MMIO_ALLOCBUF gives the file an I/O buffer, which Read needs because it copies straight out
    // of that buffer.
    m_mmio = mmioOpen(name, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (m_mmio == nullptr)
    {
        return E_FAIL;
    }
    return FinishOpen();
}

HRESULT WaveFile::OpenFromMemory(const uint8_t* data, unsigned long size, WAVEFORMATEX*,
                                 unsigned long mode)
{
    if (mode != WAVEFILE_READ)
    {
        return E_FAIL;
    }
    if (data == nullptr || size < 1)
    {
        return E_INVALIDARG;
    }
    // cchBuffer is a signed LONG, so a larger size would not fit the cast below.
    if (size > static_cast<unsigned long>(LONG_MAX))
    {
        return E_FAIL;
    }
    Close();
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    // The image is only read; the I/O buffer's type is the platform's.
    info.pchBuffer = const_cast<char*>(reinterpret_cast<const char*>(data));
    info.cchBuffer = static_cast<LONG>(size);
    m_mmio = mmioOpen(nullptr, &info, MMIO_READ);
    if (m_mmio == nullptr)
    {
        return E_FAIL;
    }
    return FinishOpen();
}

HRESULT WaveFile::FinishOpen()
{
    if (FAILED(ReadMMIO()) || FAILED(ResetFile()))
    {
        // After a failure GetFormat gives null again, and Read answers CO_E_NOTINITIALIZED because
        // m_mmio is null.
        Close();
        m_format.clear();
        m_formatSize = 0;
        return E_FAIL;
    }
    m_dataSize = m_chunk.cksize;
    return S_OK;
}

HRESULT WaveFile::ReadMMIO()
{
    m_format.clear();
    m_formatSize = 0;
    m_riff = MMCKINFO{};
    if (mmioDescend(m_mmio, &m_riff, nullptr, 0) != MMSYSERR_NOERROR ||
        m_riff.ckid != FOURCC_RIFF || m_riff.fccType != FOURCC_WAVE)
    {
        return E_FAIL;
    }
    MMCKINFO format{};
    format.ckid = FOURCC_FMT;
    if (mmioDescend(m_mmio, &format, &m_riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        format.cksize < static_cast<DWORD>(PCM_FORMAT_BYTES))
    {
        return E_FAIL;
    }
    uint8_t pcm[PCM_FORMAT_BYTES];
    if (mmioRead(m_mmio, reinterpret_cast<char*>(pcm), PCM_FORMAT_BYTES) != PCM_FORMAT_BYTES)
    {
        return E_FAIL;
    }
    WORD tag = 0;
    std::memcpy(&tag, pcm, sizeof tag);
    WORD extra = 0;
    // For PCM extra stays 0. For other tags the chunk must be known to hold 18 bytes before the
    // subtraction, which is unsigned and would wrap: a 50-byte chunk leaves 50 - 18 = 32, so up to
    // 32 extra bytes pass.
    if (tag != WAVE_FORMAT_PCM)
    {
        // The extra-size field and the bytes it announces must lie inside the "fmt " chunk.
        if (format.cksize < static_cast<DWORD>(PCM_FORMAT_BYTES + EXTRA_SIZE_BYTES) ||
            mmioRead(m_mmio, reinterpret_cast<char*>(&extra), EXTRA_SIZE_BYTES) !=
                EXTRA_SIZE_BYTES ||
            format.cksize - (PCM_FORMAT_BYTES + EXTRA_SIZE_BYTES) < extra)
        {
            return E_FAIL;
        }
    }
    m_formatSize = WAVE_FORMAT_BYTES + extra;
    // The storage is padded with zeros to a whole WAVEFORMATEX if need be, so the cast in
    // GetFormat stays inside the vector.
    m_format.assign(std::max(m_formatSize, sizeof(WAVEFORMATEX)), 0);
    std::memcpy(m_format.data(), pcm, sizeof pcm);
    std::memcpy(m_format.data() + PCM_FORMAT_BYTES, &extra, sizeof extra);
    if (extra > 0 && mmioRead(m_mmio, reinterpret_cast<char*>(m_format.data() + WAVE_FORMAT_BYTES),
                              extra) != extra)
    {
        m_format.clear();
        m_formatSize = 0;
        return E_FAIL;
    }
    if (mmioAscend(m_mmio, &format, 0) != MMSYSERR_NOERROR)
    {
        m_format.clear();
        m_formatSize = 0;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveFile::ResetFile()
{
    if (m_mmio == nullptr)
    {
        return CO_E_NOTINITIALIZED;
    }
    // For a RIFF header at offset 0, dwDataOffset is 8; the 4 bytes of form type bring the seek to
    // 12, where the first inner chunk starts.
    if (mmioSeek(m_mmio, static_cast<LONG>(m_riff.dwDataOffset + FORM_TYPE_BYTES), MMIO_SEEK_SET) ==
        -1)
    {
        return E_FAIL;
    }
    m_chunk = MMCKINFO{};
    m_chunk.ckid = FOURCC_DATA;
    if (mmioDescend(m_mmio, &m_chunk, &m_riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
    {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveFile::Read(uint8_t* buffer, unsigned long size, unsigned long* read)
{
    if (m_mmio == nullptr)
    {
        return CO_E_NOTINITIALIZED;
    }
    if (buffer == nullptr || read == nullptr)
    {
        return E_INVALIDARG;
    }
    *read = 0;
    if (mmioGetInfo(m_mmio, &m_info, 0) != MMSYSERR_NOERROR)
    {
        return E_FAIL;
    }
    // The request is cut to what the chunk has left: a 100-byte chunk read 64 bytes at a time
    // gives 64, then 36, then 0 with S_OK.
    const unsigned long count = std::min<unsigned long>(size, m_chunk.cksize);
    m_chunk.cksize -= static_cast<DWORD>(count);
    for (unsigned long done = 0; done < count;)
    {
        if (m_info.pchNext == m_info.pchEndRead)
        {
            // An advance that brings no new bytes means the data ends before the chunk's stated
            // size; without this test the loop would go on with steps of 0.
            if (mmioAdvance(m_mmio, &m_info, 0) != MMSYSERR_NOERROR ||
                m_info.pchNext == m_info.pchEndRead)
            {
                return E_FAIL;
            }
        }
        const unsigned long step =
            std::min<unsigned long>(count - done, m_info.pchEndRead - m_info.pchNext);
        std::memcpy(buffer + done, m_info.pchNext, step);
        m_info.pchNext += step;
        done += step;
    }
    // Hands the moved pchNext back, so that the next call goes on from there.
    if (mmioSetInfo(m_mmio, &m_info, 0) != MMSYSERR_NOERROR)
    {
        return E_FAIL;
    }
    *read = count;
    return S_OK;
}

void WaveFile::Close()
{
    if (m_mmio != nullptr)
    {
        mmioClose(m_mmio, 0);
        m_mmio = nullptr;
    }
}
