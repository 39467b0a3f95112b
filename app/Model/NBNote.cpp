/*
 * Reads, writes and copies what note records of different types have in common, and makes the
 * object for a type code. Loading passes the record's children to readRecordChild, which handles
 * shared tags, sends "data" to loadData and leaves the rest to loadSpecialFromXml. Saving writes
 * shared tags, special tags, then data, and cuts the output back when the data fails. Data is
 * looked for in steps that share a DataInfo: identifyData first, then inline bytes, then a file
 * beside the notebook.
 */
#include "Model/NBNote.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "Controllers/Q3FileController.h"
#include "Controllers/Q3StoredNotebook.h"
#include "Model/NBContainerElement.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "Model/NBTitleNote.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBWebNote.h"
#include "borders/borderRenderer.h"
#include "bwKolorString.h"
#include "bwLog.h"

#include <QFileInfo>

#include <cmath>

namespace {

bool g_syncInProgress = false;

// What a new note of a kind may do, by type code 1 to 11; other codes take
// the last row.
struct NoteFlags {
    bool requiresFile;
    bool purgeIfLoadFails;
    bool resizeable;
    bool moveable;
    bool heightFixed;
};

NoteFlags FlagsForType(int32_t type)
{
    switch (type) {
    case kNoteTypeAudio:
    case kNoteTypeVideo:
        return {true, false, true, true, false};
    case kNoteTypeFile:
        return {true, true, false, true, false};
    case kNoteTypeImage:
    case kNoteTypePDF:
        return {true, true, true, true, false};
    case kNoteTypeText:
    case kNoteTypeTable:
        return {false, true, true, true, true};
    case kNoteTypeTitle:
        return {false, true, false, false, false};
    case kNoteTypeWeb:
        return {false, false, true, true, false};
    default:  // drawing, link and codes of no kind
        return {false, true, true, true, false};
    }
}

} // namespace

// A type code is the position of its name in NoteTypeNames; 0 covers a missing "type" tag, an
// unknown name (index -1) and index 0 itself. It relies on "type" coming first in the note, as
// saveToXml writes it.
int32_t PeekNoteType(BWXmlDecoder &decoder)
{
    QString value;
    if (decoder.followingTagWithAttributes(nullptr, &value) != QLatin1String("type"))
        return 0;
    const qsizetype type = NoteTypeNames().indexOf(value);
    return type > 0 ? int32_t(type) : 0;
}

bool SyncInProgress()
{
    return g_syncInProgress;
}

void SetSyncInProgress(bool running)
{
    g_syncInProgress = running;
}

NBNote::NBNote(const QString &guid, int32_t noteType) : NBElement(guid), m_noteType(noteType)
{
    setElementType(kElementNote);
    const NoteFlags flags = FlagsForType(noteType);
    m_requiresFile = flags.requiresFile;
    m_purgeIfLoadFails = flags.purgeIfLoadFails;
    m_resizeable = flags.resizeable;
    m_moveable = flags.moveable;
    m_heightFixed = flags.heightFixed;
    // In a constructor this reaches NBNote's version, not a subclass's override, so a subclass
    // must apply its further defaults itself.
    setDefaults();
    if (noteType == kNoteTypeTitle)
        m_frame.moveTo(kTitleNoteX, kTitleNoteY);
}

void NBNote::setFrame(const QRectF &frame)
{
    m_frame = frame;
    if (m_noteType == kNoteTypeTitle)
        m_frame.moveTo(kTitleNoteX, kTitleNoteY);
}

