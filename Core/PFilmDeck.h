// Movie players. The engine declares them; the movie plug-in implements them and registers its
// one factory in the engine core object. The engine itself plays nothing.
#pragma once

#include <cstdint>

#include "win32/Win32Types.h"

class PTexture;

// A player of one video file, drawing its frames into the rendered frame through a texture of
// its own. Whoever called CreatePlayer owns it.
class PFilmDeck
{
public:
    PFilmDeck() = default;
    PFilmDeck(const PFilmDeck&) = default;
    PFilmDeck& operator=(const PFilmDeck&) = default;
    // Stops and releases the player and its texture.
    virtual ~PFilmDeck();

    // The file was opened and the video path built.
    virtual bool IsOpen() = 0;
    // Draws the latest delivered frame stretched into dst (device pixels), white-modulated and
    // bilinear-filtered, cropped to the video's part of the texture; safe while frames arrive.
    virtual void DrawFrame(const RECT& dst) = 0;
    // Starts or continues playback.
    virtual void Play() = 0;
    // Stops playback and rewinds to the start.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    // The same as Play.
    virtual void Resume() = 0;
    // True while the movie runs: false when not open, not playing or without frame event; at the
    // stream's end it pauses and returns false; other stream notifications are consumed.
    virtual bool Update() = 0;
    // Hundredths of a decibel, 0 loudest.
    virtual void SetVolume(int32_t volume) = 0;
    // The texture the frames are copied into; null without video.
    virtual PTexture* GetTexture() = 0;
    virtual uint32_t GetWidth() = 0;
    virtual uint32_t GetHeight() = 0;
    // Frames per second; 0 without video.
    virtual float GetFrameRate() = 0;
    // The video's share of the texture (a power of two in each direction).
    virtual float GetMaxU() = 0;
    virtual float GetMaxV() = 0;
    // The platform event signalled after each delivered frame (auto-reset); null once the stream
    // has ended.
    virtual void* GetFrameEvent() = 0;
};

// Opens video files. The movie plug-in creates and owns the one factory; the core only holds it.
class PFilmDeckFactory
{
public:
    PFilmDeckFactory() = default;
    PFilmDeckFactory(const PFilmDeckFactory&) = delete;
    PFilmDeckFactory& operator=(const PFilmDeckFactory&) = delete;
    // Virtual so that the plug-in deletes its implementation whole.
    virtual ~PFilmDeckFactory();

    // A player over the core's render system for the file (a path on the disk). A file that
    // cannot be opened still yields a player, whose IsOpen is false and whose Update returns
    // false.
    virtual PFilmDeck* CreatePlayer(const char* fileName) = 0;
};
