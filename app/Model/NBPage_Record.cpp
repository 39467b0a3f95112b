#include "Model/NBPage.h"

#include "BWAlertService.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/internalLink.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBPlaceholderNotes.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBTextNote.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwMeasure.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// The page record: "page" with attribute "id" (no version), then title,
// dates, view state, background and print options, each only when it
// differs from its default (the size and zoom always), then the zidir: by
// GUID ("child") in the notebook file and in undo records, as full records
// in archives.

namespace {

// The largest side a page may have: its size is a length the user sees and
// types, a measure, which holds no more than a 32-bit count of EMU.
constexpr double kMaxPageSide = double(INT32_MAX) / kEmuPerPoint;

// A page size read from a record that the page view can show: a side that is
// negative or not a number takes the default page's, one past the largest is
// cut to it. A side of 0 stays: preparing the page grows it to its zidir.
QSizeF SanePageSize(const QSizeF &size)
{
    const auto side = [](double value, double fallback) {
        return value >= 0 ? std::min(value, kMaxPageSide) : fallback;
    };
    return QSizeF(side(size.width(), kDefaultPageSize.width()), side(size.height(), kDefaultPageSize.height()));
}

// Tells the user, once per reading, that some zidir could not be read and
// are kept as they are.
void TellUnreadableZidir(OpenInfo &openInfo)
{
    if (openInfo.unreadableTold)
        return;
    openInfo.unreadableTold = true;
    const auto *named = dynamic_cast<const NBContainerElement *>(openInfo.notebook);
    GiveAlert(QStringLiteral("Some zidir can't be read."),
              QStringLiteral("The notebook \"%1\" holds zidir that this version of Quilo can't read. They are kept "
                             "unchanged in the notebook, but they are not shown.")
                  .arg(named ? named->safeName() : QString()));
}

} // namespace

