// The recording backend.
#include "d3d8/D3D8Recording.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace d3d8
{

// Plays the part of a graphics adapter without drawing: questions about the adapter are answered
// from m_script, and what the device does is kept in a log. OnCall appends a record and decides
// whether the call fails; Clear and Draw then add their details to the newest record, so each must
// directly follow its own OnCall. One mutex guards the log, the failure rules and the surface, and
// the log's readers return copies taken under it.
D3DCAPS8 AdapterScript::DefaultCaps()
{
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 2048;
    caps.MaxActiveLights = 8;
    caps.MaxSimultaneousTextures = 2;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 255;
    return caps;
}

std::string RecordedCall::Text() const
{
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
    {
        char number[64];
        const double value = args[i];
        // Whole values print in full: 16777215 stays 16777215, where %g would give 1.67772e+07.
        // The limit keeps the cast within int64_t; infinity fails it, NaN fails the equality, and
        // both go to %g.
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            std::snprintf(number, sizeof number, "%" PRId64, static_cast<int64_t>(value));
        else
            std::snprintf(number, sizeof number, "%g", value);
        text += (i == 0 ? "" : ", ");
        text += number;
    }
    return text + ")";
}

// Occurrences count from 1 and only from the moment the rule is added; 0 fails every matching
// call. An empty match accepts any call of that name. A rule stays in place after it has fired.
void RecordingBackend::FailCall(const std::string& name, unsigned occurrence, HRESULT result,
                                std::function<bool(const CallInfo&)> match)
{
    std::lock_guard lock(m_mutex);
    m_failures.push_back({name, occurrence, result, std::move(match), 0});
}

// Changes nothing but the answer of Present, which reports the loss until ResetSurface succeeds.
void RecordingBackend::LoseDevice()
{
    std::lock_guard lock(m_mutex);
    m_loseDevice = true;
}

std::vector<RecordedCall> RecordingBackend::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> RecordingBackend::Lines() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    lines.reserve(m_calls.size());
    for (const RecordedCall& call : m_calls)
        lines.push_back(call.Text());
    return lines;
}

// Includes calls that were made to fail, since OnCall logs before it looks at the rules.
std::vector<RecordedCall> RecordingBackend::CallsNamed(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : m_calls)
        if (call.name == name)
            calls.push_back(call);
    return calls;
}

size_t RecordingBackend::CountCalls(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    for (const RecordedCall& call : m_calls)
        count += call.name == name ? 1 : 0;
    return count;
}

// Empties the call log alone: failure rules keep their counts, and the destroyed ids and surface
// parameters stay.
void RecordingBackend::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

std::optional<D3DPRESENT_PARAMETERS> RecordingBackend::SurfaceParameters() const
{
    std::lock_guard lock(m_mutex);
    return m_surface;
}

std::vector<uint64_t> RecordingBackend::DestroyedTextures() const
{
    std::lock_guard lock(m_mutex);
    return m_destroyed;
}

HRESULT RecordingBackend::OnCall(const CallInfo& call)
{
    std::lock_guard lock(m_mutex);
    RecordedCall record;
    record.name = call.name;
    record.args = call.args;
    m_calls.push_back(std::move(record));
    // The first rule that fires ends the search, so later rules do not count that call. With rules
    // for occurrences 1 and 2 of the same name, added in that order, the first fails call 1 and
    // the second, having missed it, fails call 3.
    for (Failure& failure : m_failures)
    {
        if (failure.name != call.name || (failure.match && !failure.match(call)))
            continue;
        ++failure.seen;
        if (failure.occurrence == 0 || failure.occurrence == failure.seen)
            return failure.result;
    }
    return D3D_OK;
}

HRESULT RecordingBackend::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    std::lock_guard lock(m_mutex);
    *mode = m_script.desktop;
    return D3D_OK;
}

std::vector<D3DDISPLAYMODE> RecordingBackend::GetModes()
{
    std::lock_guard lock(m_mutex);
    return m_script.modes;
}

void RecordingBackend::GetIdentifier(D3DADAPTER_IDENTIFIER8* identifier)
{
    std::lock_guard lock(m_mutex);
    *identifier = {};
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", m_script.driver.c_str());
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s",
                  m_script.description.c_str());
}

void RecordingBackend::GetCaps(D3DCAPS8* caps)
{
    std::lock_guard lock(m_mutex);
    *caps = m_script.caps;
}

UINT RecordingBackend::GetAvailableTextureMem()
{
    std::lock_guard lock(m_mutex);
    return m_script.textureMemory;
}

HRESULT RecordingBackend::CreateSurface(HWND, DWORD, const D3DPRESENT_PARAMETERS& parameters)
{
    std::lock_guard lock(m_mutex);
    m_surface = parameters;
    return D3D_OK;
}

// The only place where a lost device recovers.
HRESULT RecordingBackend::ResetSurface(const D3DPRESENT_PARAMETERS& parameters)
{
    std::lock_guard lock(m_mutex);
    m_surface = parameters;
    m_loseDevice = false;
    return D3D_OK;
}

void RecordingBackend::DestroySurface()
{
    std::lock_guard lock(m_mutex);
    m_surface.reset();
}

HRESULT RecordingBackend::Clear(const ClearCall& clear, const DeviceState& state)
{
    std::lock_guard lock(m_mutex);
    // After ClearLog there may be no record to extend; the details are then dropped and the call
    // still succeeds.
    if (!m_calls.empty())
    {
        m_calls.back().clear = clear;
        m_calls.back().state = std::make_shared<DeviceState>(state);
    }
    return D3D_OK;
}

HRESULT RecordingBackend::Draw(const DrawCall& draw, const DeviceState& state)
{
    std::lock_guard lock(m_mutex);
    if (!m_calls.empty())
    {
        RecordedCall& call = m_calls.back();
        call.draw = RecordedCall::Drawn{draw.type,
                                        draw.primitiveCount,
                                        draw.fvf,
                                        draw.stride,
                                        {draw.vertices.begin(), draw.vertices.end()}};
        // The record gets its own copy, so later state changes do not alter what was logged for
        // this draw.
        call.state = std::make_shared<DeviceState>(state);
    }
    return D3D_OK;
}

HRESULT RecordingBackend::Present()
{
    std::lock_guard lock(m_mutex);
    return m_loseDevice ? D3DERR_DEVICELOST : D3D_OK;
}

// Ids are kept in order of destruction, without a check for repeats.
void RecordingBackend::TextureDestroyed(uint64_t textureId)
{
    std::lock_guard lock(m_mutex);
    m_destroyed.push_back(textureId);
}

} // namespace d3d8