std::shared_ptr<NBNote> NBNote::createNote(const QString &guid, int32_t noteType)
{
    // A table is always made as a text note.
    switch (noteType) {
    case kNoteTypeAudio:
        return std::make_shared<NBAudioNote>(guid);
    case kNoteTypeDrawing:
        return std::make_shared<NBDrawingNote>(guid);
    case kNoteTypeFile:
        return std::make_shared<NBFileNote>(guid);
    case kNoteTypeImage:
        return std::make_shared<NBImageNote>(guid);
    case kNoteTypeLink:
        return std::make_shared<NBLinkNote>(guid);
    case kNoteTypePDF:
        return std::make_shared<NBPDFNote>(guid);
    case kNoteTypeTable:
    case kNoteTypeText:
        return std::make_shared<NBTextNote>(guid, kNoteTypeText);
    case kNoteTypeTitle:
        return std::make_shared<NBTitleNote>(guid);
    case kNoteTypeVideo:
        return std::make_shared<NBVideoNote>(guid);
    case kNoteTypeWeb:
        return std::make_shared<NBWebNote>(guid);
    default:
        // A note of no kind: its page leaves it out when saving.
        return std::make_shared<NBNote>(guid, noteType);
    }
}

void NBNote::setDefaults()
{
    NBElement::setDefaults();
    setConflict(false);
    m_fromTemplate = false;
    m_tagGuid.clear();
    // The offset is carried over the reset. LoadNoteBorderFromXml leaves it alone as well, so a
    // record without an offset keeps the one already set.
    const float offset = m_border.offset;
    m_border = BorderSpec{};
    m_border.borderType = kBorderSpecNoneGiven;
    m_border.lineWidth = 1;
    m_border.thickness = 4;
    m_border.offset = offset;
    m_border.lineKolor = m_border.innerKolor = m_border.backKolor = kNoKolor;
}

void NBNote::copyNoteInto(NBNote &copy) const
{
    copyElementInto(copy);
    copy.m_noteType = m_noteType;
    copy.m_fileRef = m_fileRef;
    copy.m_tagGuid = m_tagGuid;
    copy.m_frame = m_frame;
    copy.m_border = m_border;
    copy.m_blocked = m_blocked;
    copy.m_fromTemplate = m_fromTemplate;
    copy.m_resizeable = m_resizeable;
    copy.m_heightFixed = m_heightFixed;
    copy.m_moveable = m_moveable;
    copy.m_selected = m_selected;
    copy.m_purgeIfLoadFails = m_purgeIfLoadFails;
    copy.m_exportToImage = m_exportToImage;
}

std::shared_ptr<NBElement> NBNote::copy() const
{
    auto note = std::make_shared<NBNote>(guid(), m_noteType);
    copyNoteInto(*note);
    return note;
}

// Before the note is ready a call does nothing, unless a sync runs, so its times and its page stay
// as they are. Setting the mark passes on to the page; clearing it stops at the note.
void NBNote::setDirty(bool dirty)
{
    if (!m_ready && !SyncInProgress())
        return;
    NBElement::setDirty(dirty);
    if (!dirty)
        return;
    m_fromTemplate = false;
    setModificationTime(CurrentElementTime());
    if (const std::shared_ptr<NBElement> page = parent())
        page->setDirty(true);
}

void NBNote::setLocked(bool locked)
{
    if (m_blocked)
        return;
    NBElement::setLocked(locked);
    // Locking has to drop the selection: setSelected ignores a locked note in both directions and
    // could not clear it afterwards.
    if (locked)
        m_selected = false;
}

void NBNote::setSelected(bool selected)
{
    if (!locked())
        m_selected = selected;
}

// Grows the frame by the border's width on four sides, then cuts it at 0 on the left and top. The
// cut moves one edge and leaves the opposite one: a left of 3 and width of 100 with a border of 5
// give -2 and 110, then 0 and 108.
QRectF NBNote::adjustedFrame() const
{
    const double width = BorderWidth(m_border);
    QRectF frame = m_frame.adjusted(-width, -width, width, width);
    if (frame.left() < 0)
        frame.setLeft(0);
    if (frame.top() < 0)
        frame.setTop(0);
    return frame;
}

void NBNote::setTagGuid(const QString &guid)
{
    if (!m_blocked)
        m_tagGuid = guid;
}

void NBNote::markUsedFileRefs()
{
    if (auto *file = dynamic_cast<Q3StoredFileRef *>(m_fileRef.get()))
        file->setLinkOnly(false);
}

