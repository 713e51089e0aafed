// The engine's drawing toolbox over the render system: the current view, sprites by texture
// name, the mouse position and cursor, wire boxes, arrows, progress bars, and the colours and
// fonts of the tool tips. The core object builds one whenever a render system is registered.
#pragma once

#include <cstdint>
#include <memory>

#include "Core/PColor.h"
#include "Core/PFont.h"

class PAxisAlignedBox;
class PMatrix4;
class PRenderSystem;
class PVector2;
class PVector3;
class PView;

class PRenderHelper
{
public:
    explicit PRenderHelper(PRenderSystem* renderSystem);
    // Two helpers would delete the same default view.
    PRenderHelper(const PRenderHelper&) = delete;
    PRenderHelper& operator=(const PRenderHelper&) = delete;
    // Deletes the default view; views of layouts, panes and everyone else stay their owners'.
    ~PRenderHelper();

    PRenderSystem* GetRenderSystem() const { return m_renderSystem; }

    // Makes the view current: the viewport over its rectangle (in virtual units when scaled is
    // non-zero), its projection and view matrices, and the identity world matrix. The helper does
    // not take the view over.
    void SetView(PView* view, int scaled);
    PView* GetCurrentView() const { return m_currentView; }
    // Takes the view over as the application's default view (deleting an earlier one) and makes
    // it current, scaled. A user that makes a view of its own current for a while makes this one
    // current again before its view goes away.
    void SetDefaultView(PView* view);
    PView* GetDefaultView() const { return m_defaultView.get(); }

    // The mouse device's position in virtual units, as whole numbers; (0, 0) while the core has no
    // input object or mouse device yet.
    PVector2 GetMousePos() const;
    // The texture at its natural size at the mouse position (nothing without a mouse device).
    void DrawMouseCursor(const char* texture, const PRGBA& colour);
    // The texture at its natural size at pos (virtual units), through a temporary sprite.
    void DrawSprite2D(const char* texture, const PVector2& pos, const PRGBA& colour,
                      uint32_t flags);
    // A wire box through the matrix (row vector times matrix): its 12 edges for style 0, else
    // brackets a quarter of each edge long at the 8 corners. Nothing for an empty box. Lighting
    // is off while it draws and on afterwards.
    void RenderAxisAlignedBox(const PAxisAlignedBox& box, const PRGBA& colour, const PMatrix4& m,
                              int style);
    // A shaft from from to to with four barbs of length size leaning back from the tip.
    void RenderArrow(const PVector3& from, const PVector3& to, const PRGBA& fromColour,
                     const PRGBA& toColour, float size);
    // A horizontal bar at (x, y) showing fraction of width, the texture at its own texel scale
    // cut off at the bar's end rather than stretched.
    void RenderProgressBar(int32_t x, int32_t y, int32_t width, const char* texture, float fraction,
                           const PRGBA& colour);

    PRGBA ToolTipBorderColor = PRGBA::WHITE;
    PRGBA ToolTipFillColor = PRGBA(0.0f, 0.5f, 1.0f, 0.3f);
    PRGBA ToolTipTextColor = PRGBA::WHITE;
    PRGBA ToolTipTitleColor = PRGBA::BLACK;
    PFontDesc ToolTipTextFont = PFontDesc("Arial", 12, 0);
    PFontDesc ToolTipTitleFont = PFontDesc("Arial", 14, PFONT_BOLD);

private:
    PRenderSystem* m_renderSystem;        // not owned
    PView* m_currentView = nullptr;       // not owned, unless it is the default view
    std::unique_ptr<PView> m_defaultView; // owned
};