std::optional<QString> NBPage::saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    const QString written = saveInfo.archiveForm ? guid() : StoreAndRemapGuid(saveInfo, guid());
    const auto longTag = [&](const char *tag, uint64_t value) {
        encoder.addTagWithLongNumber(QString::fromLatin1(tag), int64_t(value));
    };
    encoder.addAttribute(QStringLiteral("id"), written);
    encoder.openTag(QStringLiteral("page"));
    if (saveInfo.archiveForm && !saveInfo.undoForm)
        encoder.addTag(QStringLiteral("notebook"), LeafText(saveInfo.notebookGuid));
    saveNameToXml(encoder, saveInfo.password);
    if (!m_templatePageTitle.isEmpty())
        encoder.addTag(QStringLiteral("t_title"), m_templatePageTitle);
    longTag("date", m_pageTime);
    longTag("created", creationTime());
    longTag("modified", modificationTime());
    encoder.addTag(QStringLiteral("modifiedBy"), LeafText(modifier()));
    if (!remarks().isEmpty())
        encoder.addTag(QStringLiteral("rem"), remarks());
    encoder.addTag(QStringLiteral("size"), SizeText(m_size));
    if (std::isnan(m_scrollPosition.x()))
        m_scrollPosition.setX(0);
    if (std::isnan(m_scrollPosition.y()))
        m_scrollPosition.setY(0);
    const bool helpNotebook = saveInfo.notebookGuid == QLatin1String(kHelpNotebookGuid);
    if (!m_scrollPosition.isNull() && !helpNotebook)
        encoder.addTag(QStringLiteral("scroll"), PointText(m_scrollPosition));
    if (const auto lastX = int64_t(m_lastTextX); lastX != 0)
        encoder.addTag(QStringLiteral("lastX"), lastX);
    if (m_indent != 0)
        encoder.addTag(QStringLiteral("indent"), int64_t(m_indent));
    // Opaque white is the page's own colour and is not written.
    if (KolorIsValid(m_backgroundKolor) && m_backgroundKolor.value() < 0x64FFFFFFu)
        encoder.addTag(QStringLiteral("color"), NewKolorString(m_backgroundKolor));
    if (!m_backgroundGuid.isEmpty()) {
        const QString background = StoreAndRemapGuid(saveInfo, m_backgroundGuid);
        if (m_backgroundFromTemplate)
            encoder.addTag(QStringLiteral("fromTemplate"), 1);
        const qsizetype dot = m_backgroundFile.lastIndexOf(u'.');
        encoder.addAttribute(QStringLiteral("id"), background);
        encoder.addAttribute(QStringLiteral("file"),
                             dot < 0 ? background : background + m_backgroundFile.sliced(dot));
        encoder.openAndCloseTag(QStringLiteral("background"));
        if (m_backgroundOpacity != 1000)
            encoder.addTag(QStringLiteral("opacity"), int64_t(m_backgroundOpacity));
        if (m_backgroundScaling != 1000)
            encoder.addTag(QStringLiteral("scale"), int64_t(m_backgroundScaling));
        if (m_tileBackground)
            encoder.addTag(QStringLiteral("tile"), 1);
    }
    if (m_suppressPrintBackground)
        encoder.addTag(QStringLiteral("nobkg"), 1);
    if (m_ruleLine != 0)
        encoder.addTag(QStringLiteral("ruleLine"), m_ruleLine);
    if (m_snapToGrid)
        encoder.addTag(QStringLiteral("snapToGrid"), 1);
    if (m_alignTextToGrid)
        encoder.addTag(QStringLiteral("txalign"), 1);
    if (locked())
        encoder.addTag(QStringLiteral("lock"), 1);
    if (m_noPrint)
        encoder.addTag(QStringLiteral("noprint"), 1);
    encoder.addTag(QStringLiteral("zoom"), int64_t(m_zoomValue * 100));
    if (conflict() && (!saveInfo.archiveForm || saveInfo.undoForm))
        encoder.addTag(QStringLiteral("conflict"), 1);
    if (saveInfo.mode == kSaveModePageArchive)
        saveCustomTags(encoder);

    const bool byGuid = saveInfo.undoForm || saveInfo.storeForm;
    const QString list = saveInfo.undoForm ? QStringLiteral("children") : QStringLiteral("zidir");
    encoder.openTag(list);
    bool allWritten = true;
    for (const std::shared_ptr<NBNote> &note : notes()) {
        if (note->purge())
            continue;
        if (byGuid)
            encoder.addTag(QStringLiteral("child"),
                           saveInfo.archiveForm ? note->guid() : StoreAndRemapGuid(saveInfo, note->guid()));
        else if (!note->saveToXml(encoder, saveInfo))
            allWritten = false;
    }
    encoder.closeTag(list);
    encoder.closeTag(QStringLiteral("page"));
    if (!allWritten)
        saveInfo.dataNotSaved = true;
    return written;
}

bool NBPage::loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    if (!TakeRecordId(shared_from_this(), decoder, openInfo)) {
        LogString(QStringLiteral("No page ID in section %1").arg(parentGuid()));
        return false;
    }
    return loadFromXml(decoder, openInfo, false);
}

bool NBPage::loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo, bool suppressTitle)
{
    bool failed = false;
    const bool complete = ForEachChild(decoder, [&] {
        failed = !readRecordChild(decoder, openInfo, suppressTitle);
        return !failed;
    });
    if (failed)
        return false;
    if (!complete) {
        LogString(QStringLiteral("XML parse failure in page %1").arg(guid()));
        return false;
    }
    if (openInfo.loadTime != 0) {
        setModificationTime(openInfo.loadTime);
        setCreationTime(openInfo.loadTime);
        m_pageTime = openInfo.loadTime;
        setConflict(false);
    }
    if (name().isEmpty())
        setName(QStringLiteral("Untitled"));
    if (!deferNotePlaceholders(openInfo))
        loadNotePlaceholders(openInfo);
    return true;
}

