/*
 * Writes a section to its XML record and reads it back, for the notebook file, undo steps and
 * archives. Saving streams the fields through the encoder, while SaveInfo carries the password in
 * force and gathers the outside files met in the pages. Loading hands each child tag to one
 * switch, keeps pages known only by GUID as placeholders, and exchanges them for real pages once
 * the record is read. The order of tags counts: the password hash has to be read before the pages
 * enciphered with it.
 */
#include "Model/NBSection.h"

#include "BWKernel.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/template.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBRecordSupport.h"
#include "bwKolorString.h"
#include "bwLog.h"

#include <QCoreApplication>
#include <QTimer>

// The section record: "section" with attributes "version" and "id", its own
// fields, the outside files its zidir use (archives), then its pages: by GUID
// ("child") in the notebook file and in undo records, as full page records in
// archives. With a password of its own the section keeps its name
// readable and writes its password hash enciphered under the fixed key; its
// pages and zidir are enciphered with the hash.

namespace {

// Why a section record failed: most failures take the section out of its
// notebook again, a few leave it.
enum class ReadFailure { None, Leave, Stay };

} // namespace

// Answers the GUID written, or none when the password hash can't be enciphered. In that case the
// section tag is still open, so the encoder holds only part of a record.
std::optional<QString> NBSection::saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    const QString written = saveInfo.archiveForm ? guid() : StoreAndRemapGuid(saveInfo, guid());
    // Undo and store records name their pages by GUID only. The other forms embed whole page
    // records and so need the list of outside files too.
    const bool byGuid = saveInfo.undoForm || saveInfo.storeForm;
    const bool fullForm = !byGuid;
    // A different password in force (the notebook's) enciphers the whole
    // subtree; the section's own is then not written.
    const bool outerPassword = !saveInfo.password.isEmpty() && saveInfo.password != password();

    encoder.addAttribute(QStringLiteral("version"), kSectionRecordVersion);
    encoder.addAttribute(QStringLiteral("id"), written);
    encoder.openTag(QStringLiteral("section"));
    BW_ASSERT(!g_appVersionString.isEmpty(), "App version string not set");
    encoder.addTag(QStringLiteral("zidir_ver"), LeafText(g_appVersionString));
    if (!saveInfo.undoForm)
        encoder.addTag(QStringLiteral("notebook"), LeafText(saveInfo.notebookGuid));
    if (m_closed)
        encoder.addTag(QStringLiteral("closed"), 1);
    // A section with its own password passes an empty one here, which keeps the name readable.
    // Otherwise the password in force, if there is one, is handed on.
    saveNameToXml(encoder, password().isEmpty() ? saveInfo.password : QString());
    if (!outerPassword) {
        // The pages saved below get the same saveInfo, so from here on they are written under the
        // section's own password.
        saveInfo.password = password();
        saveInfo.oldPassword = oldPassword();
        if (!password().isEmpty()) {
            const std::optional<QString> stored = EncipherStoredHash(password());
            BW_ASSERT(stored, "Password encryption failed", return std::nullopt);
            // Goes before the hash, because the reader consults this flag at the moment it meets
            // the password tag.
            encoder.addTag(QStringLiteral("ev"), 1);
            encoder.addTag(QStringLiteral("password"), *stored);
            if (!passwordHint().isEmpty())
                encoder.addTag(QStringLiteral("hint"), passwordHint());
        }
    }
    encoder.addTagWithLongNumber(QStringLiteral("created"), int64_t(creationTime()));
    encoder.addTagWithLongNumber(QStringLiteral("modified"), int64_t(modificationTime()));
    encoder.addTag(QStringLiteral("modifiedBy"), LeafText(CurrentUserFullName()));
    if (!remarks().isEmpty())
        encoder.addTag(QStringLiteral("rem"), remarks());
    encoder.addTag(QStringLiteral("color"), m_colorIndex);
    if (m_colorIndex == kSectionColorCustom)
        encoder.addTag(QStringLiteral("customColor"), NewKolorString(m_kolor));
    else if (m_colorIndex >= kSectionColorPaletteSize)
        BW_ASSERT_FAILED("Bad color");
    // The GUID wins; the path is written only as long as no GUID is known.
    if (!m_defaultTemplateGuid.isEmpty()) {
        encoder.addTag(QStringLiteral("templateGuid"), m_defaultTemplateGuid);
    } else if (!m_defaultTemplatePath.isEmpty()) {
        // Works on a copy, since the encoding rewrites its argument and the member has to keep the
        // decoded path.
        QString path = m_defaultTemplatePath;
        EncodeTemplatePath(path, 3, true);
        encoder.addTag(QStringLiteral("template"), path);
    }
    if (m_noPrint)
        encoder.addTag(QStringLiteral("noprint"), 1);
    // Copies for the clipboard lose the conflict mark.
    if (conflict() && !(saveInfo.archiveForm && !saveInfo.undoForm))
        encoder.addTag(QStringLiteral("conflict"), 1);
    if (fullForm) {
        // Empties the list so that files gathered by an earlier section don't turn up in this one,
        // then marks the place for them. Which files are used is known only after the pages are
        // written.
        saveInfo.files.clear();
        encoder.saveInsertionPoint();
    }
    if (m_userLocked)
        encoder.addTag(QStringLiteral("lock"), 1);
    // Custom tags go only into the section archive, the mode that archive() asks for.
    if (saveInfo.mode == kSaveModeSectionArchive)
        saveCustomTags(encoder);

    encoder.openTag(saveInfo.undoForm ? QStringLiteral("children") : QStringLiteral("pages"));
    // A page that fails to save doesn't end the record: dataNotSaved is set and the next page
    // follows.
    for (const std::shared_ptr<NBElement> &page : children()) {
        if (byGuid)
            encoder.addTag(QStringLiteral("child"),
                           saveInfo.archiveForm ? page->guid() : StoreAndRemapGuid(saveInfo, page->guid()));
        else if (!page->saveToXml(encoder, saveInfo))
            saveInfo.dataNotSaved = true;
    }
    encoder.closeTag(saveInfo.undoForm ? QStringLiteral("children") : QStringLiteral("pages"));

    if (fullForm) {
        // The outside files met in the pages go before them, so that readers
        // know the files before the zidir that use them.
        if (saveInfo.files.empty()) {
            encoder.cancelInsertion();
        } else {
            encoder.beginInsertion();
            encoder.openTag(QStringLiteral("files"));
            // Walks a copy of the list, because saveToXml receives saveInfo and could change the
            // vector during the loop.
            for (const std::shared_ptr<NBElement> &fileRef : std::vector(saveInfo.files)) {
                const auto *file = dynamic_cast<const NBFileReference *>(fileRef.get());
                BW_ASSERT(file && file->hasLocator(), "No locator for file ref to save", continue);
                if (file->domain() != 1)
                    LogString("Local file ref to save");
                fileRef->saveToXml(encoder, saveInfo);
            }
            encoder.closeTag(QStringLiteral("files"));
            encoder.endInsertion();
        }
    }
    encoder.closeTag(QStringLiteral("section"));
    // Only a section that put its own password in place clears it. Under an outer password the
    // field is left as it was for the elements still to be saved.
    if (!outerPassword) {
        saveInfo.password.clear();
        saveInfo.oldPassword.clear();
    }
    return written;
}

