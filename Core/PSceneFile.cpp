// The scene file: the scene's lights, mesh entities and water surfaces as a sequence of records
// up to the end of the data, each a 32-bit item-type tag and the item's values. Every number is
// little-endian; strings are a 16-bit length and the bytes.
#include <vector>

#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PException.h"
#include "Core/PMesh.h"
#include "Core/PMeshMgr.h"
#include "Core/PScene.h"
#include "Core/PSerializer.h"
#include "Core/PVFS.h"
#include "Core/PWater.h"

namespace
{
// The part every record has after its tag.
struct CommonRecord
{
    uint32_t state = 0;
    uint32_t priority = 0;
    PVector3 position;
    PQuaternion rotation;
    PVector3 scale;
    PRGBA colour;
};

void WriteCommon(PSerializer& out, uint32_t tag, PSceneItem& item, const PVector3& position)
{
    out.WriteLong(static_cast<int32_t>(tag));
    out.WriteLong(static_cast<int32_t>(item.GetState()));
    out.WriteLong(item.GetPriority());
    out.WritePVector3(position);
    out.WritePQuaternion(item.GetRotation());
    out.WritePVector3(item.GetScale());
    out.WritePRGBA(item.GetColor());
}

CommonRecord ReadCommon(PSerializer& in)
{
    CommonRecord record;
    record.state = static_cast<uint32_t>(in.ReadLong());
    record.priority = static_cast<uint32_t>(in.ReadLong());
    record.position = in.ReadPVector3();
    record.rotation = in.ReadPQuaternion();
    record.scale = in.ReadPVector3();
    record.colour = in.ReadPRGBA();
    return record;
}

// One light, entity or water record as read, before its item is made.
struct SceneRecord
{
    uint32_t tag = 0;
    CommonRecord common;
    PRGBA diffuse;
    float intensity = 0.0f;
    float range = 0.0f;
    PVector3 min;
    PVector3 max;
    float density = 0.0f;
    // The entity's mesh name, or the water's texture names.
    std::vector<PString> names;
};

// Sets what the common part holds; the position goes through SetPos, which a light notes as a
// change.
void ApplyCommon(PSceneItem& item, const CommonRecord& record)
{
    item.SetState(record.state);
    item.SetPriority(record.priority);
    item.SetPos(record.position);
    item.SetRotation(record.rotation);
    item.SetScale(record.scale);
    item.SetColor(record.colour);
}

// A file reader notices the end only when a read fails: a record that was cut short is damaged
// data. (A memory reader throws by itself, and reports the end once the last byte is read.)
void CheckWhole(PSerializer& in)
{
    if (dynamic_cast<PStreamSerializer*>(&in) != nullptr && in.CanRead() == 0)
    {
        PTHROW("Scene data ends inside a record");
    }
}

PMesh* FindMesh(const char* name)
{
    PMeshMgr* const meshes = PCore::GetInstance().GetMeshMgr();
    return meshes == nullptr ? nullptr : meshes->Find(name);
}

// Makes the item of a record that was read whole.
void Build(PSceneMgr& scene, const SceneRecord& record)
{
    if (record.tag == PSIT_LIGHT)
    {
        // The render system has no slot for a light beyond the last: its record is skipped.
        PLight* const light = scene.CreateLight("light");
        if (light == nullptr)
        {
            return;
        }
        ApplyCommon(*light, record.common);
        light->SetDiffuse(record.diffuse);
        light->SetIntensity(record.intensity);
        light->SetRange(record.range);
    }
    else if (record.tag == PSIT_ENTITY)
    {
        PEntity* const entity = scene.CreateEntity(nullptr);
        ApplyCommon(*entity, record.common);
        entity->SetMesh(FindMesh(record.names.front()));
    }
    else
    {
        PWater* const water = scene.CreateWater(nullptr);
        ApplyCommon(*water, record.common);
        water->SetBox(PAxisAlignedBox(record.min, record.max));
        water->SetTextureDensity(record.density);
        for (const PString& name : record.names)
        {
            water->AddTexture(name);
        }
    }
}
} // namespace

