#include "game/rules/Game.h"

#include <algorithm>

namespace
{
// Factory doubloons by kinds produced: 2 to 4 kinds give kinds - 1, all five give 5.
int32_t FactoryBonus(int32_t kinds)
{
    if (kinds >= GOOD_COUNT)
    {
        return 5;
    }
    return kinds >= 2 ? kinds - 1 : 0;
}

// Production commands by kinds produced (1 to 5), plain and with the Aqueduct wording.
constexpr int32_t PRODUCTION_COMMANDS[GOOD_COUNT] = {LogCraftsman, LogCraftsman2, LogCraftsman3,
                                                     LogCraftsman4, LogCraftsman5};
constexpr int32_t AQUEDUCT_COMMANDS[GOOD_COUNT] = {LogAqueductProduction, LogAqueductProduction2,
                                                   LogAqueductProduction3, LogAqueductProduction4,
                                                   LogAqueductProduction5};
} // namespace

void Game::Produce()
{
    if (guesthouseRound != 0)
    {
        guesthouseRound = 0;
    }
    else if (StartGuesthouse())
    {
        return;
    }
    for (int32_t i = 0, seat = actingPlayer; i < playerCount; ++i, seat = NextSeat(seat))
    {
        Player* const player = GetPlayer(seat);
        int32_t got[GOOD_COUNT] = {};
        int32_t kinds = 0;
        bool aqueduct = false;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            const int32_t want = player->GetProduction(good);
            got[good] = TakeGoods(player, good, want);
            kinds += got[good] > 0 ? 1 : 0;
            aqueduct = aqueduct || (player->HasAqueductBonus(good) && got[good] == want);
        }
        if (kinds == 0)
        {
            continue;
        }
        LogProduction(seat, got, aqueduct);
        const int32_t factory = player->HasOccupied(Factory) ? FactoryBonus(kinds) : 0;
        if (factory > 0)
        {
            player->doubloons += factory;
            Log(LogCraftsmanFactory, {LogParam::Seat(seat), LogParam::Number(factory)});
        }
        if (seat == roleChooser)
        {
            std::copy(got, got + GOOD_COUNT, chooserProduction);
        }
        else
        {
            ApplySpecialtyFactory(seat, got);
        }
    }
    int32_t choices = 0;
    int32_t only = -1;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (CanTakeExtraGood(good))
        {
            ++choices;
            only = good;
        }
    }
    if (choices == 1)
    {
        TakeExtraGood(only);
        TakeExtraGood(only);
    }
    if (choices <= 1)
    {
        EndPhase();
    }
}

void Game::LogProduction(int32_t seat, const int32_t got[GOOD_COUNT], bool aqueduct)
{
    LogParam params[1 + 2 * GOOD_COUNT];
    int32_t count = 0;
    params[count++] = LogParam::Seat(seat);
    int32_t kinds = 0;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (got[good] > 0)
        {
            params[count++] = LogParam::Number(got[good]);
            params[count++] = LogParam::Good(good);
            ++kinds;
        }
    }
    const int32_t command = (aqueduct ? AQUEDUCT_COMMANDS : PRODUCTION_COMMANDS)[kinds - 1];
    LogEntry* const entry = new LogEntry(command);
    for (int32_t i = 0; i < count; ++i)
    {
        entry->AddParam(params[i]);
    }
    AddLogEntry(entry);
}

int32_t Game::TakeGoods(Player* player, int32_t good, int32_t n)
{
    if (player == nullptr || !IsGood(good))
    {
        return 0;
    }
    const int32_t moved = std::max(0, std::min(n, goodsSupply[good]));
    goodsSupply[good] -= moved;
    player->goods[good] += moved;
    return moved;
}

int Game::CanTakeExtraGood(int32_t good) const
{
    return phase == RoleCraftsman && IsActingSeatValid() && IsRoleChooserActing() &&
                   guesthouseRound == 0 && IsGood(good) && goodsSupply[good] > 0 &&
                   currentPlayer != nullptr && currentPlayer->GetProduction(good) > 0 &&
                   (extraGoodsTaken == 0 || (extraGoodsTaken == 1 && CurrentHas(Library)))
               ? 1
               : 0;
}

