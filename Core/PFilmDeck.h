// The movie-player factory that the movie plug-in creates. Only its life cycle exists so far; the
// players come with the movie code.
#pragma once

class PFilmDeckFactory
{
public:
    PFilmDeckFactory() = default;
    PFilmDeckFactory(const PFilmDeckFactory&) = delete;
    PFilmDeckFactory& operator=(const PFilmDeckFactory&) = delete;
    virtual ~PFilmDeckFactory() = default;
};
