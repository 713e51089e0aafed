// The height-map surface: a visual aid for scene editing.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/PSceneItem.h"

// A regular grid of heights shown as a translucent sheet with its grid lines over it. Column i of
// row j stands at (i x spacing.x, height, j x spacing.y) in the item's own coordinates.
class PSurface : public PSceneItem
{
public:
    explicit PSurface(const char* name = nullptr);

    uint32_t GetItemType() const override { return PSIT_SURFACE; }

    // Empties the map and the box and puts the spacing back to DEFAULT_SPACING.
    void Destroy();
    // Destroy, then copies width x height heights, row after row, from the caller's array.
    void SetMap(uint32_t width, uint32_t height, const float* heights);
    // The heights, row after row; changing them in place leaves the box as it was.
    float* GetHMap() { return m_heights.empty() ? nullptr : m_heights.data(); }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    void SetSpacing(const PVector2& spacing);
    PVector2 GetSpacing() const { return m_spacing; }
    void SetFillColor(const PRGBA& colour) { m_fillColour = colour; }
    PRGBA GetFillColor() const { return m_fillColour; }

    PAxisAlignedBox GetBoundingBox() override { return m_box; }
    // Draws in every style.
    void Render(PRM_STYLE style) override;

    static const PVector2 DEFAULT_SPACING;
    static const PRGBA LINE_COLOUR;
    static const PRGBA FILL_COLOUR;

private:
    PVector3 GridPoint(uint32_t i, uint32_t j) const;
    void CalcBoundingBox();

    PAxisAlignedBox m_box;
    PVector2 m_spacing = DEFAULT_SPACING;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<float> m_heights;
    PRGBA m_fillColour = FILL_COLOUR;
};
