#pragma once

// Small helpers the engine's own source files share. Not part of the engine's interface: nothing
// outside Core/ includes this.

#include <cstdint>

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "Core/PVector.h"

namespace pcore
{
inline constexpr float PI = 3.141592f;

// The forms of PRenderHelper::RenderAxisAlignedBox: the twelve edges, or marks at the corners.
inline constexpr int BOX_FORM_EDGES = 0;
inline constexpr int BOX_FORM_CORNERS = 1;

// Textures the engine loads for its own scene items carry one level, no mip chain.
inline constexpr uint32_t MIPMAPS = 1;

// The mouse of the registered input system, or null while there is none.
inline PIMouseDevice* CoreMouse()
{
    const PInput* const input = PCore::GetInstance().GetInput();
    return input != nullptr ? input->GetMouseDevice() : nullptr;
}

inline PVector2 Position(const PMouseEvent& event)
{
    return PVector2(event.GetX(), event.GetY());
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Words end at a blank, a tab, a line feed or the end; every other character (a carriage return
// too) belongs to the word.
inline bool EndsWord(char c)
{
    return c == '\0' || c == '\n' || IsBlank(c);
}
} // namespace pcore
