#pragma once

#include "Model/NBNoteMovie.h"

#include <functional>

// Makes the movies of audio and video notes for the model (installed at
// launch): each learns whether its note is on the page shown, so that a
// failed player is retried only there, and drops out of its note's cache
// when its player fails.
class NBNoteMovieMaker : public NBMovieMaker
{
public:
    std::shared_ptr<NBNoteMovie> movieForNote(const QString &path, const QString &noteGuid) override;

    // The GUID of the note that playback follows, whose player survives
    // releasePlayer; set by the recording and playback coordinator. Without
    // it every player is given up.
    std::function<QString()> playbackNoteGuid;
};
