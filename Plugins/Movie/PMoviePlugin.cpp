// The movie plug-in's entry points: it registers its one player factory in the engine core.
#include "Core/PCore.h"
#include "Movie/PDShowFilmDeck.h"

namespace
{
PDShowFilmDeckFactory* gFactory = nullptr; // owned; the core only points to it
}

extern "C" void PStartPlugin()
{
    // A second start replaces the first factory once the core points to the new one.
    PDShowFilmDeckFactory* const previous = gFactory;
    gFactory = new PDShowFilmDeckFactory;
    PCore::GetInstance().SetFilmDeckFactory(gFactory);
    delete previous;
}

extern "C" void PStopPlugin()
{
    // The core's pointer is left alone: the plug-ins are stopped while the core is deleted.
    delete gFactory;
    gFactory = nullptr;
}
