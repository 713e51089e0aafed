// The island view's build and plant effects: the new tile fades in under a cloud of particles
// whose look comes from the "chaos." keys of the configuration file, the camera flies to it and a
// sound plays.
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PParticles.h"
#include "Core/PScene.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/screens/island/IslandView.h"

namespace
{
constexpr float TILE_FADE_MS = 1000.0f;
constexpr const char* DEFAULT_TEXTURE = "pflare2.png";
constexpr uint32_t DEFAULT_QUANTITY = 700;
// A particle count from the configuration is held to this: the count alone sizes the cloud.
constexpr uint32_t MAX_QUANTITY = 20000;
// Colours are written 0 to 255 in the configuration file.
constexpr float COLOUR_SCALE = 255.0f;

float Setting(PConfig& config, const char* key, float fallback)
{
    return config.IsSet(key) != 0 ? config.GetFloat(key, 0) : fallback;
}

float ColourSetting(PConfig& config, const char* key, float fallback)
{
    return config.IsSet(key) != 0 ? config.GetFloat(key, 0) / COLOUR_SCALE : fallback;
}

// The four components of "chaos.<name>.r" and so on, held in 0 to 1.
PRGBA ColourRange(PConfig& config, const char* name, const PRGBA& fallback)
{
    const PString prefix = PString("chaos.") + name;
    PRGBA colour(ColourSetting(config, prefix + ".r", fallback.r),
                 ColourSetting(config, prefix + ".g", fallback.g),
                 ColourSetting(config, prefix + ".b", fallback.b),
                 ColourSetting(config, prefix + ".a", fallback.a));
    colour.Clamp();
    return colour;
}
} // namespace

void IslandView::ShowEvent(const PlantationEvent& event)
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr || event.seat == -1 || event.seat != doc->SelectedIsland)
    {
        return;
    }
    RefreshSlots();
    if (event.plantation != -1)
    {
        // The k-th plantation stands on the k-th plantation slot.
        if (PSceneItem* const slot = SlotAt(PSS_PLANTATION_SLOT, event.plantation); slot != nullptr)
        {
            Celebrate(slot, "chaos.texture_plantation", "sound/plant.wav");
        }
    }
    if (event.building != -1)
    {
        const Player* const player = doc->GetGame()->GetPlayer(event.seat);
        const Building* const building =
            player != nullptr ? ListElementAt(player->buildings, event.building) : nullptr;
        if (building == nullptr)
        {
            return;
        }
        // Large and small buildings fill their own rows of slots.
        int32_t n = 0;
        for (ListIterator<Building> it(player->buildings);
             it.HasCurrent() && it.Current() != building; it.Next())
        {
            n += it.Current()->IsLarge() == building->IsLarge() ? 1 : 0;
        }
        const uint32_t kind = building->IsLarge() != 0 ? PSS_BIG_BUILDING_SLOT : PSS_BUILDING_SLOT;
        if (PSceneItem* const slot = SlotAt(kind, n); slot != nullptr)
        {
            Celebrate(slot, "chaos.texture_building", "sound/build.wav");
        }
    }
}

void IslandView::Celebrate(PSceneItem* slot, const char* textureKey, const char* sound)
{
    slot->SetAlphaFading(1, TILE_FADE_MS);
    PAxisAlignedBox box = slot->GetBoundingBox();
    box.Move(slot->GetPos());
    PConfig& config = *PCore::GetInstance().GetConfig();
    const PString texture =
        config.IsSet(textureKey) != 0 ? config.GetString(textureKey, 0) : PString(DEFAULT_TEXTURE);
    MakeParticles(box, texture);
    FlyTo(slot);
    PlaySample(sound, false);
}

void IslandView::MakeParticles(const PAxisAlignedBox& box, const char* texture)
{
    PParticles* const particles = PCore::GetInstance().GetSceneMgr()->CreateParticles("chaos");
    PConfig& config = *PCore::GetInstance().GetConfig();
    particles->gravity =
        PVector3(Setting(config, "chaos.gravity.x", 0.0f), Setting(config, "chaos.gravity.y", 0.0f),
                 Setting(config, "chaos.gravity.z", 0.0f));
    particles->positionMin = box.GetMin();
    particles->positionMax = box.GetMax();
    particles->velocityMin = PVector3(-1.0f, -1.0f, -1.0f);
    particles->velocityMax = PVector3(1.0f, 1.0f, 1.0f);
    particles->sizeMin = Setting(config, "chaos.particleSizeMin", 1.5f);
    particles->sizeMax = Setting(config, "chaos.particleSizeMax", 2.0f);
    particles->colourMin = ColourRange(config, "colorMin", PRGBA(0.5f, 0.5f, 0.5f, 0.6f));
    particles->colourMax = ColourRange(config, "colorMax", PRGBA(1.0f, 1.0f, 1.0f, 0.8f));
    particles->lifeMin = Setting(config, "chaos.lifeTimeMin", 1.0f);
    particles->lifeMax = Setting(config, "chaos.lifeTimeMax", 7.0f);
    particles->looping =
        config.IsSet("chaos.looping") != 0 ? config.GetBool("chaos.looping", 0) : 0;
    particles->texture = texture;
    particles->speed = Setting(config, "chaos.speed", 0.01f);
    particles->Make(config.GetCount("chaos.quantity", DEFAULT_QUANTITY, MAX_QUANTITY));
}