bool NBPage::deferNotePlaceholders(const OpenInfo &openInfo)
{
    // Only records of the notebook's own file, read as they are stored: any
    // other reading (undo, archives, templates, pastes) changes GUIDs, times
    // or files as it reads, and must do so now.
    NBNotebook *owner = NotebookOf(openInfo);
    if (!openInfo.ownRecords || openInfo.archiveSource != kArchiveSourceNotebook || openInfo.guidMap
        || openInfo.loadTime != 0 || openInfo.fromUndo || !owner || !owner->storage())
        return false;
    bool waiting = false;
    for (const std::shared_ptr<NBElement> &child : childrenAsRead())
        if (dynamic_cast<NBNotePlaceholder *>(child.get())) {
            owner->registerUnreadNote(child);
            waiting = true;
        }
    if (waiting) {
        m_deferredPassword = openInfo.password;
        setChildrenPending();
    }
    return waiting;
}

void NBPage::readChildrenNow()
{
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    OpenInfo openInfo;
    openInfo.notebook = owner;
    openInfo.ownRecords = true;
    openInfo.password = std::exchange(m_deferredPassword, QString());
    openInfo.notebookPassword = owner && !owner->password().isEmpty();
    // The user hears once per notebook that zidir could not be read, however
    // many pages are read later.
    openInfo.unreadableTold = owner && owner->unreadableZidirTold();
    const bool reading = owner && owner->setReadingRecords(true);
    loadNotePlaceholders(openInfo);
    if (owner) {
        owner->setReadingRecords(reading);
        if (openInfo.unreadableTold)
            owner->setUnreadableZidirTold();
    }
}

// Reads one child of the page record; false fails the page.
// The picture's bytes are the notebook's (its file or the archive's images)
// under the GUID: a reference is made for them when the notebook has none.
void NBPage::takeBackgroundFileRef(OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    if (!owner || owner->elementForGuid(m_backgroundGuid, 0))
        return;
    if (const std::shared_ptr<NBFileRef> picture = NBFileRef::fileRefWithNotebook(*owner, m_backgroundGuid))
        picture->setExtension(QFileInfo(m_backgroundFile).suffix());
}