// Checks identity and version, passes each child to readRecordChild, then turns placeholders into
// pages. A section without a name or without pages is completed before true is answered.
bool NBSection::loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo, bool verifyGuids)
{
    const QString id = decoder.stringAttributeForTag(u"id");
    // With verifyGuids the record's id must equal the GUID this section was made with, so a record
    // stored under a different GUID is refused.
    if (verifyGuids && id != guid()) {
        LogString(QStringLiteral("Section identifier (%1) doesn't match file name (%2)").arg(id, guid()));
        leaveNotebook();
        return false;
    }
    const QString versionText = decoder.stringAttributeForTag(u"version");
    const int32_t version = decoder.integerAttributeForTag(u"version");
    // A record without a version is refused like a newer one: with the limit 5, version 5 is read
    // and 6 is not.
    if (versionText.isEmpty() || version > kSectionRecordVersion) {
        leaveNotebook();
        return false;
    }
    NBNotebook *owner = NotebookOf(openInfo);
    // A negative version counts as 0 here; cast directly, -1 would become the largest 64-bit
    // number. The notebook's highest version is raised by this, not lowered.
    if (owner && uint64_t(std::max(version, 0)) > owner->highestSectionVersion())
        owner->setHighestSectionVersion(uint64_t(version));
    if (openInfo.guidMap)
        TakeRecordId(shared_from_this(), decoder, openInfo);
    // The field can still hold the hash of the section read before with the same openInfo, which
    // must not be applied to this one.
    if (!openInfo.notebookPassword)
        openInfo.password.clear();

    // Both live across the calls for one record: cipheredHash carries the flag from "ev" to the
    // password tag, stay marks a failure that leaves the section in its notebook.
    bool cipheredHash = false;
    bool stay = false;
    bool failed = false;
    const bool complete = ForEachChild(decoder, [&] {
        failed = !readRecordChild(decoder, openInfo, verifyGuids, cipheredHash, stay);
        return !failed;
    });
    // A child that was refused also ends the walk, so only the remaining case, broken XML, is
    // logged as a parse failure.
    if (!failed && !complete)
        LogString(QStringLiteral("XML parse failure in section %1").arg(guid()));
    if (failed || !complete) {
        if (!stay)
            leaveNotebook();
        return false;
    }
    // Catches a missing name tag as well as a name that could not be deciphered, which
    // readRecordChild sets as empty.
    if (name().isEmpty())
        setName(QStringLiteral("Untitled"));
    // Comes after the child loop so that the load time replaces the stamps just read from the
    // record.
    if (openInfo.loadTime != 0) {
        setCreationTime(openInfo.loadTime);
        setModificationTime(openInfo.loadTime);
        setConflict(false);
    }
    // By now openInfo.password holds the section's hash if it has one, wherever its tag stood, and
    // the page records read from the storage need it.
    if (!loadPagePlaceholders(openInfo)) {
        leaveNotebook();
        return false;
    }
    // Also reached when every page listed was missing from the storage and dropped.
    if (children().empty()) {
        addUntitledPage(false);
        // Calls the base version, because the section's own override would stamp a new time and
        // modifier on a section that was merely loaded.
        NBElement::setDirty(true);
    }
    return true;
}

