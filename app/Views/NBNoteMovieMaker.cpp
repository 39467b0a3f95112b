/*
 * Builds a note's movie and gives it callbacks that find the note by GUID when asked, so the movie
 * can learn whether its page is current, leave the cache and keep its player during playback.
 */
#include "Views/NBNoteMovieMaker.h"

#include "Controllers/NBAppController.h"
#include "Media/NBMovie.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"

#include <QTimer>

namespace {

std::shared_ptr<NBNote> OpenNoteForGuid(const QString &guid)
{
    return std::dynamic_pointer_cast<NBNote>(OpenElementForGuid(guid));
}

bool NoteIsOnShownPage(const NBMovie &movie)
{
    const std::shared_ptr<NBNote> note = OpenNoteForGuid(movie.noteGuid());
    const NBAppController *application = NBAppController::current();
    return note && application && application->currentPage() &&
           note->parent().get() == application->currentPage();
}

// On a later turn: the movie may be the cache's last owner, and is still at work.
void DropFromCache(const NBMovie &movie)
{
    // The address is only compared with the cached movie's, never read through, since the movie
    // may be gone by then; the GUID is copied for the same reason.
    QTimer::singleShot(0, [guid = movie.noteGuid(), failed = &movie] {
        const std::shared_ptr<NBNote> note = OpenNoteForGuid(guid);
        auto *file = note ? dynamic_cast<NBFileRef *>(note->fileRef().get()) : nullptr;
        const auto *cached = file ? std::get_if<std::shared_ptr<NBNoteMovie>>(&file->cachedData()) : nullptr;
        // A movie made since then stays.
        if (cached && cached->get() == failed)
            file->setCachedData(std::monostate());
    });
}

} // namespace

std::shared_ptr<NBNoteMovie> NBNoteMovieMaker::movieForNote(const QString &path, const QString &noteGuid)
{
    std::shared_ptr<NBMovie> movie = NBMovie::initForNote(path, noteGuid);
    if (!movie)
        return nullptr;
    movie->noteIsShown = NoteIsOnShownPage;
    movie->dropFromCache = DropFromCache;
    // The callback holds the maker itself, so the maker must outlive the movies that may still
    // call it. A playbackNoteGuid set later still takes effect.
    movie->keepsPlayer = [this](const NBMovie &played) {
        return playbackNoteGuid && played.noteGuid() == playbackNoteGuid();
    };
    return movie;
}