bool NBPage::readRecordChild(BWXmlDecoder &decoder, OpenInfo &openInfo, bool &suppressTitle)
{
    const bool fromTemplate = openInfo.archiveSource == kArchiveSourceTemplate;
    const auto flag = [&] { return decoder.integerValue() != 0; };
    if (readStampField(decoder, !fromTemplate))
        return true;
    switch (decoder.key()) {
    case kNBKeyTitle:
        if (!suppressTitle) {
            const std::optional<QString> title = openInfo.password.isEmpty()
                                                     ? std::optional<QString>(decoder.value())
                                                     : DecipherWithHash(decoder.value(), openInfo.password);
            setName(title.value_or(QString()));
        }
        break;
    case kNBKeyTTitle:
        if (fromTemplate)
            setName(decoder.value());
        else
            m_templatePageTitle = decoder.value();
        break;
    case kNBKeyDate:
        if (!fromTemplate)
            m_pageTime = RecordTime(decoder);
        break;
    case kNBKeyFromTemplate:
        if (!fromTemplate)
            m_backgroundFromTemplate = flag();
        break;
    case kNBKeySize:
        m_size = SanePageSize(SizeFromText(decoder.value()));
        break;
    case kNBKeyScroll: {
        const QPointF scroll = PointFromText(decoder.value());
        m_scrollPosition = QPointF(std::isnan(scroll.x()) ? 0 : scroll.x(), std::isnan(scroll.y()) ? 0 : scroll.y());
        break;
    }
    case kNBKeyLastX:
        m_lastTextX = decoder.integerValue();
        break;
    case kNBKeyIndent:
        m_indent = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyColor:
        m_backgroundKolor = KolorFromString(decoder.value());
        break;
    case kNBKeyBackground: {
        // The picture is named by GUID; its file reference is the notebook's.
        const QString id = decoder.stringAttributeForTag(u"id");
        const QString file = decoder.stringAttributeForTag(u"file");
        if (!id.isEmpty() && !file.isEmpty() && !(fromTemplate && !m_backgroundGuid.isEmpty())) {
            if (fromTemplate)
                m_backgroundFromTemplate = true;
            setBackground(MappedGuid(openInfo, id), file);
            takeBackgroundFileRef(openInfo);
            m_backgroundScaling = m_backgroundOpacity = 1000;
            m_tileBackground = false;
        }
        break;
    }
    case kNBKeyOpacity:
        if (!m_preserveBackground)
            m_backgroundOpacity = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyScale:
        if (!m_preserveBackground)
            m_backgroundScaling = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyTile:
        if (!m_preserveBackground)
            m_tileBackground = flag();
        break;
    case kNBKeyNobkg:
        m_suppressPrintBackground = flag();
        break;
    case kNBKeyRuleLine:
        m_ruleLine = decoder.integerValue();
        break;
    case kNBKeySnapToGrid:
        m_snapToGrid = flag();
        break;
    case kNBKeyTxalign:
        m_alignTextToGrid = flag();
        break;
    case kNBKeyLock:
        NBElement::setLocked(flag());
        break;
    case kNBKeyNoprint:
        m_noPrint = flag();
        break;
    case kNBKeyConflict:
        setConflict(flag());
        break;
    case kNBKeyZoom:
        setZoomValue(decoder.integerValue() / 100.0);
        break;
    case kNBKeyNotebook:
        if (!openInfo.fromUndo && openInfo.notebook)
            openInfo.fromUndo = decoder.value() == openInfo.notebook->notebookGuid();
        break;
    case kNBKeyTags:
        return ReadCustomTags(decoder);
    case kNBKeyChildren:
        return ReconnectUndoChildren(*this, decoder, openInfo, "page");
    case kNBKeyZidir:
        readNoteList(decoder, openInfo, suppressTitle);
        break;
    case kNBKeyPage:
        LogString("Page start found while processing page");
        return false;
    default:
        BW_ASSERT_FAILED("Unknown page node");
        SkipElement(decoder);
        break;
    }
    return true;
}

// The zidir list: full records are read at once, GUIDs kept as placeholders
// until the notebook file gives their records (as is a nested note whose own
// record the notebook file holds).
void NBPage::readNoteList(BWXmlDecoder &decoder, OpenInfo &openInfo, bool suppressTitle)
{
    if (openInfo.archiveSource != kArchiveSourceTemplate)
        children().clear();
    bool titleRead = suppressTitle;
    const auto placeholder = [&](const QString &noteGuid) {
        auto note = std::make_shared<NBNotePlaceholder>(noteGuid);
        note->setParent(shared_from_this());
        children().push_back(std::move(note));
    };
    ForEachChild(decoder, [&] {
        const QString id = decoder.key() == kNBKeyNote ? decoder.stringAttributeForTag(u"id") : QString();
        if (decoder.key() == kNBKeyChild) {
            placeholder(decoder.value());
        } else if (decoder.key() == kNBKeyNote && ReadsOwnRecord(openInfo, id)) {
            placeholder(id);
            SkipElement(decoder);
        } else if (decoder.key() == kNBKeyNote) {
            int32_t type = 0;
            loadNoteFromXml(decoder, openInfo, titleRead, type);
            titleRead = titleRead || type == kNoteTypeTitle;
        } else {
            SkipElement(decoder);
        }
        return true;
    });
}

