#include "Core/PFilmDeck.h"

// Out of line so that the engine library holds the two classes' type information.
PFilmDeck::~PFilmDeck() = default;
PFilmDeckFactory::~PFilmDeckFactory() = default;
