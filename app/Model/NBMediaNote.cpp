/*
 * Handles recorded or added video and audio notes: their movie, their checkpoints and their saved
 * form. Making movies and recording are left to two objects installed from outside, and the notes
 * have to work without either. A made movie is kept in the cache of the file reference rather than
 * in the note. Audio notes build on the video note and add a display text of their own.
 */
#include "Model/NBMediaNote.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBScrambler.h"

#include <QFileInfo>

#include <cmath>
#include <cstddef>

namespace {

// Both pointers are borrowed: replacing one deletes nothing, so the installer must clear it before
// its object goes away.
NBRecordingHost *g_recordingHost = nullptr;
NBMovieMaker *g_movieMaker = nullptr;

} // namespace

void SetMovieMaker(NBMovieMaker *maker)
{
    g_movieMaker = maker;
}

NBMovieMaker *MovieMaker()
{
    return g_movieMaker;
}

void SetRecordingHost(NBRecordingHost *host)
{
    g_recordingHost = host;
}

NBRecordingHost *RecordingHost()
{
    return g_recordingHost;
}

QString VideoFileName(bool video, const QDateTime &date)
{
    // The fields run from year to second at fixed width, so names of one kind sort by time. Two
    // made in the same second are equal, and no extension is added.
    return QStringLiteral("%1 %2").arg(video ? QStringLiteral("Movie") : QStringLiteral("Audio"),
                                       date.toString(QStringLiteral("yyyyMMdd HHmmss")));
}

int64_t CheckpointHundredths(double seconds)
{
    // Written as a negated comparison so that NaN gives 0 too, along with zero and negative times.
    if (!(seconds > 0))
        return 0;
    // 0.29 s is 28.999... hundredths in binary: a millionth lifts it back.
    return int64_t(std::floor(seconds * 100 + 1e-6));
}

NBVideoNote::NBVideoNote(const QString &guid, int32_t noteType) : NBNote(guid, noteType) {}

void NBVideoNote::setDefaults()
{
    NBNote::setDefaults();
    // m_checkpoints has to be emptied as well, since loading only appends to it.
    m_recording = m_ignoreCheckpoints = m_needsSizeSet = false;
    m_checkpoints.clear();
}

void NBVideoNote::copyVideoInto(NBVideoNote &copy) const
{
    copyNoteInto(copy);
    copy.m_recording = m_recording;
    copy.m_ignoreCheckpoints = m_ignoreCheckpoints;
    copy.m_needsSizeSet = m_needsSizeSet;
    copy.m_checkpoints = m_checkpoints;
}

std::shared_ptr<NBElement> NBVideoNote::copy() const
{
    auto note = std::make_shared<NBVideoNote>(guid());
    copyVideoInto(*note);
    return note;
}

void NBVideoNote::newCheckpoint(const QString &noteGuid, double seconds)
{
    m_checkpoints.push_back({seconds, noteGuid});
}

// An index past the end is ignored. Removing an entry moves the later ones down by one, so indexes
// held from before no longer fit.
void NBVideoNote::deleteCheckpoint(size_t index)
{
    if (index < m_checkpoints.size())
        m_checkpoints.erase(m_checkpoints.begin() + std::ptrdiff_t(index));
}

bool NBVideoNote::beingRecorded() const
{
    // Without a recording host no note counts as being recorded.
    return g_recordingHost && g_recordingHost->recordingNoteGuid() == guid();
}

bool NBVideoNote::ensureDataLoaded()
{
    // A note in recording counts as loaded although it may have no movie yet, so movie() can
    // return null even after true here.
    if (m_recording)
        return true;
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    const QString url = file ? file->url() : QString();
    if (url.isEmpty())
        return false;
    // The cache belongs to the file reference, so another note with the same reference finds the
    // movie there.
    if (std::holds_alternative<std::shared_ptr<NBNoteMovie>>(file->cachedData()))
        return true;
    std::shared_ptr<NBNoteMovie> made = g_movieMaker ? g_movieMaker->movieForNote(url, guid()) : nullptr;
    // A failure is not stored, so the next call tries again.
    if (!made)
        return false;
    file->setCachedData(std::move(made));
    return true;
}

std::shared_ptr<NBNoteMovie> NBVideoNote::movie()
{
    if (!ensureDataLoaded())
        return nullptr;
    return movieIfLoaded();
}

std::shared_ptr<NBNoteMovie> NBVideoNote::movieIfLoaded() const
{
    auto *file = dynamic_cast<NBFileRef *>(fileRef().get());
    // Gives null when the cache is holding another kind of data; nothing is loaded here, unlike in
    // movie().
    const auto *cached = file ? std::get_if<std::shared_ptr<NBNoteMovie>>(&file->cachedData()) : nullptr;
    return cached ? *cached : nullptr;
}

std::shared_ptr<BWImage> NBVideoNote::posterImage()
{
    const std::shared_ptr<NBNoteMovie> poster = movie();
    // Asking for the still image makes the movie first if it is not loaded yet.
    return poster ? poster->stillImage(true) : nullptr;
}