void NBNote::addCustomTagGuids(QSet<QString> &guids) const
{
    // Built-in tags are every installation's own: no record carries them.
    if (!m_tagGuid.isEmpty() && !NBTagManager::isDefaultTag(m_tagGuid))
        guids.insert(m_tagGuid);
}

// Decides whether saveToXml calls saveDataToXml. Drawing, text and title notes go there even
// without a file reference; a link does not, and its record is written without data.
bool NBNote::writesData() const
{
    switch (m_noteType) {
    case kNoteTypeDrawing:
    case kNoteTypeText:
    case kNoteTypeTitle:
        return true;
    case kNoteTypeLink:
        return false;
    default:
        return m_fileRef != nullptr;
    }
}

// Three results: the GUID written, after any remapping; the note's own GUID with nothing written,
// for a purged note or a bad type; no value when the data could not be saved. A returned GUID is
// therefore no proof that a record went out.
std::optional<QString> NBNote::saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    const QStringList &names = NoteTypeNames();
    if (m_purge) {
        const std::shared_ptr<NBElement> page = parent();
        const auto *pageElement = dynamic_cast<const NBContainerElement *>(page.get());
        NBNotebookRegistry *owner = notebook();
        const auto *notebookElement = dynamic_cast<const NBContainerElement *>(owner);
        LogString(QStringLiteral("Purging empty %1 note %2 (\"%3\" in \"%4\")")
                      .arg(names.value(m_noteType), guid(), pageElement ? pageElement->safeName() : QString(),
                           notebookElement ? notebookElement->safeName() : QString()));
        return guid();
    }
    const QString written = saveInfo.archiveForm ? guid() : StoreAndRemapGuid(saveInfo, guid());
    if (m_noteType < kNoteTypeAudio || m_noteType > kNoteTypeWeb) {
        LogString(QStringLiteral("Bad note element type (%1) for %2, note not saved").arg(m_noteType).arg(guid()));
        return guid();
    }
    // The length before the record, to which a failed data save is cut back; it must be taken
    // before anything of the note is added.
    const qsizetype start = encoder.xml().size();

    encoder.addAttribute(QStringLiteral("id"), written);
    encoder.openTag(QStringLiteral("note"));
    encoder.addTag(QStringLiteral("type"), names.value(m_noteType));
    // On loading, readRecordChild compares this with the target notebook and so recognises an
    // archive that comes home. It has to precede the data, whose lookup depends on that answer.
    if (saveInfo.archiveForm && !saveInfo.undoForm && !saveInfo.conflictCopy)
        encoder.addTag(QStringLiteral("notebook"), LeafText(saveInfo.notebookGuid));
    encoder.addTagWithLongNumber(QStringLiteral("created"), int64_t(creationTime()));
    encoder.addTagWithLongNumber(QStringLiteral("modified"), int64_t(modificationTime()));
    if (std::isnan(m_frame.width()))
        m_frame.setWidth(200);
    if (std::isnan(m_frame.height()))
        m_frame.setHeight(48);
    encoder.addTag(QStringLiteral("frame"), RectText(m_frame));
    if (m_fromTemplate)
        encoder.addTag(QStringLiteral("fromTemplate"), 1);
    if (!m_tagGuid.isEmpty())
        encoder.addTag(QStringLiteral("tag"), m_tagGuid);
    if (locked())
        encoder.addTag(QStringLiteral("background"), 1);
    if (conflict() && (!saveInfo.archiveForm || saveInfo.undoForm))
        encoder.addTag(QStringLiteral("conflict"), 1);
    // Must come before the data: takeInlineData reads m_archiveOverride while the data child is
    // being read, to decide whether archived bytes replace data already in the notebook.
    if (m_archiveOverride)
        encoder.addTag(QStringLiteral("archover"), 1);
    SaveNoteBorderToXml(encoder, m_border);
    saveSpecialToXml(encoder, saveInfo);
    if (writesData() && !saveDataToXml(encoder, saveInfo)) {
        // Nothing of a note half written stays in the output.
        encoder.xml().truncate(start);
        return std::nullopt;
    }
    encoder.closeTag(QStringLiteral("note"));
    return written;
}