std::shared_ptr<NBNote> NBPage::loadNoteFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo, bool suppressTitle,
                                                int32_t &type)
{
    type = PeekNoteType(decoder);
    // The note is read from its own text, so that a record that cannot be
    // read is kept as it stands.
    const QString source = decoder.currentElementSource();
    if (type == kNoteTypeTitle && suppressTitle)
        return nullptr;
    const std::unique_ptr<BWXmlDecoder> noteDecoder = RecordDecoder(source);
    std::shared_ptr<NBNote> note;
    if (type == 0) {
        LogString(QStringLiteral("Unknown note type in %1").arg(guid()));
    } else if (noteDecoder) {
        note = createNote(QString(), type);
        if (!note->loadFromXml(*noteDecoder, openInfo)) {
            // Never stored: nothing to delete from the file.
            dropNote(note);
            note = nullptr;
        }
    }
    if (note || source.isEmpty())
        return note;
    QString id;
    if (noteDecoder)
        id = noteDecoder->stringAttributeForTag(u"id");
    auto kept = std::make_shared<NBOpaqueNote>(id.isEmpty() ? QString() : MappedGuid(openInfo, id), source);
    if (auto *owner = NotebookOf(openInfo))
        owner->registerElement(kept);
    kept->setParent(shared_from_this());
    children().push_back(kept);
    TellUnreadableZidir(openInfo);
    return nullptr;
}

// Replaces each placeholder by its note read from the notebook file.
void NBPage::loadNotePlaceholders(OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    std::vector<std::shared_ptr<NBElement>> loaded;
    bool unreadable = false;
    for (const std::shared_ptr<NBElement> &child : children()) {
        if (!dynamic_cast<NBNotePlaceholder *>(child.get())) {
            loaded.push_back(child);
            continue;
        }
        const QString noteGuid = child->guid();
        // A placeholder registered while the page waited is replaced below
        // by its note, or goes with it when no note results.
        if (owner)
            owner->unregisterUnreadNote(child);
        const std::optional<QString> record =
            owner && owner->storage() ? owner->storage()->copyString(noteGuid) : std::nullopt;
        const std::unique_ptr<BWXmlDecoder> decoder = record ? RecordDecoder(*record) : nullptr;
        const int32_t type = decoder ? PeekNoteType(*decoder) : 0;
        if (type == kNoteTypeTitle && (titleNote() || std::any_of(loaded.cbegin(), loaded.cend(), [](const auto &e) {
                                           const auto *note = dynamic_cast<const NBNote *>(e.get());
                                           return note && note->noteType() == kNoteTypeTitle;
                                       })))
            continue;
        std::shared_ptr<NBNote> note = type != 0 ? NBNote::createNote(noteGuid, type) : nullptr;
        if (note)
            note->setParent(shared_from_this());
        if (note && !note->loadFromXml(*decoder, openInfo))
            note = nullptr;
        if (!note) {
            LogString(QStringLiteral("Can't load XML for note %1 in page %2 (%3/?/%4)")
                          .arg(noteGuid, guid(), owner ? owner->safeName() : QString(), safeName()));
            if (!record)
                continue;
            // A record that is there but cannot be read stays as it is.
            note = std::make_shared<NBOpaqueNote>(noteGuid, *record);
            unreadable = true;
        }
        note->setParent(shared_from_this());
        if (owner) {
            owner->registerElement(note);
            // A note brought back by undo is written to the file again.
            if (openInfo.archiveSource == kArchiveSourceUndo && owner->storage())
                owner->storage()->saveElement(note);
        }
        loaded.push_back(std::move(note));
    }
    setChildren(std::move(loaded));
    if (unreadable)
        TellUnreadableZidir(openInfo);
}

std::optional<QString> NBPage::archive()
{
    return WriteElementArchive(shared_from_this(), kSaveModePageArchive);
}

bool NBPage::loadArchive(const QString &archive, NBNotebookRegistry *notebook, int32_t archiveSource)
{
    NBNotebookRegistry *owner = notebook ? notebook : this->notebook();
    GuidMap pasteGuids;
    if (!ReadArchive(
            archive, *this, notebook, archiveSource, kNBKeyPage,
            [&](BWXmlDecoder &decoder, OpenInfo &openInfo) {
                return loadFromXml(decoder, openInfo, titleNote() != nullptr);
            },
            &pasteGuids))
        return false;
    remapEmbeddedImagesAndLinks(pasteGuids);
    enforceBackground();
    // Pictures read for the page may have entered the template map, which
    // only the notebook's own record carries.
    auto *ownerNotebook = dynamic_cast<NBNotebook *>(owner);
    if (ownerNotebook && !ownerNotebook->templateMap().isEmpty())
        ownerNotebook->setDirty(true);
    saveAll(owner);
    return true;
}

