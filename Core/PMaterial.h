// Materials: how a surface takes light (four colours, a specular power, three switches and a
// texture name), and the engine's list of them with its binary file "materials.dat".
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PBaseItem.h"
#include "Core/PColor.h"
#include "Core/PString.h"

class PSerializer;
class PTexture;

// Switches of the material state; the other bits are free for SetState and ChangeState.
enum PMATERIAL_STATE : uint32_t
{
    PMAT_UNLIT = 1,
    PMAT_TWOSIDED = 2,
    PMAT_TRANSPARENT = 4
};

class PMaterial : public PBaseItem
{
public:
    // Diffuse from the argument; ambient, specular and emissive black; power 0; state 0; no
    // texture.
    explicit PMaterial(const PRGBA& diffuse = PRGBA::WHITE);
    PMaterial(const PRGBA& ambient, const PRGBA& diffuse, const PRGBA& specular,
              const PRGBA& emissive, float power);
    PMaterial(const PMaterial&) = default;
    PMaterial& operator=(const PMaterial&) = default;
    ~PMaterial() override = default;

    void SetAmbient(const PRGBA& colour) { m_ambient = colour; }
    PRGBA GetAmbient() const { return m_ambient; }
    void SetDiffuse(const PRGBA& colour) { m_diffuse = colour; }
    PRGBA GetDiffuse() const { return m_diffuse; }
    void SetSpecular(const PRGBA& colour) { m_specular = colour; }
    PRGBA GetSpecular() const { return m_specular; }
    void SetEmissive(const PRGBA& colour) { m_emissive = colour; }
    PRGBA GetEmissive() const { return m_emissive; }
    void SetPower(float power) { m_power = power; }
    float GetPower() const { return m_power; }

    // Non-zero sets the switch, zero clears it; the queries answer the switch's own bit (1, 2 or
    // 4) or 0.
    void SetUnlit(int on) { SetFlag(PMAT_UNLIT, on); }
    uint32_t IsUnlit() const { return m_state & PMAT_UNLIT; }
    void SetTwoSided(int on) { SetFlag(PMAT_TWOSIDED, on); }
    uint32_t IsTwoSided() const { return m_state & PMAT_TWOSIDED; }
    void SetTransparent(int on) { SetFlag(PMAT_TRANSPARENT, on); }
    uint32_t IsTransparent() const { return m_state & PMAT_TRANSPARENT; }
    void SetState(uint32_t state) { m_state = state; }
    uint32_t GetState() const { return m_state; }
    // state = (state AND NOT remove) OR add.
    void ChangeState(uint32_t remove, uint32_t add) { m_state = (m_state & ~remove) | add; }

    // Null gives an empty name (no texture).
    void SetTextureName(const char* name) { m_textureName = name; }
    PString GetTextureName() const { return m_textureName; }
    // The texture from the texture manager, loaded with mipmaps on first use; null when the
    // material has no texture name. Asked anew on every call.
    PTexture* GetTexture() const;

private:
    void SetFlag(uint32_t flag, int on)
    {
        m_state = on != 0 ? (m_state | flag) : (m_state & ~flag);
    }

    PRGBA m_ambient;
    PRGBA m_diffuse;
    PRGBA m_specular;
    PRGBA m_emissive;
    float m_power = 0.0f;
    uint32_t m_state = 0;
    PString m_textureName;
};

// The engine's material list; it owns its materials.
//
// The material list file is little-endian, without header: a 32-bit count, then that many records
// of the name (16-bit length and bytes), ambient, diffuse, specular and emissive (four floats
// each: alpha, red, green, blue), the power (float), the state (32 bits) and the texture name
// (16-bit length and bytes): 76 bytes plus the two names.
class PMaterialMgr
{
public:
    PMaterialMgr() = default;
    // Two managers would delete the same materials.
    PMaterialMgr(const PMaterialMgr&) = delete;
    PMaterialMgr& operator=(const PMaterialMgr&) = delete;
    ~PMaterialMgr();

    PArraySTL<PMaterial*>& GetMaterials() { return m_materials; }
    // Appends the material and takes it over; a null pointer is ignored.
    void Add(PMaterial* material);
    // The first material whose name, or texture name, equals the argument exactly; else null.
    PMaterial* Get(const char* name);
    PMaterial* GetByTexture(const char* textureName);
    // Removes the material from the list and deletes it; a material that is not in the list is
    // left alone (it belongs to someone else).
    void Remove(PMaterial* material);
    // Deletes every material and empties the list.
    void Destroy();

    // Replace the whole list by the one read, from the virtual file system when it holds the
    // name, else from the disk. A missing or damaged file throws PException and leaves the list
    // as it was.
    void Load(const char* name);
    void LoadFromFile(const char* fileName);
    // The caller keeps the block.
    void LoadFromBuffer(const uint8_t* data, uint32_t size);
    // Writes the list: 1 when the whole file was written, 0 when it could not be. The file is
    // replaced only once it is complete: a failed store leaves the old file as it was.
    int Store(const char* fileName) const;

    // Bytes of a record with two empty names.
    static constexpr uint32_t MIN_RECORD_SIZE = 76;

private:
    // Reads a whole list of size bytes from the serializer's current position and replaces the
    // list with it; on a damaged list it throws and changes nothing.
    void LoadThruSerializer(PSerializer& serializer, uint32_t size);
    // The stored list, through the serializer.
    void Write(PSerializer& serializer) const;

    PArraySTL<PMaterial*> m_materials; // owned
};
