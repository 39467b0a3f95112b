#pragma once

#include "Model/NBContainerElement.h"
#include "Model/NBElement.h"
#include "Model/NBFileRefHold.h"
#include "borders/borderSpec.h"

#include <QRectF>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class BWXmlDecoder;
class BWXmlEncoder;
class NBLumaretDocument;
class NBNotebook;

// The kinds of note, as the record's "type" names them (NoteTypeNames()).
enum NBNoteType : int32_t {
    kNoteTypeAudio = 1,
    kNoteTypeDrawing = 2,
    kNoteTypeFile = 3,
    kNoteTypeImage = 4,
    kNoteTypeLink = 5,
    kNoteTypePDF = 6,
    kNoteTypeTable = 7,  // made as a text note: no note keeps this type
    kNoteTypeText = 8,
    kNoteTypeTitle = 9,
    kNoteTypeVideo = 10,
    kNoteTypeWeb = 11,
};

// Where a title note always lies on its page.
inline constexpr double kTitleNoteX = 45;
inline constexpr double kTitleNoteY = 18;

// The element (type 4) of everything that lies on a page. It keeps what every
// kind shares: the kind, the frame in page points, the border, the tag, the
// file reference with the note's data, the lock and the behaviour flags; it
// writes and reads the common record and leaves the rest to its kind through
// two writer hooks (settings, data) and one reader hook (anything it does not
// know itself).
//
// The common record: "note" with attribute "id", then "type" (always first:
// the page learns the kind from it before it makes the note), "notebook" (in
// archives only), "created", "modified", "frame", "fromTemplate", "tag",
// "background" (locked), "conflict", "archover", "border", the kind's
// settings, and its "data". A flag or value at its default is not written.
//
// A locked note lies in its page's background: it cannot be moved, resized
// or selected.
class NBNote : public NBElement, public NBTaggedElement
{
public:
    NBNote(const QString &guid, int32_t noteType);

    // The note of the kind: its own class where it exists (table notes are
    // made as text notes); neither registered nor given a parent.
    static std::shared_ptr<NBNote> createNote(const QString &guid, int32_t noteType);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;
    // Ignored while the note is not ready, outside a sync; setting it clears
    // fromTemplate, stamps the time and marks the page.
    void setDirty(bool dirty) override;
    // Ignored for a blocked note; locking deselects.
    void setLocked(bool locked) override;
    void markUsedFileRefs() override;
    // The note's own tag unless it is a built-in tag; kinds with tags inside
    // their content add those.
    void addCustomTagGuids(QSet<QString> &guids) const override;

    // The record.
    // Writes the note record; the GUID written, none when the kind's data
    // could not be written (nothing of the note is then left in the output).
    // A purged note, and one of no kind, write nothing and answer the GUID so
    // that the page around them is still written.
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    // Reads the record the decoder stands on ("note"). False when it has no
    // "id" or the decoder runs out inside it.
    virtual bool loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo);
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook) override;

    // Merge sync (NBNote_Sync.cpp). The note made on the side that lacks
    // it, and the newer copy's content taken over, through an archive.
    bool copySyncElement(NBSyncRecord &from, NBSyncRecord &to) override;
    bool sync(NBSyncRecord &mine, NBSyncRecord &other) override;
    // A note changed on both sides: the newer wins unless the change is
    // serious, when the local copy goes to a conflict page of its page.
    using NBElement::resolveConflict;
    int32_t resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                            int32_t conflictType) override;
    // Whether two copies changed since the last sync differ so that neither
    // may simply replace the other: kinds test their content first, the base
    // the file references (one has one and the other none, or one GUID in
    // two domains).
    virtual bool seriousConflictWith(NBNote &other, uint64_t lastSync);
    // A zidir archive of the note alone, its pictures from the notebook;
    // for a conflict copy it names no source notebook. None when it can't
    // be written.
    std::optional<QString> archiveForSync(NBNotebook *notebook, bool forConflict);

    bool isMoveable() const { return m_moveable && !locked(); }
    bool isResizeable() const { return m_resizeable && !locked(); }
    // Ignored for a locked note.
    void setSelected(bool selected);
    // Ignored for a blocked note.
    void setTagGuid(const QString &guid);

    int32_t noteType() const { return m_noteType; }
    void setNoteType(int32_t type) { m_noteType = type; }
    const std::shared_ptr<NBElement> &fileRef() const { return m_fileRef.ref(); }
    void setFileRef(std::shared_ptr<NBElement> fileRef) { m_fileRef = std::move(fileRef); }
    const QString &tagGuid() const { return m_tagGuid; }
    const QRectF &frame() const { return m_frame; }
    // A title keeps its one place on the page, the place it is read back at.
    void setFrame(const QRectF &frame);
    // The frame grown on every side by the border's drawn width, clipped at
    // the page's top and left edges.
    QRectF adjustedFrame() const;
    const BorderSpec &borderSpec() const { return m_border; }
    void setBorderSpec(const BorderSpec &border) { m_border = border; }
    bool isReady() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }
    bool isBlocked() const { return m_blocked; }
    void setBlocked(bool blocked) { m_blocked = blocked; }
    bool fromTemplate() const { return m_fromTemplate; }
    void setFromTemplate(bool fromTemplate) { m_fromTemplate = fromTemplate; }
    bool isSelected() const { return m_selected; }
    bool purge() const { return m_purge; }
    void setPurge(bool purge) { m_purge = purge; }
    bool archiveOverride() const { return m_archiveOverride; }
    void setArchiveOverride(bool override) { m_archiveOverride = override; }
    void setResizeable(bool resizeable) { m_resizeable = resizeable; }
    void setMoveable(bool moveable) { m_moveable = moveable; }
    bool isHeightFixed() const { return m_heightFixed; }
    void setHeightFixed(bool fixed) { m_heightFixed = fixed; }
    bool requiresFile() const { return m_requiresFile; }
    bool purgeIfLoadFails() const { return m_purgeIfLoadFails; }
    void setPurgeIfLoadFails(bool purge) { m_purgeIfLoadFails = purge; }
    // Whether the note belongs to the picture of chosen zidir being made.
    bool exportToImage() const { return m_exportToImage; }
    void setExportToImage(bool chosen) { m_exportToImage = chosen; }

    // Loads the kind's data on first use; false when it cannot be loaded (a
    // note of a kind with purgeIfLoadFails is then not shown). The base has
    // nothing to load.
    virtual bool ensureDataLoaded() { return true; }
    // Whether the note can copy its outside file into the notebook now, and
    // the copying; kinds without such a file answer false and do nothing.
    virtual bool canImportFile() const { return false; }
    virtual void importFile() {}
    // Puts the note's representation at the end of a document built from
    // zidir (with the note's border as a paragraph border when asked);
    // whether anything was put there. The base puts nothing.
    virtual bool appendRepresentationToDocument(NBLumaretDocument & /*document*/, bool /*preserveBorder*/)
    {
        return false;
    }

