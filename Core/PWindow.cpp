/*
 * A control with an optional background sprite, which it owns, replaces through SetBackGrnd and
 * draws beneath whatever PControl::Render draws. It can take its rectangle from the sprite's size.
 */
#include "Core/PWindow.h"

#include "Core/PSprite.h"

namespace
{
PRect BackgroundRect(const PVector2& pos, const char* background)
{
    if (background == nullptr)
    {
        return PRect::EMPTY;
    }
    PRect rect = PSprite2D(background).GetRect();
    rect.Move(pos);
    return rect;
}
} // namespace

PWindow::PWindow(PControl* parent, const char* name, const PRect& rect, const char* background)
    : PControl(parent, name, rect)
{
    SetBackGrnd(background);
    if (parent != nullptr)
    {
        parent->SetFocus(this);
    }
    Opaque(1);
}

// The sprite is built twice: a temporary one supplies the size, then the delegated constructor
// creates the one that is kept. A null background gives the empty rectangle.
PWindow::PWindow(PControl* parent, const char* name, const PVector2& pos, const char* background)
    : PWindow(parent, name, BackgroundRect(pos, background), background)
{
}

PWindow::~PWindow()
{
    delete m_background;
    m_background = nullptr;
}

void PWindow::SetBackGrnd(const char* file)
{
    delete m_background;
    m_background = nullptr;
    if (file != nullptr)
    {
        m_background = new PSprite2D(file);
    }
}

void PWindow::Render()
{
    if (m_background != nullptr)
    {
        PRGBA colour = GetColor();
        // Scales the colour's own alpha, so a control alpha of 0.5 halves it.
        colour.a *= GetAlpha();
        const uint32_t flags =
            (GetState() & PCS_OPAQUE) != 0 ? static_cast<uint32_t>(PSPRITE_OPAQUE) : 0u;
        m_background->Render(GetAbsoluteRect(GetRect()), colour, flags);
    }
    PControl::Render();
}
