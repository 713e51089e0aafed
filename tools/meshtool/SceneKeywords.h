// The scene part of the mesh tool's descriptions: lights, entities and water, stored as a scene
// file with the engine's own scene manager.
#pragma once

#include <vector>

#include "MeshTool.h"

namespace meshtool
{
struct SceneKeywords
{
    static const std::vector<Description::Keyword>& Table();
};
} // namespace meshtool