bool NBNote::loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    if (!TakeRecordId(shared_from_this(), decoder, openInfo)) {
        LogString(QStringLiteral("No note ID in page %1").arg(parentGuid()));
        return false;
    }
    m_fromTemplate = openInfo.archiveSource == kArchiveSourceTemplate;
    m_recordDamaged = false;

    // A failed data element is reported through m_recordDamaged while readRecordChild still
    // returns true, so the loop goes on through the remaining children and the load fails at the
    // end.
    if (!ForEachChild(decoder, [&] { return readRecordChild(decoder, openInfo); }) || m_recordDamaged)
        return false;
    // Has to follow the children, whose own times and conflict mark would otherwise overwrite
    // these.
    if (openInfo.loadTime != 0) {
        setModificationTime(openInfo.loadTime);
        setCreationTime(openInfo.loadTime);
        setConflict(false);
    }
    return true;
}

// Reads one child of the note record; false only when the note removed
// itself because its data could not be made.
bool NBNote::readRecordChild(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyArchover:
        m_archiveOverride = decoder.integerValue() != 0;
        break;
    case kNBKeyBackground:
        // The lock travels as "background". The base setter is called directly, past
        // NBNote::setLocked, which would ignore it for a blocked note.
        NBElement::setLocked(decoder.integerValue() != 0);
        break;
    case kNBKeyBorder:
        LoadNoteBorderFromXml(decoder, m_border);
        break;
    case kNBKeyConflict:
        setConflict(decoder.integerValue() != 0);
        break;
    case kNBKeyCreated:
    case kNBKeyDate:
        setCreationTime(RecordTime(decoder));
        break;
    case kNBKeyModified:
        setModificationTime(RecordTime(decoder));
        break;
    case kNBKeyFrame:
        m_frame = RectFromText(decoder.value());
        if (std::isnan(m_frame.x()))
            m_frame.moveLeft(0);
        if (std::isnan(m_frame.y()))
            m_frame.moveTop(0);
        if (std::isnan(m_frame.width()))
            m_frame.setWidth(200);
        if (std::isnan(m_frame.height()))
            m_frame.setHeight(48);
        if (m_noteType == kNoteTypeTitle)
            m_frame.moveTo(kTitleNoteX, kTitleNoteY);
        break;
    case kNBKeyFromTemplate:
        if (openInfo.archiveSource != kArchiveSourceTemplate)
            m_fromTemplate = decoder.integerValue() != 0;
        break;
    case kNBKeyNotebook:
        // A record naming the notebook it is loaded into is treated like an undo, so that
        // identifyData may reuse data still there. The flag is set in the caller's openInfo and
        // thus holds for later records read with it.
        if (!openInfo.fromUndo && openInfo.notebook)
            openInfo.fromUndo = decoder.value() == openInfo.notebook->notebookGuid();
        break;
    case kNBKeyData:
        // A closed tag without attributes names no data and is passed over, purge test included. A
        // closed tag with an ID goes on to loadData: it is how saveDataToXml writes a mere
        // reference.
        if (decoder.endTag() && !decoder.tagHasAttributes())
            break;
        if (!loadData(decoder, openInfo)) {
            LogString(QStringLiteral("Can't create data for note %1").arg(guid()));
            // The page and the notebook's register give the note up. The caller must hold a shared
            // pointer of its own, since the code below still uses the note after the page has
            // dropped its one.
            if (const std::shared_ptr<NBElement> page = parent())
                std::erase(page->children(), shared_from_this());
            if (NBNotebook *notebook = NotebookOf(openInfo))
                notebook->unregisterGuid(guid());
            m_recordDamaged = true;
        }
        // Marks the note for saveToXml to leave out, without removing it now. A record with no
        // data element does not get here, and its note keeps the mark it had.
        m_purge = m_requiresFile && !hasData();
        break;
    case kNBKeyTag:
        setTagGuid(decoder.value());
        break;
    case kNBKeyType:
        break;
    default:
        loadSpecialFromXml(decoder, openInfo);
        break;
    }
    return true;
}

void NBNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &)
{
    LogString(QStringLiteral("Unknown note node \"%1\" in %2").arg(decoder.xmlTag(), guid()));
    SkipElement(decoder);
}

void NBNote::saveSpecialToXml(BWXmlEncoder &, SaveInfo &) {}

// Writes a closed tag that refers to the data, or a tag holding the bytes as Base64. Linked data
// is not inlined in either archive or stored form. False makes saveToXml drop the whole note from
// the output.
bool NBNote::saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    if (!m_fileRef)
        return true;
    auto *file = dynamic_cast<NBFileReference *>(m_fileRef.get());
    BW_ASSERT(file, "Data of a note is not a file reference", return false);
    const bool linked = m_noteType == kNoteTypeAudio || m_noteType == kNoteTypeVideo ||
                        (m_noteType == kNoteTypeWeb && file->domain() == 1);
    if (linked)
        RegisterFileRefForSave(m_fileRef, saveInfo);
    const QString id = saveInfo.archiveForm ? m_fileRef->guid() : StoreAndRemapGuid(saveInfo, m_fileRef->guid());
    encoder.addAttribute(QStringLiteral("id"), id);
    // Linked data gives its relative path. Other data gives its ID with the extension, such as
    // ABC.png for the ID ABC, the form that NamesStoredData recognises on loading; in store form
    // the ID alone does.
    if (linked && !file->path().isEmpty())
        encoder.addAttribute(QStringLiteral("file"), file->relativePath());
    else if (!linked && !saveInfo.storeForm)
        encoder.addAttribute(QStringLiteral("file"),
                             file->extension().isEmpty() ? id : id + QLatin1Char('.') + file->extension());
    if (const auto *outside = dynamic_cast<const NBFileRef *>(file); outside && outside->inRecordings())
        encoder.addAttribute(QStringLiteral("recording"), int64_t{1});
    if (!saveInfo.archiveForm || saveInfo.undoForm || linked) {
        encoder.openAndCloseTag(QStringLiteral("data"));
        return true;
    }
    if (m_noteType == kNoteTypeImage) {
        // Pictures travel in the archive's images element.
        if (saveInfo.guidMap)
            saveInfo.guidMap->insert(m_fileRef->guid(), m_fileRef->guid());
        encoder.openAndCloseTag(QStringLiteral("data"));
        return true;
    }
    const std::optional<QByteArray> bytes = file->copyFileContents(nullptr);
    // Counted in raw bytes, the limit itself still allowed; Base64 turns 40,000,000 of them into
    // some 53.3 million characters.
    constexpr qsizetype kLargestArchivedData = 40000000;
    if (!bytes || bytes->size() > kLargestArchivedData)
        return false;
    encoder.openTag(QStringLiteral("data"));
    encoder.addAsciiTag(QStringLiteral("data"), bytes->toBase64());
    encoder.closeTag(QStringLiteral("data"));
    return true;
}

namespace {

std::shared_ptr<NBElement> KnownFileRef(const NBNotebook &notebook, const QString &guid)
{
    std::shared_ptr<NBElement> element = notebook.elementForGuid(guid, 0);
    return element && element->elementType() == kElementFileRef ? element : nullptr;
}

// Whether a "file" attribute names data that the notebook file keeps under
// the GUID (the GUID with the data's extension, as records carrying their
// children wrote it), rather than a file beside the notebook.
bool NamesStoredData(const NBNotebook &notebook, const QString &guid, const QString &file)
{
    // The dot matters: for the GUID ABC the names ABC and ABC.png pass, while ABCD.png does not.
    const Q3FileController *controller = notebook.fileController();
    return (file == guid || file.startsWith(guid + u'.')) && controller && controller->isElementPresent(guid) &&
           controller->elementType(guid) == kQ3TypeData;
}

} // namespace

