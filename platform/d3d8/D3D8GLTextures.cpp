/*
 * Keeps one OpenGL texture per device texture id and brings it up to date when it is bound. Bind
 * looks up the copy, compares its version with the store's and calls Upload when they differ.
 * Forget only queues an id under a lock, because OpenGL may be called on the drawing thread alone;
 * Collect later takes the queue and deletes the copies there.
 */
#include "d3d8/D3D8GLTextures.h"

#include "d3d8/D3D8GLFunctions.h"

namespace d3d8gl
{
TexelFormat TexelFormatOf(D3DFORMAT format)
{
    // Bytes in memory are those of a little-endian 0xAARRGGBB word: B, G, R, A. Formats without
    // alpha go to OpenGL formats without alpha, which read alpha 1.
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_R8G8B8:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3};
    case D3DFMT_R5G6B5:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case D3DFMT_X1R5G5B5:
        // The unused top bit arrives as alpha and is dropped, because GL_RGB8 stores none.
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case D3DFMT_A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
    default:
        // The zero internalFormat is what Bind tests to refuse a format.
        return {};
    }
}

bool TextureCache::Bind(const d3d8::TextureStore& store)
{
    if (TexelFormatOf(store.format).internalFormat == 0 || store.levels.empty())
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        return false;
    }
    // Creates an empty entry with name 0 the first time an id is seen.
    Copy& copy = m_copies[store.id];
    if (copy.name == 0)
    {
        glGenTextures(1, &copy.name);
        // Differs from a real version count, so a new copy is uploaded even when the store's
        // version is 0.
        copy.version = UINT64_MAX;
    }
    glBindTexture(GL_TEXTURE_2D, copy.name);
    // Read before the upload: if the memory changes meanwhile, the older number is recorded and
    // the next Bind uploads again.
    const uint64_t version = store.version.load();
    if (copy.version != version)
    {
        Upload(store, copy);
        copy.version = version;
    }
    return true;
}

void TextureCache::Upload(const d3d8::TextureStore& store, Copy& copy)
{
    const TexelFormat texel = TexelFormatOf(store.format);
    // Takes the old size out of the total; the new one is added at the end.
    m_bytes -= copy.bytes;
    copy.bytes = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const d3d8::TextureLevel& source : store.levels)
    {
        // The last row needs only its texels, not a full pitch: 4 x 4 texels of 4 bytes with pitch
        // 20 need 20 * 3 + 16 = 76 bytes. The first level that falls short ends the chain.
        const size_t rowBytes = static_cast<size_t>(source.width) * texel.bytesPerTexel;
        if (source.width == 0 || source.height == 0 || source.pitch < rowBytes ||
            source.bytes.size() <
                static_cast<size_t>(source.pitch) * (source.height - 1) + rowBytes)
        {
            break;
        }
        // OpenGL takes the row length in texels. A row of 5 three-byte texels with pitch 16 does
        // not divide evenly, so storage is allocated empty and filled row by row.
        const bool whole = source.pitch % texel.bytesPerTexel == 0;
        glPixelStorei(GL_UNPACK_ROW_LENGTH,
                      whole ? static_cast<GLint>(source.pitch / texel.bytesPerTexel) : 0);
        glTexImage2D(GL_TEXTURE_2D, level, texel.internalFormat, static_cast<GLsizei>(source.width),
                     static_cast<GLsizei>(source.height), 0, texel.format, texel.type,
                     whole ? source.bytes.data() : nullptr);
        if (!whole)
        {
            for (UINT row = 0; row < source.height; ++row)
            {
                glTexSubImage2D(GL_TEXTURE_2D, level, 0, static_cast<GLint>(row),
                                static_cast<GLsizei>(source.width), 1, texel.format, texel.type,
                                source.bytes.data() + static_cast<size_t>(row) * source.pitch);
            }
        }
        copy.bytes += static_cast<uint64_t>(source.width) * source.height * texel.bytesPerTexel;
        ++level;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Only the levels that exist take part in sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level > 0 ? level - 1 : 0);
    m_bytes += copy.bytes;
}

void TextureCache::Forget(uint64_t id)
{
    const std::lock_guard<std::mutex> guard(m_forgottenLock);
    m_forgotten.push_back(id);
}

void TextureCache::Collect()
{
    std::vector<uint64_t> forgotten;
    {
        // Swapping keeps the lock short, so Forget does not wait for OpenGL calls.
        const std::lock_guard<std::mutex> guard(m_forgottenLock);
        forgotten.swap(m_forgotten);
    }
    for (const uint64_t id : forgotten)
    {
        const auto found = m_copies.find(id);
        // A texture that was never bound has no copy.
        if (found == m_copies.end())
        {
            continue;
        }
        glDeleteTextures(1, &found->second.name);
        m_bytes -= found->second.bytes;
        m_copies.erase(found);
    }
}

void TextureCache::Clear()
{
    for (auto& entry : m_copies)
    {
        glDeleteTextures(1, &entry.second.name);
    }
    m_copies.clear();
    m_bytes = 0;
    // Queued ids have nothing left to delete.
    const std::lock_guard<std::mutex> guard(m_forgottenLock);
    m_forgotten.clear();
}
} // namespace d3d8gl