// Reads one child of the section record; false fails the record (stay: the
// section is not taken out of its notebook for it).
// The outside files come before the pages, so that the zidir read later find
// their references. A GUID the notebook knows already keeps its element.
void NBSection::loadFileRefs(BWXmlDecoder &decoder, NBNotebook &notebook)
{
    if (decoder.endTag())
        return;
    // The depth of the "files" tag bounds the walk: the loop stops once the decoder comes out
    // above it.
    const int64_t level = decoder.level();
    while (decoder.getNextTag() && decoder.level() >= level) {
        if (!decoder.startTag() || decoder.key() != kNBKeyFile)
            continue;
        const QString id = decoder.stringAttributeForTag(u"id");
        const QString path = decoder.stringAttributeForTag(u"path");
        // The alias tag of an entry passed over here is met by the next round, which ignores it
        // because it isn't a file tag.
        if (id.isEmpty() || path.isEmpty() || notebook.elementForGuid(id, 0))
            continue;
        // Read before getNextTag moves the decoder from the file tag to its alias.
        const bool recording = decoder.integerAttributeForTag(u"recording") != 0;
        if (!decoder.getNextTag() || !decoder.startTag() || decoder.key() != kNBKeyAlias) {
            LogString("Unknown alias node");
            continue;
        }
        const QString locatorArchive = decoder.value();
        if (recording)
            NBFileRef::recordingFileRefWithPath(path, notebook, id, locatorArchive);
        else
            NBFileRef::fileRefWithPath(path, notebook, id, locatorArchive);
    }
}