bool NBPage::loadZidirFromArchive(const QString &archive, NBNotebookRegistry *notebook)
{
    const size_t before = children().size();
    bool titleRead = titleNote() != nullptr;
    GuidMap pasteGuids;
    const bool read = ReadArchive(
        archive, *this, notebook, kArchiveSourceClipboard, kNBKeyNote,
        [&](BWXmlDecoder &decoder, OpenInfo &openInfo) {
            int32_t type = 0;
            const bool made = loadNoteFromXml(decoder, openInfo, titleRead, type) != nullptr;
            const bool suppressed = !made && type == kNoteTypeTitle && titleRead;
            titleRead = titleRead || type == kNoteTypeTitle;
            return made || suppressed;
        },
        &pasteGuids);
    const std::vector<std::shared_ptr<NBElement>> added(children().begin() + std::ptrdiff_t(before), children().end());
    if (!read || added.empty()) {
        // Outside data: what was read of it goes again, opaque keepers too.
        for (const std::shared_ptr<NBElement> &child : added)
            if (auto note = std::dynamic_pointer_cast<NBNote>(child))
                dropNote(note);
        LogString(QStringLiteral("Zidir archive not read into page %1").arg(guid()));
        return false;
    }
    remapEmbeddedImagesAndLinks(pasteGuids);
    enforceBackground();
    auto *owner = dynamic_cast<NBNotebook *>(notebook ? notebook : this->notebook());
    if (owner && owner->storage()) {
        for (const std::shared_ptr<NBElement> &note : added)
            owner->storage()->saveElement(note);
        owner->storage()->saveElement(shared_from_this());
    }
    return true;
}

void NBPage::remapEmbeddedImagesAndLinks(const GuidMap &pasteGuids)
{
    NBNotebookRegistry *owner = notebook();
    const auto remap = [&](const QString &oldGuid, const QString &newGuid) {
        for (const std::shared_ptr<NBNote> &note : notes()) {
            if (auto *text = dynamic_cast<NBTextNote *>(note.get())) {
                text->remapEmbeddedImagesAndLinks(pasteGuids, oldGuid, newGuid);
            } else if (auto *link = dynamic_cast<NBLinkNote *>(note.get()); link && owner) {
                if (!link->url().contains(oldGuid))
                    continue;
                if (const std::optional<QString> url = RetargetLinkString(*owner, pasteGuids, link->url()))
                    link->setUrlOnly(*url);
            }
        }
    };
    // Pictures first: a text's links are rewritten by reading the text in
    // this notebook, where a picture still named by the original's GUID would
    // become a reference of this notebook without data.
    const auto isPicture = [owner](const QString &guid) {
        return owner && owner->elementForGuid(guid, kElementFileRef) != nullptr;
    };
    for (const bool pictures : {true, false})
        for (auto pair = pasteGuids.cbegin(); pair != pasteGuids.cend(); ++pair)
            if (isPicture(pair.value()) == pictures)
                remap(pair.key(), pair.value());
}

// Hands every note and then the page to the notebook's storage.
void NBPage::saveAll(NBNotebookRegistry *notebook)
{
    auto *owner = dynamic_cast<NBNotebook *>(notebook);
    if (!owner || !owner->storage())
        return;
    for (const std::shared_ptr<NBElement> &note : children())
        owner->storage()->saveElement(note);
    owner->storage()->saveElement(shared_from_this());
}

bool NBPage::unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook)
{
    OpenInfo openInfo;
    openInfo.notebook = notebook;
    openInfo.archiveSource = kArchiveSourceUndo;
    openInfo.fromUndo = true;
    return loadFromXml(decoder, openInfo, false);
}
