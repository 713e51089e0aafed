// Textures and vertex buffers: system-memory copies with the lock rules of the device.
#include "d3d8/D3D8Internal.h"

namespace d3d8
{

// Halves both sides, stopping each at 1, until both are 1, and counts the sizes passed through.
// 256 x 64 goes through eight halvings (128 x 32, 64 x 16 and so on down to 1 x 1) and gives 9
// levels. The longer side sets the count.
UINT FullChainLevels(UINT width, UINT height)
{
    UINT levels = 1;
    while (width > 1 || height > 1)
    {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

namespace
{

// Shared by the GetDevice methods of both resource classes. The reference it adds belongs to the
// caller, who must release it.
HRESULT DeviceOf(const std::shared_ptr<DeviceCore>& core, IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // Reading the pointer and adding the reference happen under one lock, so nobody holding the
    // same mutex can change core->device between the two.
    std::lock_guard lock(core->mutex);
    *device = core->device;
    if (!*device)
        return D3DERR_INVALIDCALL;
    (*device)->AddRef();
    return D3D_OK;
}

} // namespace

// Levels must already be a real count: the constructor builds exactly that many and does not read
// 0 as a full chain. The lock flags and locked marks get one entry for each level.
Texture::Texture(std::shared_ptr<DeviceCore> core, UINT width, UINT height, UINT levels,
                 DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_core(std::move(core)), m_lockFlags(levels, 0), m_locked(levels, false)
{
    m_store.id = NextResourceId();
    m_store.format = format;
    m_store.pool = pool;
    m_store.usage = usage;
    // A format that BytesPerTexel does not know gives 0, and with it a pitch of 0 and levels
    // without bytes.
    const UINT texel = BytesPerTexel(format);
    for (UINT i = 0; i < levels; ++i)
    {
        TextureLevel level;
        level.width = width;
        level.height = height;
        // Rows are packed without padding. A 256 x 64 level of D3DFMT_X8R8G8B8 has a pitch of 1024
        // and 65536 zeroed bytes; the next one is 128 x 32 with a pitch of 512.
        level.pitch = width * texel;
        level.bytes.assign(size_t(level.pitch) * height, 0);
        m_store.levels.push_back(std::move(level));
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    m_store.version = 1;
    // Only the shared count needs the mutex; until the constructor returns, no other thread can
    // know this texture.
    std::lock_guard lock(m_core->mutex);
    if (pool == D3DPOOL_DEFAULT)
        ++m_core->liveDefaultPool;
}

// Undoes the count of the constructor and tells the backend that the id is gone. The lock ends
// with the body, before the member m_core is destroyed, so the mutex is still there to be
// released.
Texture::~Texture()
{
    std::lock_guard lock(m_core->mutex);
    if (m_store.pool == D3DPOOL_DEFAULT)
        --m_core->liveDefaultPool;
    m_core->backend->TextureDestroyed(m_store.id);
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device)
{
    return DeviceOf(m_core, device);
}

DWORD Texture::GetLevelCount()
{
    return DWORD(m_store.levels.size());
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_store.levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    const TextureLevel& l = m_store.levels[level];
    *desc = {m_store.format,       D3DRTYPE_SURFACE,    m_store.usage, m_store.pool,
             UINT(l.bytes.size()), D3DMULTISAMPLE_NONE, l.width,       l.height};
    return D3D_OK;
}

// Hands out a pointer straight into the level's bytes. The mutex is released on return, so the
// caller writes without it; until UnlockRect, the locked mark is what turns away Fill and a second
// lock of that level.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args{double(m_store.id), double(level), double(flags)};
    if (rect)
        args.insert(args.end(), {double(rect->left), double(rect->top), double(rect->right),
                                 double(rect->bottom)});
    // The call is announced before its arguments are checked, so the backend also hears of calls
    // that are then refused, and a failure it answers takes precedence over them.
    const HRESULT hr = Announce(*m_core->backend, "LockRect", std::move(args));
    if (FAILED(hr))
        return hr;
    // The level is compared with the count first, because m_locked[level] may only be read for a
    // level that exists.
    if (level >= m_store.levels.size() || !locked || m_locked[level])
        return D3DERR_INVALIDCALL;
    const bool dynamic = (m_store.usage & D3DUSAGE_DYNAMIC) != 0;
    // Only dynamic textures live where the processor can reach them in the default pool, and only
    // they can hand their old memory back.
    if (m_store.pool == D3DPOOL_DEFAULT && !dynamic)
        return D3DERR_INVALIDCALL;
    // Discarding gives up the old contents, which makes no sense for a lock that only reads.
    if ((flags & D3DLOCK_DISCARD) && (!dynamic || (flags & D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;

    TextureLevel& l = m_store.levels[level];
    size_t offset = 0;
    if (rect)
    {
        // Right and bottom are exclusive, and empty rectangles are refused. The signed tests come
        // first, so right and bottom are known to be positive when they are converted to UINT.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
            rect->top >= rect->bottom || UINT(rect->right) > l.width ||
            UINT(rect->bottom) > l.height)
            return D3DERR_INVALIDCALL;
        // Whole rows down, then texels across: in a 16-bit level with a pitch of 256, left 10 and
        // top 4 give 4 * 256 + 10 * 2 = 1044.
        offset = size_t(rect->top) * l.pitch + size_t(rect->left) * BytesPerTexel(m_store.format);
    }
    // Set after the last check, so a refused lock leaves the level as it was.
    m_locked[level] = true;
    // UnlockRect gets no flags of its own and needs these to tell reading from writing.
    m_lockFlags[level] = flags;
    locked->Pitch = int32_t(l.pitch);
    locked->pBits = l.bytes.data() + offset;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr =
        Announce(*m_core->backend, "UnlockRect", {double(m_store.id), double(level)});
    // A failure from the backend returns here with the level still locked.
    if (FAILED(hr))
        return hr;
    if (level >= m_store.levels.size() || !m_locked[level])
        return D3DERR_INVALIDCALL;
    m_locked[level] = false;
    // A lock that was not read-only counts as a write, whether or not any byte changed. The
    // version tells that the texels may differ from those seen before.
    if (!(m_lockFlags[level] & D3DLOCK_READONLY))
        ++m_store.version;
    return D3D_OK;
}

// Writes a level from inside the layer: nothing is announced, and the pool and usage rules of
// LockRect do not apply. The writer runs with the mutex held and gets the whole level, not a
// rectangle.
HRESULT Texture::Fill(UINT level, const std::function<void(BYTE* bits, UINT pitch)>& writer)
{
    std::lock_guard lock(m_core->mutex);
    if (level >= m_store.levels.size() || m_locked[level])
        return D3DERR_INVALIDCALL;
    TextureLevel& l = m_store.levels[level];
    writer(l.bytes.data(), l.pitch);
    ++m_store.version;
    return D3D_OK;
}

VertexBuffer::VertexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage, DWORD fvf,
                           D3DPOOL pool)
    : m_core(std::move(core)), m_id(NextResourceId()), m_usage(usage), m_fvf(fvf), m_pool(pool),
      m_bytes(length, 0)
{
    std::lock_guard lock(m_core->mutex);
    if (pool == D3DPOOL_DEFAULT)
        ++m_core->liveDefaultPool;
}

VertexBuffer::~VertexBuffer()
{
    std::lock_guard lock(m_core->mutex);
    if (m_pool == D3DPOOL_DEFAULT)
        --m_core->liveDefaultPool;
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** device)
{
    return DeviceOf(m_core, device);
}

// One lock covers the whole buffer, whatever range was asked for; a second one is refused until
// Unlock.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce(*m_core->backend, "VertexBufferLock",
                                {double(m_id), double(offset), double(size), double(flags)});
    if (FAILED(hr))
        return hr;
    // Testing the offset first keeps the subtraction from going below zero, and offset + size,
    // which could wrap, is never formed. With 100 bytes and offset 80, a size of 30 exceeds the
    // remaining 20 and is refused.
    if (!data || m_isLocked || offset > m_bytes.size() || size > m_bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    const bool dynamic = (m_usage & D3DUSAGE_DYNAMIC) != 0;
    // Both flags are promises about data still in use, and are accepted only for buffers created
    // as dynamic.
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !dynamic)
        return D3DERR_INVALIDCALL;
    // A buffer created as write-only may not be locked for reading.
    if ((flags & D3DLOCK_READONLY) && (m_usage & D3DUSAGE_WRITEONLY))
        return D3DERR_INVALIDCALL;
    m_isLocked = true;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock()
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce(*m_core->backend, "VertexBufferUnlock", {double(m_id)});
    if (FAILED(hr))
        return hr;
    if (!m_isLocked)
        return D3DERR_INVALIDCALL;
    m_isLocked = false;
    return D3D_OK;
}

// Vertices have no texel format, hence D3DFMT_UNKNOWN; the size is in bytes.
HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, UINT(m_bytes.size()), m_fvf};
    return D3D_OK;
}

} // namespace d3d8