// Reads the tag the decoder stands on and answers true for ignored and unknown tags as well, so
// that these don't fail the section. False ends the walk in loadFromXml, which then removes the
// section unless stay is set.
bool NBSection::readRecordChild(BWXmlDecoder &decoder, OpenInfo &openInfo, bool verifyGuids, bool &cipheredHash,
                                bool &stay)
{
    const auto flag = [&] { return decoder.integerValue() != 0; };
    // The tags "created", "modified", "modifiedBy" and "rem" that saveToXml writes have no case in
    // the switch; they are left to this call.
    if (readStampField(decoder, true))
        return true;
    switch (decoder.key()) {
    case kNBKeyZidirVer:
    case kNBKeySb:
        break;
    case kNBKeyNotebook:
        // A load that remaps GUIDs may bring the section into a different notebook, so the owner
        // is compared only when GUIDs are verified and kept.
        if (verifyGuids && !openInfo.guidMap && openInfo.notebook &&
            decoder.value() != openInfo.notebook->notebookGuid()) {
            LogString(QStringLiteral("Section %1 doesn't belong to this notebook (%2)")
                          .arg(guid(), openInfo.notebook->notebookGuid()));
            return false;
        }
        break;
    case kNBKeyName: {
        // Only a notebook password enciphers the section's name. Under the section's own password
        // the text is taken as it stands.
        const std::optional<QString> name = openInfo.notebookPassword
                                                ? DecipherWithHash(decoder.value(), openInfo.password)
                                                : std::optional<QString>(decoder.value());
        setName(name.value_or(QString()));
        break;
    }
    case kNBKeyClosed:
        m_closed = flag();
        break;
    case kNBKeyNoprint:
        m_noPrint = flag();
        break;
    case kNBKeyLock:
        m_userLocked = flag();
        break;
    case kNBKeyConflict:
        setConflict(flag());
        break;
    case kNBKeyColor: {
        const int64_t index = decoder.longValue();
        // Accepts -1, 0 to 7 and 9. An index of 8 or 10 is reported and replaced by 0, the first
        // palette colour, and the section still loads.
        const bool valid = index >= kSectionColorNone && (index < kSectionColorPaletteSize || index == kSectionColorCustom);
        if (!valid)
            BW_ASSERT_FAILED("Bad color");
        m_colorIndex = valid ? index : 0;
        break;
    }
    case kNBKeyCustomColor:
        m_kolor = KolorFromString(decoder.value());
        break;
    case kNBKeyEv:
        cipheredHash = flag();
        break;
    case kNBKeyPassword: {
        // The notebook's hash in openInfo.password has to stay in force for the pages, so a
        // section password met here is passed over and loading goes on.
        if (openInfo.notebookPassword) {
            BW_ASSERT_FAILED("Section password found in protected notebook");
            break;
        }
        // Without a preceding "ev" flag the text is taken as the hash itself.
        const std::optional<QString> hash =
            cipheredHash ? DecipherStoredHash(decoder.value()) : std::optional<QString>(decoder.value());
        // Without a hash the enciphered pages could not be read, and the section would appear to
        // have no password, so the record fails.
        if (!hash || hash->isEmpty()) {
            LogString(QStringLiteral("Password of section %1 can't be read").arg(guid()));
            return false;
        }
        setPassword(*hash);
        // Hands the hash on to the page records, which are read with the same openInfo.
        openInfo.password = *hash;
        break;
    }
    case kNBKeyHint:
        setPasswordHint(decoder.value());
        break;
    case kNBKeyTemplateGuid:
        m_defaultTemplateGuid = decoder.value();
        break;
    case kNBKeyReltemplate:
    case kNBKeyTemplate: {
        QString path = decoder.value();
        // Development builds wrote their own bundle's path.
        static const QLatin1String kDebugBundle("/Debug/Wenlow Quilo.app/");
        if (decoder.key() == kNBKeyTemplate && path.contains(kDebugBundle)) {
            // Keeps only the last folder and the file name: a path ending in /A/B/c becomes #/B/c.
            const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
            if (parts.size() >= 2)
                path = QStringLiteral("#/") + parts.at(parts.size() - 2) + u'/' + parts.last();
        }
        // The reader passes false where saveToXml passes true, so the member holds the decoded
        // form.
        EncodeTemplatePath(path, 3, false);
        m_defaultTemplatePath = path;
        break;
    }
    case kNBKeyFiles:
        // File references are made in a notebook; without one the list is skipped as a whole.
        if (NBNotebook *owner = NotebookOf(openInfo))
            loadFileRefs(decoder, *owner);
        else
            SkipElement(decoder);
        break;
    case kNBKeyTags:
        // A tag list that cannot be read fails the record, not the section.
        stay = !ReadCustomTags(decoder);
        return !stay;
    case kNBKeyChildren:
        // Undo records name this list "children" where the other forms write "pages", so
        // readPageList is not used for them.
        return ReconnectUndoChildren(*this, decoder, openInfo, "section");
    case kNBKeyPages:
        return readPageList(decoder, openInfo);
    case kNBKeySection:
        LogString("Section start found while processing page");
        stay = true;
        return false;
    default:
        BW_ASSERT_FAILED("Unknown section node");
        // Passes over the whole element, so that tags inside it aren't taken for fields of the
        // section.
        SkipElement(decoder);
        break;
    }
    return true;
}

