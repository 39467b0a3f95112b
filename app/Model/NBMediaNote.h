#pragma once

#include "Model/NBNote.h"
#include "Model/NBNoteMovie.h"

#include <QDateTime>

#include <vector>

class NBLumaretDocument;

// The moment of a recording at which a text note was written, so that
// playback can jump to what was being said.
struct NBCheckpoint {
    double time = 0;   // seconds from the start of the recording
    QString noteGuid;  // the text note written then
};

class NBNotebook;

// The name, without extension, of a recording made at the date: "Audio" or
// "Movie", then the date as yyyyMMdd HHmmss.
QString VideoFileName(bool video, const QDateTime &date);

// What the model asks of the recording and playback coordinator above it.
// Installed at launch; without it nothing is being recorded or played.
class NBRecordingHost
{
public:
    virtual ~NBRecordingHost() = default;
    // The GUID of the note being recorded into; empty while nothing records.
    virtual QString recordingNoteGuid() const = 0;
    // A text note was made on a page of the notebook: while a recording
    // runs (and the preferences ask for it), the moment is a checkpoint.
    virtual void textNoteCreated(const QString & /*noteGuid*/, NBNotebook & /*notebook*/) {}
    // An audio or video note is being deleted: its playback or recording stops.
    virtual void stopVideoForNote(const QString & /*noteGuid*/) {}
    // The notebook closes: what it plays or records stops.
    virtual void stopVideoForNotebook(const QString & /*notebookGuid*/) {}
};
void SetRecordingHost(NBRecordingHost *host);
NBRecordingHost *RecordingHost();

// A recording on a page (type 10; audio notes are the subclass below): a
// movie or sound file that the note's file reference links to, usually in
// the recordings folder. It keeps the checkpoints of the recording; its
// player (NBNoteMovie) is made on first use and cached in the file reference.
//
// Its settings: "resize" (the view sizes the note from the movie), "ignore"
// (checkpoints unused), "recording" (in undo records only), "checks" (a
// "check" per checkpoint whose note still exists, "time" in whole
// hundredths of a second).
class NBVideoNote : public NBNote
{
public:
    explicit NBVideoNote(const QString &guid, int32_t noteType = kNoteTypeVideo);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;

    void newCheckpoint(const QString &noteGuid, double seconds);
    const std::vector<NBCheckpoint> &checkpoints() const { return m_checkpoints; }
    // Forgets one remembered note (an index past the list does nothing), or all.
    void deleteCheckpoint(size_t index);
    void deleteAllCheckpoints() { m_checkpoints.clear(); }
    bool ignoreCheckpoints() const { return m_ignoreCheckpoints; }
    void setIgnoreCheckpoints(bool ignore) { m_ignoreCheckpoints = ignore; }
    bool isRecording() const { return m_recording; }
    void setRecording(bool recording) { m_recording = recording; }
    bool needsSizeSet() const { return m_needsSizeSet; }
    void setNeedsSizeSet(bool needed) { m_needsSizeSet = needed; }

    // True while recording; false when the file cannot be found or no movie
    // can be made of it. Otherwise the file reference caches the movie.
    bool ensureDataLoaded() override;
    // The cached movie, made first when there is none; null on failure.
    std::shared_ptr<NBNoteMovie> movie();
    // The cached movie, none made.
    std::shared_ptr<NBNoteMovie> movieIfLoaded() const;
    // The movie's first picture; null when there is none.
    std::shared_ptr<BWImage> posterImage();
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    // "Recording…" while this note is being recorded; else the file's name
    // without extension.
    virtual QString displayName() const;

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    void copyVideoInto(NBVideoNote &copy) const;
    // Whether the recorder is recording into this very note.
    bool beingRecorded() const;

private:
    void readCheckpoints(BWXmlDecoder &decoder, OpenInfo &openInfo);

    std::vector<NBCheckpoint> m_checkpoints;
    bool m_recording = false;
    bool m_ignoreCheckpoints = false;
    bool m_needsSizeSet = false;
};

// A sound recording (type 1): a video note with a title of its own,
// "displayAs", shown in place of the file name.
class NBAudioNote : public NBVideoNote
{
public:
    explicit NBAudioNote(const QString &guid);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;
    QString displayName() const override;
    // A line of its name.
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;

    const QString &displayText() const { return m_displayText; }
    void setDisplayText(const QString &text) { m_displayText = text; }

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;

private:
    QString m_displayText;
};

// Seconds as the record writes a checkpoint: whole hundredths, cut off
// (12.345 is 1234); a time that prints as a whole number of hundredths
// keeps it, whatever the binary fraction below it.
int64_t CheckpointHundredths(double seconds);
