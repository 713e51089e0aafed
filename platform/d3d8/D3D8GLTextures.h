// The OpenGL copies of the device's textures. A copy is made or refreshed when a draw binds the
// texture and the texture's memory is newer than the copy, so a texture filled on another thread
// reaches OpenGL on the drawing thread. Released textures are queued from any thread and their
// copies deleted on the drawing thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "d3d8/D3D8Backend.h"

namespace d3d8gl
{
// How a texture format's texels go to OpenGL; internalFormat 0 for a format without a mapping.
struct TexelFormat
{
    int internalFormat = 0;
    unsigned format = 0;
    unsigned type = 0;
    UINT bytesPerTexel = 0;
};
TexelFormat TexelFormatOf(D3DFORMAT format);

class TextureCache
{
public:
    // Binds the OpenGL copy of the texture to the current unit, uploading it first when the
    // memory changed since; false (nothing bound) when its format has no mapping or it has no
    // level. Drawing thread only.
    bool Bind(const d3d8::TextureStore& store);
    // Any thread: the texture's memory is gone.
    void Forget(uint64_t id);
    // Drawing thread: deletes the copies of forgotten textures.
    void Collect();
    // Drawing thread: deletes every copy.
    void Clear();
    // The bytes that the copies take.
    uint64_t Bytes() const { return m_bytes; }

private:
    struct Copy
    {
        unsigned name = 0;
        uint64_t version = 0;
        uint64_t bytes = 0;
    };
    void Upload(const d3d8::TextureStore& store, Copy& copy);

    std::unordered_map<uint64_t, Copy> m_copies;
    uint64_t m_bytes = 0;
    std::mutex m_forgottenLock;
    std::vector<uint64_t> m_forgotten;
};
} // namespace d3d8gl
