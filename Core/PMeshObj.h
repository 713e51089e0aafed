// Frame-animated meshes: one set of triangles and texture pairs shared by a list of frames, each
// frame with its own positions, normals and box. A mesh draws one frame or the blend of two
// neighbouring frames of a range, sending every vertex anew through the immediate-mode renderer.
// It reads the T3D text format (normals and boxes computed here) and the M3D binary format (normals
// and boxes stored). Whoever creates one owns it; no manager holds them.
#pragma once

#include <cstdint>

#include "Core/PAABox.h"
#include "Core/PArraySTL.h"
#include "Core/PBaseItem.h"
#include "Core/PColor.h"
#include "Core/PMatrix.h"
#include "Core/PMesh.h"
#include "Core/PString.h"
#include "Core/PVector.h"

class PSerializer;

// Which edges of a face the wireframe draws.
enum PMESHOBJ_EDGE : uint8_t
{
    PMESHOBJ_EDGE_01 = 1, // corner 0 to corner 1
    PMESHOBJ_EDGE_12 = 2, // corner 1 to corner 2
    PMESHOBJ_EDGE_20 = 4  // corner 2 to corner 0
};

struct PMeshObjFace
{
    uint32_t vertexIndex[3] = {};  // into every frame's positions
    uint32_t textureIndex[3] = {}; // into the texture pairs
    uint8_t edgeFlags = 0;         // PMESHOBJ_EDGE bits
    uint32_t extra[2] = {};        // carried by the formats, read by nothing
};

// One frame: a position per vertex, a normal per face, three corner normals per face (corner k of
// face i at 3 i + k) and the box of the positions. It owns its vectors.
class PMeshObjFrame
{
public:
    PMeshObjFrame() = default;
    PMeshObjFrame(const PMeshObjFrame&) = delete;
    PMeshObjFrame& operator=(const PMeshObjFrame&) = delete;
    ~PMeshObjFrame();

    // The box of the positions; empty without positions.
    void CalcBoundingBox();
    // normal i = the normalized (p1 - p0) x (p2 - p0) of face i's corners.
    void CalcFaceNormals(const PArraySTL<PMeshObjFace*>& faces);
    // Every corner gets the normalized sum of the face normals of the faces that share its vertex.
    void CalcVertexNormals(const PArraySTL<PMeshObjFace*>& faces);

    PArraySTL<PVector3*> positions;     // owned
    PArraySTL<PVector3*> faceNormals;   // owned
    PArraySTL<PVector3*> cornerNormals; // owned
    PAxisAlignedBox box;
    int32_t value = 0; // carried by the M3D format, read by nothing
};

// The two frames a phase of an animation shows and the weight of the second.
struct PMeshObjBlend
{
    uint32_t current = 0;
    uint32_t next = 0;
    float t = 0.0f;
};

// Bit 0 of RenderAnim's flags: the animation runs from the last frame back into the first.
constexpr uint32_t PMESHOBJ_LOOP = 1;

class PMeshObj : public PBaseItem
{
public:
    // A null name leaves the name empty.
    explicit PMeshObj(const char* name = nullptr);
    PMeshObj(const PMeshObj&) = delete;
    PMeshObj& operator=(const PMeshObj&) = delete;
    ~PMeshObj() override;

    // Deletes every frame, face and texture pair; the vertex count becomes 0.
    void Destroy();

    void SetWireColor(const PRGBA& colour) { m_wireColour = colour; }
    PRGBA GetWireColor() const { return m_wireColour; }
    // The name of the texture drawn on the mesh; null stores an empty name.
    void SetMaterial(const char* name) { m_material = name; }
    PString GetMaterial() const { return m_material; }
    uint32_t GetNumFaces() const { return m_faces.GetSize(); }
    uint32_t GetNumFrames() const { return m_frames.GetSize(); }
    uint32_t GetNumVertices() const { return m_vertexCount; }
    // 1 when the mesh has texture pairs.
    int IsMapped() const { return m_texturePairs.IsEmpty() ? 0 : 1; }
    PVector3 GetStoredVector() const { return m_storedVector; }

    const PArraySTL<PMeshObjFrame*>& GetFrames() const { return m_frames; }
    const PArraySTL<PMeshObjFace*>& GetFaces() const { return m_faces; }
    const PArraySTL<PMeshUV*>& GetTexturePairs() const { return m_texturePairs; }

    // The readers replace the whole content, name included, once the whole file proved sound; a
    // damaged file throws PException "Damaged mesh file \"source\": reason" and changes nothing.
    // T3D text from a disk file; "Couldn't read file \"path\"" when it cannot be opened.
    void LoadT3D(const char* path);
    // The same over text in memory; source names it in messages.
    void LoadT3DFromBuffer(const char* text, uint32_t size, const char* source);
    // M3D: "Couldn't read file \"path\"" for a file that cannot be read, "VFS error: Couldn't
    // load mesh \"name\"" for a name the virtual file system lists but cannot load.
    void LoadM3DFromFile(const char* path);
    // The caller keeps the block.
    void LoadM3DFromBuffer(const uint8_t* data, uint32_t size);
    // From the virtual file system when an archive holds the name, else from the disk.
    void Load(const char* name);

    // Draws one frame in the solid and textured styles (others draw nothing); a frame index past
    // the last frame draws the last frame, and a mesh without frames draws nothing.
    void RenderFrame(uint32_t frame, PRM_STYLE style, const PMatrix4& matrix);
    // Draws the blend at phase (0 to 1) of the range first..last (see Blend): solid and textured
    // as triangles, any other style as the visible edges.
    void RenderAnim(uint32_t first, uint32_t last, float phase, uint32_t flags, PRM_STYLE style,
                    const PMatrix4& matrix);
    // Which frames the phase shows for a mesh of frameCount frames (at least 1): first and last
    // are clamped to the last frame (last to at least first), the phase to 0..1; with the loop bit
    // the range's last step blends into its first frame, and a phase of 1 shows the first frame.
    static PMeshObjBlend Blend(uint32_t first, uint32_t last, float phase, uint32_t flags,
                               uint32_t frameCount);

    // Bytes of the M3D header and of its records.
    static constexpr uint32_t M3D_HEADER_SIZE = 52;
    static constexpr uint32_t M3D_FACE_SIZE = 33;
    static constexpr uint32_t M3D_UV_SIZE = 8;

private:
    // Replaces the content with the M3D file of size bytes read through the serializer.
    void LoadThruSerializer(PSerializer& serializer, uint32_t size, const char* source);
    // Takes over what a reader built.
    void Replace(PMeshObj& loaded);
    // Binds the texture for a draw when the mesh names one.
    void BindTexture();
    // The blend by t of frames a and b, transformed, as triangles or as the visible edges.
    void DrawTriangles(const PMeshObjFrame& a, const PMeshObjFrame& b, float t,
                       const PMatrix4& matrix);
    void DrawEdges(const PMeshObjFrame& a, const PMeshObjFrame& b, float t, const PMatrix4& matrix);
    // The texture pair of a corner; (0, 0) for a mesh without texture pairs.
    PMeshUV PairOf(const PMeshObjFace& face, int corner) const;

    PArraySTL<PMeshObjFrame*> m_frames; // owned
    PArraySTL<PMeshObjFace*> m_faces;   // owned
    PArraySTL<PMeshUV*> m_texturePairs; // owned
    PString m_material;
    PRGBA m_wireColour;
    PVector3 m_storedVector;
    uint32_t m_vertexCount = 0;
};
