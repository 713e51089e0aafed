// Small meshes with every field set, for the mesh, mesh manager and scene tests.
#pragma once

#include <memory>

#include "Core/PMesh.h"

// One triangle over (0, 0, 0), (1, 0, 0), (0, 0, 1) facing up, with three texture pairs, every
// edge flag but one, smoothing group 3, a reserved word, its box and a pivot.
inline std::unique_ptr<PMesh> NewTriangleMesh(const char* name = "triangle")
{
    auto mesh = std::make_unique<PMesh>(name);
    mesh->GetVertices().Add(new PVector3(0, 0, 0));
    mesh->GetVertices().Add(new PVector3(1, 0, 0));
    mesh->GetVertices().Add(new PVector3(0, 0, 1));
    auto* face = new PMeshFace{{0, 2, 1}};
    face->edgeFlags = PMESH_EDGE_CA | PMESH_EDGE_AB;
    face->normal = PVector3(0, 1, 0);
    face->textureIndex[0] = 0;
    face->textureIndex[1] = 2;
    face->textureIndex[2] = 1;
    face->smoothingGroup = 3;
    face->cornerNormal[0] = PVector3(0, 1, 0);
    face->cornerNormal[1] = PVector3(0.6f, 0.8f, 0);
    face->cornerNormal[2] = PVector3(0, 0.8f, 0.6f);
    face->reserved = 0xabcd;
    mesh->GetFaces().Add(face);
    mesh->GetTexturePairs().Add(new PMeshUV{0.0f, 0.0f});
    mesh->GetTexturePairs().Add(new PMeshUV{1.0f, 0.0f});
    mesh->GetTexturePairs().Add(new PMeshUV{0.0f, -1.0f});
    mesh->CalcBoundingBox();
    mesh->SetPivot(PVector3(0.5f, 0.0f, 0.25f));
    return mesh;
}
