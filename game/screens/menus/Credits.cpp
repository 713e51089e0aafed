/*
 * Scrolls a tall credits picture through a clipping area in an endless loop until Cancel brings
 * back the main menu. OnLoop moves the page, wraps it and picks the picture for the current
 * language.
 */
#include "game/screens/menus/Credits.h"

#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PStatic.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"

namespace
{
constexpr const char* CREDIT_PAGES[] = {"royaltiez_en.png", "royaltiez_de.png", "royaltiez_ru.png"};
constexpr uint32_t PAGE_COUNT = sizeof(CREDIT_PAGES) / sizeof(CREDIT_PAGES[0]);
constexpr const char* CANCEL = "Cancel";
} // namespace

const char* Credits::PageFor(uint32_t language)
{
    // Languages count from 1: 2 takes index 1, while 0 or 4 falls back to the first page.
    return language >= 1 && language <= PAGE_COUNT ? CREDIT_PAGES[language - 1] : CREDIT_PAGES[0];
}

Credits::Credits(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    PControl* area = GetDescendant(CLIPPER);
    if (area == nullptr)
    {
        // Without a clipper in the layout, the window itself bounds the scrolling.
        area = this;
    }
    m_page = new PStatic(area, PAGE, PVector2::ZERO, PageFor(1), nullptr);
    const PRect bounds = area->GetRect();
    m_page->MoveTo(PVector2(bounds.x1, bounds.y2 + START_BELOW));
}

Credits::~Credits() = default;

void Credits::OnLoop(float dt)
{
    const float speed = PCore::GetInstance().GetConfig()->GetFloat(SPEED_KEY, 0);
    // With no configured speed the default 0 leaves the page standing.
    m_page->Move(PVector2(0.0f, -speed * dt / SPEED_UNIT_MS));

    const PVector2 origin = m_page->GetOrigin();
    const PRect bounds = m_page->GetParent()->GetRect();
    const float height = m_page->GetRect().GetHeight();
    if (origin.y > bounds.y2)
    {
        // Serves a page moving down, as a negative speed makes it.
        m_page->MoveTo(PVector2(origin.x, bounds.y1 - height));
    }
    else if (origin.y < bounds.y1 - height)
    {
        // In an area from 100 to 500, a page 1000 high re-enters at 500 once its top passes -900.
        m_page->MoveTo(PVector2(origin.x, bounds.y2));
    }
    // Set each frame, so a language change shows at once.
    m_page->SetBmp(PageFor(mLangMgr.GetCurrentLang()));
}

int Credits::ActionPerformed(PActionEvent* event)
{
    if (PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (event->GetSrcName() != CANCEL)
    {
        return 0;
    }
    ReplaceScreen(this, OpenNew<MenuMain>);
    return 1;
}
