// Reads RIFF WAVE data from a file or from a whole file image in memory: the format, then the
// sample bytes of the "data" chunk. Every chunk size is checked against what the file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "dshow/DShow.h"
#include "mmio/Mmio.h"

constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr unsigned long WAVEFILE_READ = 1;

class WaveFile
{
public:
    WaveFile() = default;
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    ~WaveFile();

    // Opens the file for reading (mode WAVEFILE_READ), reads its format and finds its data.
    HRESULT Open(const char* name, WAVEFORMATEX* format, unsigned long mode);
    // The same over a file image, which must stay valid until Close.
    HRESULT OpenFromMemory(const uint8_t* data, unsigned long size, WAVEFORMATEX* format,
                           unsigned long mode);
    // The sample bytes in the "data" chunk (never more than the file holds).
    unsigned long GetSize() const { return m_dataSize; }
    HRESULT ResetFile();
    HRESULT Read(uint8_t* buffer, unsigned long size, unsigned long* read);
    void Close();

    // The format read; null until read. Its extra bytes follow its 18 bytes.
    const WAVEFORMATEX* GetFormat() const
    {
        return m_format.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(m_format.data());
    }
    // 18 bytes and the extra bytes the format announces; 0 until read.
    size_t GetFormatSize() const { return m_formatSize; }

    static constexpr size_t WAVE_FORMAT_BYTES = 18;

private:
    HRESULT FinishOpen();
    HRESULT ReadMMIO();

    std::vector<uint8_t> m_format; // at least sizeof(WAVEFORMATEX), so it reads as one
    size_t m_formatSize = 0;
    HMMIO m_mmio = nullptr;
    MMCKINFO m_chunk{};
    MMCKINFO m_riff{};
    unsigned long m_dataSize = 0;
    MMIOINFO m_info{};
};
