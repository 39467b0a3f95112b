#pragma once

#include <QString>

#include <memory>

class BWImage;

// The player of an audio or video note's file as the model sees it. A file
// reference caches one per file, made on first use by the movie maker that
// the application installs (the media library's NBMovie), so that the model
// and its tests need no media stack.
class NBNoteMovie
{
public:
    virtual ~NBNoteMovie() = default;
    // Gives up the player, unless it plays the note that playback follows.
    virtual void releasePlayer() = 0;
    virtual bool isPlaying() const = 0;
    // The picture at the start, or at the player's time; null (logged) when
    // none can be made.
    virtual std::shared_ptr<BWImage> stillImage(bool fromStart) = 0;
};

// Makes the movies of notes. Installed once at launch; without it no note
// has a movie.
class NBMovieMaker
{
public:
    virtual ~NBMovieMaker() = default;
    // A movie of the file at the path for the note with the GUID; null
    // (logged) when the file cannot be loaded.
    virtual std::shared_ptr<NBNoteMovie> movieForNote(const QString &path, const QString &noteGuid) = 0;
};
void SetMovieMaker(NBMovieMaker *maker);
NBMovieMaker *MovieMaker();