protected:
    // The kind's hooks. The reader hook gets every child the base does not
    // know (the base logs it); the writers write the kind's settings and its
    // "data" (the base writes the common data record; false fails the note).
    virtual void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo);
    virtual void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo);
    virtual bool saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo);
    // Reads "data" (not empty); false when the note's data cannot be made.
    virtual bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo);
    // Whether the note holds the data its kind needs (a note of a kind that
    // requires a file is purged without it).
    virtual bool hasData() const { return m_fileRef != nullptr; }
    void copyNoteInto(NBNote &copy) const;
    // Takes the file reference that the "data" the decoder stands on names
    // (its "id", "file" and "recording"): the notebook's reference, else a
    // new one kept in the store or, for a "file" path, one to that file.
    // With remap, a record from another notebook gets new GUIDs for its
    // data; without, such data keeps no reference. False without "id".
    bool takeDataFileRef(BWXmlDecoder &decoder, OpenInfo &openInfo, bool remap);
    // A kind that finds its own part of the record damaged marks it while
    // reading: the note is then not made, and its page keeps the record as
    // it stands, so that nothing of it is lost.
    void setRecordDamaged() { m_recordDamaged = true; }

    // What a "data" element's attributes name: the GUID as read and as it
    // is taken here, the file path, and whether nothing more is to be taken.
    struct DataInfo {
        QString id;
        QString dataGuid;
        QString file;
        bool recording = false;
        bool done = false;
    };
    // The reference the attributes name, when it needs no inline data; false
    // without "id".
    bool identifyData(BWXmlDecoder &decoder, OpenInfo &openInfo, bool remap, DataInfo &info);

private:
    // When nothing was taken: the notebook's reference under the data GUID,
    // else one to the "file" path.
    void takeOutsideFileRef(const DataInfo &info, OpenInfo &openInfo);
    // Inline Base64 bytes: into the notebook's reference under the GUID when
    // it has one (stored anew only when the record overrides it), else into a
    // new store reference. False when the bytes do not decode or cannot be stored.
    bool takeInlineData(const QString &base64, const DataInfo &info, OpenInfo &openInfo);
    bool readRecordChild(BWXmlDecoder &decoder, OpenInfo &openInfo);
    bool writesData() const;

    int32_t m_noteType = 0;
    NBFileRefHold m_fileRef;
    QString m_tagGuid;
    QRectF m_frame;
    BorderSpec m_border{};
    bool m_ready = false;
    bool m_blocked = false;
    bool m_fromTemplate = false;
    bool m_selected = false;
    bool m_purge = false;
    bool m_archiveOverride = false;
    bool m_exportToImage = false;
    bool m_resizeable = false;
    bool m_heightFixed = false;
    bool m_moveable = false;
    bool m_requiresFile = false;
    bool m_purgeIfLoadFails = false;
    bool m_recordDamaged = false;
};

// Repairs a frame read from outside: a negative, infinite or undefined x
// becomes 45, such a y 18, and a negative, undefined, infinite or too large
// (250,000 points or more) width or height 250,000. True when it changed
// anything.
bool RationalizeFrame(QRectF &frame);


// The note border record: "border" with "type" (its name), "offset",
// "background", then by type "width", "lineColor", "thickness" and "end".
// Nothing is written for border type 0.
void SaveNoteBorderToXml(BWXmlEncoder &encoder, const BorderSpec &border);
// A named border style as stored: the border record with the name as its
// "name" attribute; a record without a border has no children.
QString NoteBorderStyleRecord(const QString &name, const BorderSpec &border);
// Reads the "border" the decoder stands on; the offset is kept when absent.
void LoadNoteBorderFromXml(BWXmlDecoder &decoder, BorderSpec &border);
// A decoder standing on the "border" element that begins a stored border
// style (with or without an XML declaration); null when there is none.
std::unique_ptr<BWXmlDecoder> BorderStyleDecoder(const QString &record);
// The border names by type code 0 to 8 ("" for 0).
const QStringList &NoteBorderNames();

// The note type that the record of the "note" element the decoder stands on
// names first, without reading it; 0 for none.
int32_t PeekNoteType(BWXmlDecoder &decoder);

// Whether a sync of shared notebooks is running: notes and pages that are not
// shown take dirty marks only then. Set by the sync.
bool SyncInProgress();
void SetSyncInProgress(bool running);