// The pages: full records are read at once, GUIDs kept as placeholders (as
// is a nested page whose own record the notebook file holds).
bool NBSection::readPageList(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    // An empty list gets its page at once. The parent is set first, since createPage registers the
    // page with the notebook and the section must hang below it by then.
    if (decoder.endTag()) {
        if (NBNotebook *owner = NotebookOf(openInfo))
            setParent(owner->shared_from_this());
        addUntitledPage(true);
        return true;
    }
    // The list read replaces the pages the section had and doesn't extend them.
    children().clear();
    // A placeholder is a plain NBElement with the page's GUID. It holds the page's place in the
    // order, and its type is how loadPagePlaceholders tells it from a page already read.
    const auto placeholder = [&](const QString &pageGuid) {
        children().push_back(std::make_shared<NBElement>(pageGuid));
    };
    return ForEachChild(decoder, [&] {
        if (decoder.key() == kNBKeyPage) {
            if (const QString id = decoder.stringAttributeForTag(u"id"); ReadsOwnRecord(openInfo, id)) {
                placeholder(id);
                SkipElement(decoder);
                return true;
            }
            // Asked for at the end, because a new page could otherwise be put after the notebook's
            // current page and the record's order would be lost. It starts under a new GUID until
            // its own record is read.
            std::shared_ptr<NBPage> page = createPage(QString(), QString(), true);
            return page->loadFromXml(decoder, openInfo);
        }
        if (decoder.key() == kNBKeyChild)
            placeholder(decoder.value());
        else
            SkipElement(decoder);
        return true;
    });
}

// Replaces each placeholder by its page read from the notebook file. A page
// whose record is missing is dropped; one that cannot be read fails.
bool NBSection::loadPagePlaceholders(OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    // Collected apart, since children() is being walked. When a page fails, the section keeps its
    // old list, placeholders included, and loadFromXml takes it out of the notebook.
    std::vector<std::shared_ptr<NBElement>> loaded;
    for (const std::shared_ptr<NBElement> &child : children()) {
        if (dynamic_cast<NBPage *>(child.get())) {
            loaded.push_back(child);
            continue;
        }
        const QString pageGuid = child->guid();
        // Without a notebook or its storage no record is found, and the placeholder is dropped
        // like a missing page.
        const std::optional<QString> record =
            owner && owner->storage() ? owner->storage()->copyString(pageGuid) : std::nullopt;
        if (!record) {
            LogString(QStringLiteral("Page %1 can't be loaded in %2").arg(pageGuid, guid()));
            continue;
        }
        const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(*record);
        auto page = std::make_shared<NBPage>(pageGuid);
        // Parent and registration are in place before the page reads its record, so that the load
        // can reach its section and notebook.
        page->setParent(shared_from_this());
        if (owner)
            owner->registerElement(page);
        if (!decoder || !page->loadFromXml(*decoder, openInfo))
            return false;
        loaded.push_back(std::move(page));
    }
    setChildren(std::move(loaded));
    return true;
}