QString NBVideoNote::displayName() const
{
    if (beingRecorded())
        return QStringLiteral("Recording…");
    const auto *file = dynamic_cast<const NBFileReference *>(fileRef().get());
    // Only the last extension is dropped: "talk.v2.mov" gives "talk.v2".
    return file ? QFileInfo(file->path()).completeBaseName() : QString();
}

void NBVideoNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    if (m_needsSizeSet)
        encoder.addTag(QStringLiteral("resize"), 1);
    if (m_ignoreCheckpoints)
        encoder.addTag(QStringLiteral("ignore"), 1);
    // The recording state goes only into undo records; a saved notebook does not carry it.
    if (m_recording && saveInfo.undoForm)
        encoder.addTag(QStringLiteral("recording"), 1);
    if (m_checkpoints.empty())
        return;
    NBNotebookRegistry *owner = notebook();
    encoder.openTag(QStringLiteral("checks"));
    for (const NBCheckpoint &checkpoint : m_checkpoints) {
        // A checkpoint whose note was deleted has nothing to jump to.
        if (!owner || !owner->elementForGuid(checkpoint.noteGuid, kElementNote))
            continue;
        // An archive keeps the checkpoint's GUID; the other forms store the one StoreAndRemapGuid
        // returns, which readCheckpoints has to resolve again.
        const QString id =
            saveInfo.archiveForm ? checkpoint.noteGuid : StoreAndRemapGuid(saveInfo, checkpoint.noteGuid);
        encoder.addAttribute(QStringLiteral("id"), id);
        encoder.addAttribute(QStringLiteral("time"), CheckpointHundredths(checkpoint.time));
        encoder.openAndCloseTag(QStringLiteral("check"));
    }
    encoder.closeTag(QStringLiteral("checks"));
}

void NBVideoNote::readCheckpoints(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    ForEachChild(decoder, [&] {
        // The attributes are read before SkipElement, which moves the decoder past the child.
        // Children with another key or without an id are passed over, and returning true goes on
        // to the next one.
        const QString id = decoder.stringAttributeForTag(u"id");
        if (decoder.key() != kNBKeyCheck || id.isEmpty()) {
            SkipElement(decoder);
            return true;
        }
        QString noteGuid;
        // The GUID map applies only outside undo. Otherwise the notebook finds the matching GUID,
        // and without a notebook the id is taken as it stands.
        if (openInfo.guidMap && !openInfo.fromUndo)
            noteGuid = MappedGuid(openInfo, id);
        else
            noteGuid = openInfo.notebook ? openInfo.notebook->matchingGuidFromVault(id) : id;
        // Reverses CheckpointHundredths: 1234 becomes 12.34 seconds. Since saving cuts off rather
        // than rounds, 1.239 comes back as 1.23.
        newCheckpoint(noteGuid, decoder.integerAttributeForTag(u"time") / 100.0);
        SkipElement(decoder);
        return true;
    });
}

void NBVideoNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyChecks:
        readCheckpoints(decoder, openInfo);
        break;
    case kNBKeyIgnore:
        m_ignoreCheckpoints = decoder.integerValue() != 0;
        break;
    case kNBKeyResize:
        m_needsSizeSet = decoder.integerValue() != 0;
        break;
    case kNBKeyRecording:
        // An undo record never claims a recording that has ended since.
        m_recording = decoder.integerValue() != 0 && beingRecorded();
        break;
    default:
        // Keys unknown here go on to the base note, which would otherwise never see its own.
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}

NBAudioNote::NBAudioNote(const QString &guid) : NBVideoNote(guid, kNoteTypeAudio) {}

void NBAudioNote::setDefaults()
{
    NBVideoNote::setDefaults();
    m_displayText.clear();
}

std::shared_ptr<NBElement> NBAudioNote::copy() const
{
    auto note = std::make_shared<NBAudioNote>(guid());
    // Copies the video part through the shared helper, so a new video field added there reaches
    // audio notes too.
    copyVideoInto(*note);
    note->m_displayText = m_displayText;
    return note;
}

QString NBAudioNote::displayName() const
{
    // Recording is tested first, so a display text already set does not hide the recording label.
    // Without a text the note goes by its file's name.
    if (beingRecorded() || m_displayText.isEmpty())
        return NBVideoNote::displayName();
    return m_displayText;
}

void NBAudioNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    NBVideoNote::saveSpecialToXml(encoder, saveInfo);
    // No display text is written during a recording, and it is scrambled only when scrambling is
    // on.
    if (!m_displayText.isEmpty() && !isRecording())
        encoder.addTag(QStringLiteral("displayAs"), ScrambleEnabled() ? ScrambleString(m_displayText) : m_displayText);
}

void NBAudioNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    // Only this key belongs to audio notes; the rest pass to the video note and from there to the
    // base note.
    if (decoder.key() == kNBKeyDisplayAs)
        m_displayText = decoder.value();
    else
        NBVideoNote::loadSpecialFromXml(decoder, openInfo);
}
