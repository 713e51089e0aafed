// The board's panels over the recording render system: the board fixture with the panels' real
// layout scripts (read from the source tree), every picture and hit mask they name, a snapshot of
// the game to prove that a click changed nothing, and helpers that hand a panel an action or a
// press as the window above it would.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/PEvent.h"
#include "support/PngWriter.h"
#include "tests/support/game/BoardFixture.h"

class PanelFixture : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        PutScripts({"MainPlayerView", "OpponentView", "PanelCello"});
        for (const std::string& name : PanelPictures())
        {
            Image(name, 32, 32);
        }
        Image("dublon_maly.png", 20, 20);
        Image("p_00b_bezbeczek.png", 644, 59);
        Image("p_00_bezbeczek_desat.png", 644, 59);
        Image("fazy_frame.png", 314, 310);
        Image("plant_frame.png", 320, 76);
        Image("menu3d/interface_3d_prawe_tlo.png", 512, 768);
        for (const char* mask : {"gouv_mask.png", "gui/button_small_mask.png"})
        {
            Mask(mask, 32, 32);
        }
        Mask("goods_mask.png", 160, 44);
        Mask("f_card_mask.png", 80, 100);
        // The side panel takes the pointer right of its first 180 columns, as its picture does.
        const std::vector<std::string> cello(768, std::string(180, '.') + std::string(332, '#'));
        for (const char* mask : {"cello_mask.png", "menu3d/interface_3d_prawe_tlo_mask.png"})
        {
            archive->Put(mask, testpng::Mask(cello));
        }
    }

    // The screens' real layout scripts, read from the source tree.
    void PutScripts(std::initializer_list<const char*> screens)
    {
        for (const char* screen : screens)
        {
            std::ifstream file(std::string(QEL_SELVAN_SCRIPTS) + "/" + screen + ".lua");
            std::ostringstream text;
            text << file.rdbuf();
            archive->Put(std::string("lua/") + screen + ".lua", text.str());
        }
    }

    static std::vector<std::string> PanelPictures()
    {
        std::vector<std::string> names = {"gouv.png",
                                          "gouv_desaturated.png",
                                          "vp.png",
                                          "vp_frame.png",
                                          "vp_desaturated.png",
                                          "vp_upper.png",
                                          "vp_upper_frame.png",
                                          "gui/ship_colonists.png",
                                          "gui/ship_cargo.png",
                                          "gui/trading_house.png"};
        for (int i = 1; i <= 7; ++i)
        {
            names.push_back(Numbered("ikona_f_%2.2d_sp.png", i));
            names.push_back(Numbered("ikona_f_%2.2d_n.png", i));
        }
        for (int i = 1; i <= 4; ++i)
        {
            names.push_back(Numbered("p_%2.2db_bezbeczek.png", i));
            names.push_back(Numbered("p_%2.2da_bezbeczek_desat.png", i));
        }
        for (int card : {1, 2, 3, 4, 6, 9, 7, 8})
        {
            for (const char* suffix : {".png", "c.png", "_00.png", "_01.png", "_02.png"})
            {
                names.push_back(Numbered("f_%2.2d", card) + suffix);
            }
        }
        for (int i = 0; i <= 3; ++i)
        {
            names.push_back(Numbered("gui/button_small_%2.2d.png", i));
        }
        return names;
    }

    // A hit mask set everywhere.
    void Mask(const std::string& name, uint32_t width, uint32_t height)
    {
        archive->Put(name,
                     testpng::Mask(std::vector<std::string>(height, std::string(width, '#'))));
    }

    // The action (700 by default) of the named control with the element index, handed to target.
    static int Act(PControl& target, const char* source, uint32_t index = 0,
                   uint32_t id = AE_ACTION_PERFORMED)
    {
        PActionEvent event(id, nullptr, 0);
        event.SetSrcName(source);
        event.SetSrcExt(index);
        return target.ActionPerformed(&event);
    }

    // A press of the primary button at the point, handed to target.
    static void Press(PControl& target, float x, float y)
    {
        PMouseEvent event(ME_MOUSE_PRESSED, x, y, 0, 0, 0, 0, 0, 0);
        target.MousePressed(&event);
    }

    // Each named child of the panel has a size, lies inside the panel and overlaps neither the
    // other named children nor the children the program places itself.
    static void ExpectLaidOut(PControl& panel, const std::vector<const char*>& scripted,
                              const std::vector<const char*>& programs)
    {
        const PRect outer = panel.GetAbsoluteRect(panel.GetRect());
        std::vector<std::pair<std::string, PRect>> placed;
        for (const char* name : programs)
        {
            PControl* const control = panel.GetDescendant(name);
            ASSERT_NE(control, nullptr) << name;
            placed.emplace_back(name, control->GetAbsoluteRect(control->GetRect()));
        }
        for (const char* name : scripted)
        {
            PControl* const control = panel.GetDescendant(name);
            ASSERT_NE(control, nullptr) << name;
            const PRect r = control->GetAbsoluteRect(control->GetRect());
            EXPECT_GT(r.GetWidth(), 0.0f) << name;
            EXPECT_GT(r.GetHeight(), 0.0f) << name;
            EXPECT_TRUE(r.x1 >= outer.x1 && r.y1 >= outer.y1 && r.x2 <= outer.x2 &&
                        r.y2 <= outer.y2)
                << name << " " << RectText(r);
            for (const auto& [other, o] : placed)
            {
                EXPECT_TRUE(r.x2 <= o.x1 || o.x2 <= r.x1 || r.y2 <= o.y1 || o.y2 <= r.y1)
                    << name << " " << RectText(r) << " overlaps " << other << " " << RectText(o);
            }
            placed.emplace_back(name, r);
        }
    }

    // The text of the named child of the control.
    static std::string TextOf(PControl& owner, const char* child)
    {
        PControl* const control = owner.GetDescendant(child);
        return control != nullptr ? std::string(control->GetText()) : "<none>";
    }
};
