// A local seat's moves (seat 0 unless told otherwise) on a board of panels, each made by clicks at
// screen positions as a person makes them: the role cards and the plantation offer on the side
// panel, the estate's cells in the mayor phase, the goods of the main seat's panel, the ships and
// "Pass". After each click the model is checked for what that click had to change. The builder's
// purchase is the caller's (it needs the purchase window); without one the builder passes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Core/PControl.h"
#include "game/rules/Game.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/OpponentEstate.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/board/PlayerView.h"
#include "tests/support/game/AITestGame.h"

class BoardClicks
{
public:
    // A click at the centre of the rectangle, after which the board refreshes and draws.
    using ClickAt = std::function<void(const PRect&)>;

    BoardClicks(AITestGame& t, PControl& cello, PControl& estate, PControl& main, ClickAt click)
        : m_t(t), m_cello(cello), m_estate(estate), m_main(main), m_click(std::move(click))
    {
    }

    bool MyTurn() const { return m_t.game->currentPlayer == m_t.Seat(seat); }

    // The seat's move in the current phase.
    void Move()
    {
        Game& game = *m_t.game;
        switch (game.phase)
        {
        case -1:
            ChooseRole();
            return;
        case RoleSettler:
            Settle();
            break;
        case RoleMayor:
            PlaceColonists();
            break;
        case RoleBuilder:
            if (build)
            {
                build();
            }
            break;
        case RoleCraftsman:
            TakeExtraGood();
            return;
        case RoleTrader:
            Trade();
            break;
        case RoleCaptain:
            Ship();
            return;
        default:
            break;
        }
        if (MyTurn() && game.phase != -1)
        {
            Pass();
        }
    }

    void ClickControl(PControl& control) { m_click(control.GetAbsoluteRect(control.GetRect())); }
    void ClickCell(PControl& owner, const char* grid, int index)
    {
        auto* const cells = dynamic_cast<ItemGrid*>(owner.GetDescendant(grid));
        ASSERT_NE(cells, nullptr) << grid;
        m_click(cells->GetAbsoluteCellRect(static_cast<uint32_t>(index)));
    }

    void Pass()
    {
        const Game& game = *m_t.game;
        ASSERT_TRUE(game.CanEndTurn());
        const uint32_t counter = game.changeCounter;
        ClickControl(*m_cello.GetDescendant(PanelCello::PASS));
        EXPECT_TRUE(!MyTurn() || game.changeCounter != counter) << "the turn moved on";
    }

    // The seat whose moves are made: with several people at one computer, the one on turn.
    int32_t seat = 0;
    // The builder's purchase; the builder passes without it.
    std::function<void()> build;

    int chosen[ROLE_COUNT] = {};
    int planted = 0;
    int extraGoods = 0;
    int sales = 0;
    int shipments = 0;

private:
    Player& Me() { return *m_t.Seat(seat); }
    static int Goods(const Player& p)
    {
        int n = 0;
        for (const int32_t g : p.goods)
        {
            n += g;
        }
        return n;
    }

    void ChooseRole()
    {
        static const char* const cards[ROLE_COUNT] = {
            "RoleSettler", "RoleMayor",   "RoleBuilder",     "RoleCraftsman",
            "RoleTrader",  "RoleCaptain", "RoleProspector1", "RoleProspector2"};
        Game& game = *m_t.game;
        // Another role first each round, so that the rounds pass through every phase.
        const int order[] = {RoleSettler, RoleMayor,   RoleCraftsman,   RoleTrader,
                             RoleCaptain, RoleBuilder, RoleProspector1, RoleProspector2};
        for (int k = 0; k < ROLE_COUNT; ++k)
        {
            const int r = order[(k + game.round) % ROLE_COUNT];
            if (!game.CanChooseRole(r))
            {
                continue;
            }
            const int32_t round = game.round;
            ClickControl(*m_cello.GetDescendant(cards[r]));
            // A role whose phase ends at once may close the round, which lays the cards out anew.
            if (game.round == round)
            {
                EXPECT_EQ(game.roleCards[r], -1) << "card " << r << " taken";
                EXPECT_EQ(game.roleTaker[r], seat);
            }
            ++chosen[r];
            return;
        }
        FAIL() << "no role left to choose";
    }