// A page "Untitled" at the end with the new-page options; with withTitle,
// also its title note when titles are shown, all saved on the next pass.
void NBSection::addUntitledPage(bool withTitle)
{
    std::shared_ptr<NBPage> page = createPage(QString(), QStringLiteral("Untitled"), true);
    page->setDefaultOptions();
    // No save is scheduled in this case; loadFromXml, which asks for no title, marks the section
    // dirty itself.
    if (!withTitle)
        return;
    std::shared_ptr<NBNote> title = NewPageOptions().showTitle ? page->createNote(QString(), kNoteTypeTitle) : nullptr;
    // Held weakly, so that the pending save doesn't keep alive a section dropped in the meantime.
    // The page and its title are captured as owners and last until the save has run.
    const std::weak_ptr<NBElement> weakSection = shared_from_this();
    const auto save = [weakSection, page, title] {
        const std::shared_ptr<NBElement> section = weakSection.lock();
        auto *owner = section ? dynamic_cast<NBNotebook *>(section->notebook()) : nullptr;
        // When the timer fires the section may be gone, or its notebook may have no storage;
        // nothing is saved then.
        if (!owner || !owner->storage())
            return;
        if (title)
            owner->storage()->saveElement(title);
        owner->storage()->saveElement(page);
        owner->storage()->saveElement(section);
    };
    // The zero timer runs the save from the event loop, after the load in progress has returned.
    // Without an application object there is no loop, and nothing is scheduled.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), save);
}

// Removes the section from its parent's list and its GUID from the notebook. The caller needs a
// reference of its own, since the list may hold the last other one and the section is still used
// after the erase.
void NBSection::leaveNotebook()
{
    const std::shared_ptr<NBElement> owner = parent();
    if (owner)
        std::erase(owner->children(), shared_from_this());
    if (NBNotebook *notebook = owningNotebook())
        notebook->unregisterGuid(guid());
}

std::optional<QString> NBSection::archive()
{
    BW_ASSERT(!isLocked(), "Attempt to archive an encrypted section", return std::nullopt);
    return WriteElementArchive(shared_from_this(), kSaveModeSectionArchive);
}

bool NBSection::loadArchive(const QString &archive, NBNotebookRegistry *notebook)
{
    // Filled during the read with the GUIDs changed on the way in, which the pages need
    // afterwards.
    GuidMap pasteGuids;
    // The GUIDs aren't verified, because the archive carries the id of the section it was made
    // from, which can differ from this one's. A failed read returns before anything is handed to
    // the storage here.
    if (!ReadArchive(
            archive, *this, notebook, kArchiveSourceNotebook, kNBKeySection,
            [&](BWXmlDecoder &decoder, OpenInfo &openInfo) { return loadFromXml(decoder, openInfo, false); },
            &pasteGuids))
        return false;
    // Waits until all pages are read, since a link may lead to a page that comes later in the
    // archive. It precedes saveAll so that the remapped links are what gets stored.
    for (const std::shared_ptr<NBPage> &page : pages())
        page->remapEmbeddedImagesAndLinks(pasteGuids);
    saveAll();
    return true;
}

// Hands every note, every page and then the section to the storage.
void NBSection::saveAll()
{
    NBNotebookStorage *store = storage();
    if (!store)
        return;
    // Notes go first, then pages, then the section, so each record is handed over after the ones
    // it names by GUID.
    for (const std::shared_ptr<NBElement> &page : children())
        for (const std::shared_ptr<NBElement> &note : page->children())
            store->saveElement(note);
    for (const std::shared_ptr<NBElement> &page : children())
        store->saveElement(page);
    store->saveElement(shared_from_this());
}

bool NBSection::unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook)
{
    OpenInfo openInfo;
    openInfo.notebook = notebook;
    openInfo.archiveSource = kArchiveSourceUndo;
    openInfo.fromUndo = true;
    // An undo record carries no "notebook" tag, and its id is not compared with the section's
    // GUID.
    return loadFromXml(decoder, openInfo, false);
}