// Answers false only when the data tag has no ID. Otherwise it fills info and, where the GUID
// settles the matter, sets m_fileRef too; info.done tells the later steps to look no further. It
// must run while the decoder still stands on the data tag, whose attributes it reads.
bool NBNote::identifyData(BWXmlDecoder &decoder, OpenInfo &openInfo, bool remap, DataInfo &info)
{
    info.id = decoder.stringAttributeForTag(u"id");
    if (info.id.isEmpty())
        return false;
    info.file = decoder.stringAttributeForTag(u"file");
    info.dataGuid = info.id;
    info.recording = decoder.integerAttributeForTag(u"recording") != 0;
    NBNotebook *owner = NotebookOf(openInfo);
    if (!owner) {
        info.done = true;
        return true;
    }
    // With a GUID map the data goes under a new GUID. The exception is a record coming home whose
    // data is still known: it takes the other branch and shares that data.
    if (openInfo.guidMap && !(openInfo.fromUndo && KnownFileRef(*owner, info.id))) {
        info.done = !remap;
        if (!remap)
            return true;
        info.dataGuid = MappedGuid(openInfo, info.id);
        if (info.file.isEmpty()) {
            m_fileRef = NBFileRef::fileRefWithNotebook(*owner, info.dataGuid);
            return true;
        }
        // A file kept beside the notebook is renamed with its data.
        if (!NBFileRef::IsOutsidePath(info.file)) {
            // ABC.png becomes XYZ.png when ABC is mapped to XYZ; without an extension the name is
            // XYZ alone.
            const QString extension = QFileInfo(info.file).suffix();
            info.file = extension.isEmpty() ? info.dataGuid : info.dataGuid + u'.' + extension;
        }
    } else {
        // A reference the notebook already has comes first, so notes with the same data share one
        // object. A name that points beside the notebook leaves m_fileRef null for
        // takeOutsideFileRef.
        m_fileRef = KnownFileRef(*owner, info.id);
        if (!m_fileRef && (info.file.isEmpty() || NamesStoredData(*owner, info.id, info.file)))
            m_fileRef = NBFileRef::fileRefWithNotebook(*owner, info.id);
    }
    return true;
}

// Last step of the search, which does nothing once a reference is found or info.done is set. A
// reference known under the data's GUID wins over the path; with neither, m_fileRef stays null.
void NBNote::takeOutsideFileRef(const DataInfo &info, OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    if (m_fileRef || info.done || !owner)
        return;
    m_fileRef = KnownFileRef(*owner, info.dataGuid);
    if (!m_fileRef && !info.file.isEmpty())
        m_fileRef = info.recording ? NBFileRef::recordingFileRefWithPath(info.file, *owner, info.dataGuid, QString())
                                   : NBFileRef::fileRefWithPath(info.file, *owner, info.dataGuid, QString());
}

bool NBNote::takeDataFileRef(BWXmlDecoder &decoder, OpenInfo &openInfo, bool remap)
{
    DataInfo info;
    if (!identifyData(decoder, openInfo, remap, info))
        return false;
    takeOutsideFileRef(info, openInfo);
    return true;
}

bool NBNote::takeInlineData(const QString &base64, const DataInfo &info, OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    if (!owner)
        return true;
    // Strict decoding: a character outside the Base64 alphabet fails the load instead of being
    // skipped, so damaged text is not stored as shortened data.
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return false;
    const std::shared_ptr<NBElement> known = KnownFileRef(*owner, openInfo.fromUndo ? info.id : info.dataGuid);
    // Data the notebook already has is kept; the archived bytes replace it only when the record
    // has the "archover" mark, and a failure to store them then fails the load.
    if (known) {
        m_fileRef = known;
        auto *stored = dynamic_cast<NBFileRef *>(known.get());
        return !m_archiveOverride || (stored && stored->storeData(*bytes));
    }
    m_fileRef = NBFileRef::fileRefWithData(*bytes, *owner, info.dataGuid, QFileInfo(info.file).suffix());
    return m_fileRef != nullptr;
}