int Game::TakeExtraGood(int32_t good)
{
    if (!CanTakeExtraGood(good))
    {
        return 0;
    }
    TakeGoods(currentPlayer, good, 1);
    ++chooserProduction[good];
    Log(extraGoodsTaken == 1 ? LogLibraryCraftsman : LogCraftsmanPrivilege,
        {LogParam::Seat(actingPlayer), LogParam::Good(good)});
    ++extraGoodsTaken;
    return 1;
}

void Game::ApplySpecialtyFactory(int32_t seat, const int32_t received[GOOD_COUNT])
{
    const Player* const player = GetPlayer(seat);
    if (player == nullptr || !player->HasOccupied(SpecialtyFactory))
    {
        return;
    }
    const int32_t most = *std::max_element(received + GoodIndigo, received + GOOD_COUNT);
    if (most - 1 > 0)
    {
        GetPlayer(seat)->doubloons += most - 1;
        Log(LogSpecialtyFactory, {LogParam::Seat(seat), LogParam::Number(most - 1)});
    }
}

int Game::HasTradingHouseRoom() const
{
    for (const int32_t place : tradingHouse)
    {
        if (place < 0)
        {
            return 1;
        }
    }
    return 0;
}

int Game::CanSell(int32_t good) const
{
    if (phase != RoleTrader || soldThisTurn != 0 || !IsGood(good) || currentPlayer == nullptr ||
        currentPlayer->goods[good] <= 0 || !HasTradingHouseRoom())
    {
        return 0;
    }
    if (CurrentHas(Office))
    {
        return 1;
    }
    return std::find(tradingHouse, tradingHouse + TRADING_HOUSE_PLACES, good) ==
                   tradingHouse + TRADING_HOUSE_PLACES
               ? 1
               : 0;
}

int32_t Game::GetSellPrice(int32_t good) const
{
    int32_t price = good;
    if (IsRoleChooserActing())
    {
        price += CurrentHas(Library) ? 2 : 1;
    }
    price += CurrentHas(SmallMarket) ? 1 : 0;
    price += CurrentHas(LargeMarket) ? 2 : 0;
    return price;
}

int Game::Sell(int32_t good)
{
    if (!CanSell(good))
    {
        return 0;
    }
    const int32_t price = GetSellPrice(good);
    const bool office = std::find(tradingHouse, tradingHouse + TRADING_HOUSE_PLACES, good) !=
                        tradingHouse + TRADING_HOUSE_PLACES;
    --currentPlayer->goods[good];
    currentPlayer->doubloons += price;
    *std::find(tradingHouse, tradingHouse + TRADING_HOUSE_PLACES, -1) = good;
    soldThisTurn = 1;
    Log(office ? LogTraderOffice : LogTrader,
        {LogParam::Seat(actingPlayer), LogParam::Good(good), LogParam::Number(price)});
    return 1;
}

int Game::CanUseTradingPost() const
{
    return phase == RoleTrader && soldThisTurn == 0 && CurrentHas(TradingPost) &&
                   currentPlayer->HasGoods()
               ? 1
               : 0;
}

int Game::SellTradingPost(int32_t good)
{
    if (phase != RoleTrader || soldThisTurn != 0 || !CurrentHas(TradingPost) || !IsGood(good) ||
        currentPlayer->goods[good] <= 0)
    {
        return 0;
    }
    const int32_t price = good + (IsRoleChooserActing() ? 1 : 0);
    --currentPlayer->goods[good];
    ++goodsSupply[good];
    currentPlayer->doubloons += price;
    tradingPostGood = good;
    soldThisTurn = 1;
    Log(LogTradingPost,
        {LogParam::Seat(actingPlayer), LogParam::Good(good), LogParam::Number(price)});
    return 1;
}

int Game::CanTrade() const
{
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (CanSell(good))
        {
            return 1;
        }
    }
    return CanUseTradingPost();
}

void Game::EmptyTradingHouseIfFull()
{
    if (HasTradingHouseRoom())
    {
        return;
    }
    for (int32_t& place : tradingHouse)
    {
        ++goodsSupply[place];
        place = -1;
    }
    Log(LogTradingHouseEmptied);
}
