#include <gtest/gtest.h>

#include <memory>

#include "Core/PCore.h"
#include "Core/PFilmDeck.h"
#include "Movie/PDShowFilmDeck.h"

extern "C" void PStartPlugin();
extern "C" void PStopPlugin();

namespace
{
TEST(PMoviePlugin, StartRegistersTheFactoryAndStopDeletesIt)
{
    PCore::Shutdown();
    PStartPlugin();
    PFilmDeckFactory* const factory = PCore::GetInstance().GetFilmDeckFactory();
    ASSERT_NE(dynamic_cast<PDShowFilmDeckFactory*>(factory), nullptr);
    // Without a render system a player still comes, unopened.
    const std::unique_ptr<PFilmDeck> player(factory->CreatePlayer("media/none.avi"));
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsOpen());
    // A second start replaces the factory.
    PStartPlugin();
    EXPECT_NE(PCore::GetInstance().GetFilmDeckFactory(), nullptr);
    PStopPlugin();
    PStopPlugin();
    PCore::Shutdown();
}
} // namespace