// False means the note cannot be kept, and readRecordChild then takes it off its page. True does
// not promise a reference: the search may have found none.
bool NBNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    DataInfo info;
    if (!identifyData(decoder, openInfo, true, info)) {
        LogString(QStringLiteral("Note %1 has no data ID").arg(guid()));
        return false;
    }
    if (m_fileRef || info.done) {
        SkipElement(decoder);
        return true;
    }
    // Archives carry stored data inline, as Base64 in an inner "data".
    bool stored = true;
    if (!ForEachChild(decoder, [&] {
            if (decoder.key() == kNBKeyData && !decoder.value().isEmpty())
                stored = takeInlineData(decoder.value(), info, openInfo);
            else
                SkipElement(decoder);
            return stored;
        }))
        return false;
    takeOutsideFileRef(info, openInfo);
    return true;
}

bool NBNote::unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook)
{
    OpenInfo openInfo;
    openInfo.notebook = notebook;
    openInfo.archiveSource = kArchiveSourceUndo;
    openInfo.fromUndo = true;
    const bool loaded = loadFromXml(decoder, openInfo);
    // Assigned directly because setSelected ignores a locked note and would leave an old selection
    // standing.
    m_selected = !locked();
    return loaded;
}

// A name's position is the border's type code, so the order must match the constants. Position 0,
// for no border given, has an empty name, which is why LoadNoteBorderFromXml accepts positions
// above 0 only.
const QStringList &NoteBorderNames()
{
    static const QStringList names{QString(),           QStringLiteral("none"),     QStringLiteral("single"),
                                   QStringLiteral("double"), QStringLiteral("dot"),  QStringLiteral("dash"),
                                   QStringLiteral("serrated"), QStringLiteral("scalloped"),
                                   QStringLiteral("gradient")};
    return names;
}

namespace {

// The children of the border record by type (the record's text).
void WriteNoteBorderChildren(BWXmlEncoder &encoder, const BorderSpec &border)
{
    const int32_t type = border.borderType;
    // Cuts toward zero: a width of 2.75 is written as 2, and reading gives 2 back.
    const auto whole = [](float value) { return int64_t(std::trunc(value)); };
    encoder.addTag(QStringLiteral("type"), NoteBorderNames().at(type));
    if (border.offset != 0)
        encoder.addTag(QStringLiteral("offset"), whole(border.offset));
    if (KolorIsValid(border.backKolor))
        encoder.addTag(QStringLiteral("background"), NewKolorString(border.backKolor));
    if (type == kBorderSpecNone) {
        encoder.addTag(QStringLiteral("width"), whole(border.lineWidth));
        return;
    }
    if (KolorIsValid(border.lineKolor))
        encoder.addTag(QStringLiteral("lineColor"), NewKolorString(border.lineKolor));
    // Sizes left out for a type come back as the reader's defaults: a gradient with width 1, a
    // dashed border with thickness 4.
    if (type == kBorderSpecSerrated || type == kBorderSpecScalloped) {
        encoder.addTag(QStringLiteral("width"), whole(border.lineWidth));
        encoder.addTag(QStringLiteral("thickness"), whole(border.thickness));
    } else if (type == kBorderSpecGradient) {
        if (KolorIsValid(border.innerKolor))
            encoder.addTag(QStringLiteral("end"), NewKolorString(border.innerKolor));
        encoder.addTag(QStringLiteral("thickness"), whole(border.thickness));
    } else {
        encoder.addTag(QStringLiteral("width"), whole(border.lineWidth));
    }
}

// An explicit "none" counts as a border and is recorded; a border not given does not, and leaves
// no trace in a note's record.
bool IsNoteBorderType(int32_t type)
{
    return type > kBorderSpecNoneGiven && type <= kBorderSpecGradient;
}

} // namespace

void SaveNoteBorderToXml(BWXmlEncoder &encoder, const BorderSpec &border)
{
    if (!IsNoteBorderType(border.borderType))
        return;
    encoder.openTag(QStringLiteral("border"));
    WriteNoteBorderChildren(encoder, border);
    encoder.closeTag(QStringLiteral("border"));
}

