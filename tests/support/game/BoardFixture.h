// The board's building blocks over the recording render system: an application for the language
// texts, a started game in a document whose seat 0 is a local human, every picture the item
// cells draw, and the drawn sprites and texts in a compact form.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Core/PTexture.h"
#include "game/app/AppHelpers.h"
#include "game/app/HighScores.h"
#include "game/screens/board/ItemCell.h"
#include "support/WidgetFixture.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

class BoardFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        *GetOptions() = GameOptions();
        for (const std::string& name : ItemPictures())
        {
            Image(name, 30, 30);
        }
        t.Seat(0)->SetSeatType(SeatLocalHuman);
        t.doc.MainPlayer = 0;
        t.doc.GamePlayer = 0;
        UseKeyLanguage({"Corn", "Indigo", "Sugar", "Tobacco", "Coffee", "Ship", "PlayerGoods", "PlayerGoods.Discard",
                        "1st", "2nd", "5th", "Hacienda", "Hacienda.Tip", "Harbor.ListTip",
                        "Harbor.LongName", "Plantation.Corn.Tip", "PlantationSlots"});
    }
    void TearDown() override
    {
        *GetOptions() = GameOptions();
        PControl::DebugMode = false;
        WidgetFixture::TearDown();
    }

    static std::vector<std::string> ItemPictures()
    {
        std::vector<std::string> names = {
            "becz_shadow.png",          "becz_shadow_frame.png", "becz_rotting.png",
            "ramka_plan_m.png",         "kolo_01a.png",          "kolo_01b.png",
            "kolo_01a_desaturated.png", "ludek_bud.png",         "ludek_bud_a.png",
            "hacienda_frame.png",       "building_frame.png",    "b_buildingname_l_d.png"};
        for (int i = 1; i <= 5; ++i)
        {
            names.push_back(Numbered("becz_%2.2d_cien.png", i));
            names.push_back(Numbered("becz_%2.2d_podswietlenie_cien.png", i));
            names.push_back(Numbered("menu_wyniki/t_pl%2.2d.png", i));
        }
        for (int i = 1; i <= 7; ++i)
        {
            names.push_back(Numbered("plan_m_%2.2d.png", i));
            for (const char* state : {"", "a", "b"})
            {
                names.push_back(Numbered("plan_d_%2.2d", i) + state + ".png");
            }
        }
        for (int type = 0; type < BUILDING_COUNT; ++type)
        {
            const std::string key = ItemCell::BuildingKey(type);
            for (const char* suffix : {"_s", "", "_d", "_l"})
            {
                names.push_back("b_" + key + suffix + ".png");
            }
        }
        return names;
    }

    static std::string Numbered(const char* format, int n)
    {
        char text[64];
        std::snprintf(text, sizeof(text), format, n);
        return text;
    }

    // Every sprite drawn since the last call as "picture x y alpha", then forgotten.
    std::vector<std::string> Sprites()
    {
        std::vector<std::string> out;
        for (const RecordedSprite& s : rs->sprites)
        {
            char line[160];
            std::snprintf(line, sizeof(line), "%s %ld %ld %g", s.texture->GetName().Str().c_str(),
                          static_cast<long>(s.dst.left), static_cast<long>(s.dst.top), s.colour.a);
            out.push_back(line);
        }
        rs->sprites.clear();
        rs->texts.clear();
        return out;
    }

    // Every text drawn since the last call as "text x y halign", then forgotten.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const RecordedText& text : rs->texts)
        {
            out.push_back(text.text + " " + std::to_string(text.x) + " " + std::to_string(text.y) +
                          " " + std::to_string(text.horizontalAlign));
        }
        rs->texts.clear();
        rs->sprites.clear();
        return out;
    }

    BareApp app;
    UserFolder user;
    AITestGame t{3};
};
