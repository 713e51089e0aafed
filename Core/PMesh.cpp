/*
 * Holds a mesh as lists of vertices, faces and texture pairs and draws it in one of two ways.
 * Solid and textured styles use a vertex buffer that is built from the lists on first need and
 * then kept, while the wireframe walks the faces anew on every draw. TakeLists replaces the
 * contents and drops the buffer. CalcBoundingBox must run before CenterObject, which reads the
 * stored box, and centring belongs before the first solid draw because the buffer holds copied
 * positions.
 */
#include "Core/PMesh.h"

#include "Core/PCore.h"
#include "Core/PIMRenderer.h"
#include "Core/PPane.h"
#include "Core/PRenderSystem.h"
#include "Core/PVertexBuffer.h"

namespace
{
// The colour of a new mesh's wireframe: the entities' colour of an unselected item.
constexpr PRGBA DEFAULT_WIRE_COLOUR(0.0f, 0.5f, 0.0f, 1.0f);
// Every face writes three vertices of its own: position, normal and one texture pair.
constexpr uint32_t MESH_VERTEX_FORMAT = PRS_VF_XYZ | PRS_VF_NORMAL | PRS_VF_TEX1;
constexpr uint32_t WIRE_VERTEX_FORMAT = PRS_VF_XYZ | PRS_VF_DIFFUSE;

// The wireframe's edges in drawing order.
constexpr PMeshEdge WIRE_EDGES[] = {
    {PMESH_EDGE_CA, 2, 0},
    {PMESH_EDGE_BC, 1, 2},
    {PMESH_EDGE_AB, 0, 1},
};
} // namespace

PMesh::PMesh(const char* name) : PBaseItem(0, name), m_wireColour(DEFAULT_WIRE_COLOUR) {}

PMesh::~PMesh()
{
    Destroy();
}

// Frees the owned items and the buffer. The null pointer makes the next solid draw build again and
// lets the destructor repeat this call harmlessly.
void PMesh::Destroy()
{
    m_vertices.DeleteAll();
    m_faces.DeleteAll();
    m_texturePairs.DeleteAll();
    delete m_vertexBuffer;
    m_vertexBuffer = nullptr;
}

namespace
{
template <class T> void MoveInto(std::vector<std::unique_ptr<T>>& from, PArraySTL<T*>& to)
{
    for (auto& item : from)
    {
        // release() passes ownership to the target list, which frees the item later through
        // DeleteAll.
        to.Add(item.release());
    }
    from.clear();
}
} // namespace

void PMesh::TakeLists(PMeshLists& lists)
{
    // Old items must go first, or the new faces' indices would count from the old vertices.
    Destroy();
    MoveInto(lists.vertices, m_vertices);
    MoveInto(lists.faces, m_faces);
    MoveInto(lists.pairs, m_texturePairs);
}

PVector3 PMesh::VertexAt(uint32_t index) const
{
    // A bad index yields the origin, so a faulty face is drawn with a corner there instead of
    // reading past the list.
    if (index >= m_vertices.GetSize() || m_vertices[index] == nullptr)
    {
        return PVector3::ZERO;
    }
    return *m_vertices[index];
}

// Call only while m_vertexBuffer is null, since the last step overwrites the pointer without
// freeing it.
void PMesh::BuildVB()
{
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    if (m_faces.IsEmpty() || system == nullptr)
    {
        return;
    }
    // The buffer becomes the mesh's only once it is filled: after a device failure the next draw
    // tries again instead of drawing a half-written buffer.
    std::unique_ptr<PVertexBuffer> buffer(system->CreateVertexBuffer());
    if (buffer == nullptr)
    {
        return;
    }
    // Corners are not shared because each has its own normal: 12 faces need 36 vertices.
    buffer->Create(m_faces.GetSize() * 3, MESH_VERTEX_FORMAT, 0);
    buffer->Lock();
    const uint32_t pairCount = m_texturePairs.GetSize();
    for (uint32_t i = 0; i < m_faces.GetSize(); ++i)
    {
        const PMeshFace& face = *m_faces[i];
        for (uint32_t corner = 0; corner < 3; ++corner)
        {
            buffer->Normal(face.cornerNormal[corner]);
            const uint32_t pair = face.textureIndex[corner];
            // A face without a valid pair still needs a coordinate, as the vertex format includes
            // one for every corner.
            if (pair < pairCount)
            {
                buffer->TexCoord(m_texturePairs[pair]->u, m_texturePairs[pair]->v);
            }
            else
            {
                buffer->TexCoord(0.0f, 0.0f);
            }
            buffer->Vertex(VertexAt(face.vertexIndex[corner]));
        }
    }
    buffer->Unlock();
    m_vertexBuffer = buffer.release();
}

void PMesh::Render(PRM_STYLE style, const PMatrix4& world)
{
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    if (system == nullptr)
    {
        return;
    }
    if (style == PRM_SOLID || style == PRM_TEXTURED)
    {
        if (m_vertexBuffer == nullptr)
        {
            BuildVB();
        }
        // Still null when there are no faces or no buffer could be created; nothing is drawn then.
        if (m_vertexBuffer == nullptr)
        {
            return;
        }
        system->SetTransform(PRS_WORLD, world);
        system->DrawPrimitive(PRS_TRIANGLELIST, m_vertexBuffer, 0, m_vertexBuffer->GetCount() / 3);
        // Resets the world transform so that this mesh's placement does not carry over to later
        // draws.
        system->SetTransform(PRS_WORLD, PMatrix4::IDENTITY);
        return;
    }
    if (style != PRM_WIREFRAME || m_faces.IsEmpty())
    {
        return;
    }
    PIMRenderer* const im = system->GetIMRenderer();
    if (im == nullptr)
    {
        return;
    }
    im->SetVertexFormat(WIRE_VERTEX_FORMAT);
    im->Begin(PRS_LINELIST);
    for (uint32_t i = 0; i < m_faces.GetSize(); ++i)
    {
        const PMeshFace& face = *m_faces[i];
        for (const PMeshEdge& edge : WIRE_EDGES)
        {
            // Only flagged edges are drawn: a face with just AB and BC set adds two lines, four
            // vertices.
            if ((face.edgeFlags & edge.flag) == 0)
            {
                continue;
            }
            im->Color(m_wireColour);
            // The world matrix is applied here, on the processor, because this path sets no world
            // transform.
            im->Vertex(VertexAt(face.vertexIndex[edge.from]) * world);
            im->Color(m_wireColour);
            im->Vertex(VertexAt(face.vertexIndex[edge.to]) * world);
        }
    }
    im->End();
}

void PMesh::CalcBoundingBox()
{
    // Starts from a fresh box, so it can also shrink after vertices have changed.
    m_box = PAxisAlignedBox();
    for (uint32_t i = 0; i < m_vertices.GetSize(); ++i)
    {
        m_box.Combine(*m_vertices[i]);
    }
}

void PMesh::CenterObject()
{
    if (m_box.IsNull())
    {
        return;
    }
    const PVector3 centre = m_box.GetCenter();
    // Vertices, box and pivot shift by the same amount. If x spans 2 to 6, the centre is 4, the
    // vertices end at -2 to 2 and a pivot at 0 moves to -4.
    for (uint32_t i = 0; i < m_vertices.GetSize(); ++i)
    {
        *m_vertices[i] -= centre;
    }
    m_box.Move(-centre);
    m_pivot -= centre;
}