// Unlike SaveNoteBorderToXml, a border not given still yields an empty element, so that the style
// keeps its name.
QString NoteBorderStyleRecord(const QString &name, const BorderSpec &border)
{
    BWXmlEncoder encoder;
    encoder.addAttribute(QStringLiteral("name"), name);
    if (!IsNoteBorderType(border.borderType)) {
        encoder.openAndCloseTag(QStringLiteral("border"));
        return encoder.xml();
    }
    encoder.openTag(QStringLiteral("border"));
    WriteNoteBorderChildren(encoder, border);
    encoder.closeTag(QStringLiteral("border"));
    return encoder.xml();
}

// Gives a decoder standing on the border tag, ready for LoadNoteBorderFromXml; null when the text
// cannot be opened or its first tag is another one.
std::unique_ptr<BWXmlDecoder> BorderStyleDecoder(const QString &record)
{
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(
        record.trimmed().startsWith(QStringLiteral("<?xml")) ? record
                                                              : QStringLiteral("<?xml version=\"1.0\"?>") + record);
    if (!decoder)
        return nullptr;
    decoder->setKeyDecoder(NotebookKeyTable());
    if (!decoder->getNextTag() || decoder->xmlTag() != QStringLiteral("border"))
        return nullptr;
    return decoder;
}

void LoadNoteBorderFromXml(BWXmlDecoder &decoder, BorderSpec &border)
{
    border.borderType = kBorderSpecNoneGiven;
    border.lineWidth = 1;
    border.thickness = 4;
    border.lineKolor = border.innerKolor = border.backKolor = kNoKolor;
    ForEachChild(decoder, [&] {
        switch (decoder.key()) {
        case kNBKeyType: {
            const qsizetype type = NoteBorderNames().indexOf(decoder.value());
            if (type > 0)
                border.borderType = int32_t(type);
            else
                LogString(QStringLiteral("Border has unknown type %1").arg(decoder.value()));
            break;
        }
        case kNBKeyWidth:
            border.lineWidth = float(decoder.integerValue());
            break;
        case kNBKeyThickness:
            border.thickness = float(decoder.integerValue());
            break;
        case kNBKeyOffset:
            border.offset = float(decoder.integerValue());
            break;
        case kNBKeyLineColor:
            border.lineKolor = KolorFromString(decoder.value());
            break;
        case kNBKeyEnd:
            border.innerKolor = KolorFromString(decoder.value());
            break;
        case kNBKeyBackground:
            border.backKolor = KolorFromString(decoder.value());
            break;
        default:
            BW_ASSERT_FAILED("Unknown border node");
            SkipElement(decoder);
            break;
        }
        return true;
    });
}

namespace {

constexpr double kFrameLeft = 45.0;
constexpr double kFrameTop = 18.0;
constexpr double kLargestFrameSide = 250000.0;

} // namespace

// Judges the four values one by one, repairs the bad ones in place and tells whether it changed
// something. A frame at (-5, 20), NaN wide and 80 high, becomes one at (45, 20), 250000 wide and
// 80 high. Sides of 0 pass; infinite ones do not.
bool RationalizeFrame(QRectF &frame)
{
    // Every comparison with an undefined value is false: written so that
    // such values fail the test of a good one.
    const auto goodOrigin = [](double value) { return value >= 0 && std::isfinite(value); };
    const auto goodSide = [](double value) { return value >= 0 && value < kLargestFrameSide; };
    bool changed = false;
    if (!goodOrigin(frame.x())) {
        frame.moveLeft(kFrameLeft);
        changed = true;
    }
    if (!goodOrigin(frame.y())) {
        frame.moveTop(kFrameTop);
        changed = true;
    }
    if (!goodSide(frame.width())) {
        frame.setWidth(kLargestFrameSide);
        changed = true;
    }
    if (!goodSide(frame.height())) {
        frame.setHeight(kLargestFrameSide);
        changed = true;
    }
    return changed;
}