    void Settle()
    {
        Game& game = *m_t.game;
        for (int slot = 0; slot < OFFER_SLOTS; ++slot)
        {
            if (game.CanTakePlantation(slot))
            {
                const int before = Me().GetPlantationCount();
                ClickCell(m_cello, PanelCello::OFFER_GRID, slot);
                EXPECT_EQ(Me().GetPlantationCount(), before + 1) << "the plantation taken";
                ++planted;
                return;
            }
        }
    }

    void PlaceColonists()
    {
        Game& game = *m_t.game;
        for (int i = 0; i < Me().GetPlantationCount() && !game.CanEndTurn(); ++i)
        {
            const Plantation* const tile = ListElementAt(Me().plantations, i);
            if (tile->occupied == 0 && tile->type != PlantationForest && Me().townColonists > 0)
            {
                const int town = Me().townColonists;
                ClickCell(m_estate, OpponentEstate::PLANTATION_GRID, i);
                EXPECT_EQ(tile->occupied, 1);
                EXPECT_EQ(Me().townColonists, town - 1);
            }
        }
        for (int i = 0; i < Me().GetBuildingCount() && !game.CanEndTurn(); ++i)
        {
            const Building* const house = ListElementAt(Me().buildings, i);
            while (house->colonists < house->slots && Me().townColonists > 0)
            {
                ClickCell(m_estate, OpponentEstate::BUILDING_GRID, i);
                ASSERT_GT(house->colonists, 0);
            }
        }
    }

    void TakeExtraGood()
    {
        Game& game = *m_t.game;
        for (int g = 0; g < GOOD_COUNT; ++g)
        {
            if (game.CanTakeExtraGood(g))
            {
                const int held = Me().goods[g];
                ClickCell(m_main, PlayerView::GOODS_GRID, g);
                EXPECT_EQ(Me().goods[g], held + 1) << "the extra good";
                ++extraGoods;
                return;
            }
        }
        FAIL() << "a craftsman's turn without a good to take";
    }

    void Trade()
    {
        Game& game = *m_t.game;
        for (int g = GOOD_COUNT - 1; g >= 0; --g)
        {
            if (game.CanSell(g))
            {
                const int held = Me().goods[g];
                const int32_t money = Me().doubloons;
                ClickCell(m_main, PlayerView::GOODS_GRID, g);
                EXPECT_EQ(Me().goods[g], held - 1) << "sold from the goods panel";
                EXPECT_EQ(Me().doubloons, money + game.GetSellPrice(g));
                EXPECT_NE(std::find(std::begin(game.tradingHouse), std::end(game.tradingHouse), g),
                          std::end(game.tradingHouse));
                ++sales;
                return;
            }
        }
    }

    void Ship()
    {
        Game& game = *m_t.game;
        if (game.storageStep != 0)
        {
            for (int g = 0; g < GOOD_COUNT && MyTurn() && game.MustDiscard(&Me()); ++g)
            {
                if (Me().goods[g] > 0)
                {
                    ClickCell(m_main, PlayerView::GOODS_GRID, g);
                }
            }
            if (MyTurn())
            {
                Pass();
            }
            return;
        }
        for (int g = 0; g < GOOD_COUNT; ++g)
        {
            for (int s = 0; s < SHIP_COUNT && game.shippedThisTurn == 0; ++s)
            {
                if (!game.CanLoadShip(&Me(), g, s))
                {
                    continue;
                }
                const int held = Goods(Me());
                ClickCell(m_main, PlayerView::GOODS_GRID, g);
                if (Goods(Me()) == held)
                {
                    EXPECT_EQ(m_t.doc.GetSelectedGood(seat), g) << "selected for the ship";
                    ClickCell(m_cello, (std::string("Ship") + std::to_string(s + 1)).c_str(), 0);
                }
                EXPECT_LT(Goods(Me()), held) << "good " << g << " shipped";
                ++shipments;
            }
        }
        if (MyTurn())
        {
            Pass();
        }
    }

    AITestGame& m_t;
    PControl& m_cello;
    PControl& m_estate;
    PControl& m_main;
    ClickAt m_click;
};