int PSceneMgr::Store(const char* fileName)
{
    DeselectAll();
    return WriteFileSerializer(fileName, [this](PSerializer& out) { Write(out); });
}

void PSceneMgr::Write(PSerializer& out)
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        PSceneItem* const item = it.Get();
        if (auto* const light = dynamic_cast<PLight*>(item))
        {
            WriteCommon(out, PSIT_LIGHT, *light, light->GetPos());
            out.WritePRGBA(light->GetDiffuse());
            out.WriteFloat(light->GetIntensity());
            out.WriteFloat(light->GetRange());
        }
        else if (auto* const entity = dynamic_cast<PEntity*>(item))
        {
            WriteCommon(out, PSIT_ENTITY, *entity, entity->GetPos());
            const PMesh* const mesh = entity->GetMesh();
            out.WritePString(mesh == nullptr ? "" : static_cast<const char*>(mesh->GetName()));
        }
        else if (auto* const water = dynamic_cast<PWater*>(item))
        {
            WriteCommon(out, PSIT_WATER, *water, water->GetPos());
            out.WritePAxisAlignedBox(water->GetBoundingBox());
            out.WriteFloat(water->GetTextureDensity());
            PArraySTL<PString*>& textures = water->GetTextures();
            out.WriteLong(static_cast<int32_t>(textures.GetSize()));
            for (PArraySTLIterator<PString*> name(textures); !name.IsEnd(); name.Next())
            {
                out.WritePString(*name.Get());
            }
        }
    }
}

void PSceneMgr::Load(const char* name)
{
    LoadFromVFSOrDisk(
        name, "scene", [this](const uint8_t* data, uint32_t size) { LoadFromBuffer(data, size); },
        [this, name] { LoadFromFile(name); });
}

void PSceneMgr::LoadFromFile(const char* fileName)
{
    PStreamSerializer in(fileName, PSerializer::READ);
    if (in.CanRead() == 0)
    {
        PString message;
        message.Format("Couldn't read file \"%s\"", fileName);
        PTHROW(message);
    }
    LoadThruSerializer(in);
}

void PSceneMgr::LoadFromBuffer(const uint8_t* data, uint32_t size)
{
    PMemSerializer in(data, size, PSerializer::READ);
    LoadThruSerializer(in);
}

void PSceneMgr::LoadThruSerializer(PSerializer& in)
{
    // Every record is read before the scene changes, so that damaged data leaves the old scene as
    // it was.
    std::vector<SceneRecord> records;
    while (in.CanRead() != 0)
    {
        // A file reader that meets the end here reads no tag, which ends the loop as any word
        // without a record does.
        SceneRecord record;
        record.tag = static_cast<uint32_t>(in.ReadLong());
        if (record.tag != PSIT_LIGHT && record.tag != PSIT_ENTITY && record.tag != PSIT_WATER)
        {
            continue;
        }
        record.common = ReadCommon(in);
        if (record.tag == PSIT_LIGHT)
        {
            record.diffuse = in.ReadPRGBA();
            record.intensity = in.ReadFloat();
            record.range = in.ReadFloat();
        }
        else if (record.tag == PSIT_ENTITY)
        {
            record.names.push_back(in.ReadPString());
        }
        else
        {
            record.min = in.ReadPVector3();
            record.max = in.ReadPVector3();
            record.density = in.ReadFloat();
            const uint32_t count = static_cast<uint32_t>(in.ReadLong());
            // Grown name by name: the count alone never sizes anything.
            for (uint32_t i = 0; i < count; ++i)
            {
                CheckWhole(in);
                record.names.push_back(in.ReadPString());
            }
        }
        CheckWhole(in);
        records.push_back(std::move(record));
    }

    Destroy();
    for (const SceneRecord& record : records)
    {
        Build(*this, record);
    }
    UpdateSelection();
}
