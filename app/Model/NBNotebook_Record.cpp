/*
 * Converts a notebook to and from its XML record. Saving writes the notebook's own fields and only
 * the GUIDs of its sections, and updates the save and backup times on the object as it goes.
 * Loading checks identity and version, hands each child element to readRecordChild, and then
 * fetches the listed sections from storage with readSections. An undo record takes another path:
 * its sections come under "children" and are connected while the record is being read, so storage
 * is not consulted for them.
 */
#include "Model/NBNotebook.h"

#include "BWKernel.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBRecordSupport.h"
#include "SystemVersion.h"
#include "bwLog.h"
#include "bwPathStrings.h"

#include <QSet>

#include <cmath>


// The notebook record: element "notebook" with the attributes "version" and
// "id", its children in a fixed order (see saveToXml), and its sections by
// GUID, never nested. Only what differs from the default is written, so a
// missing child always means the default.


std::optional<QString> NBNotebook::saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    // The archive form keeps the notebook's own GUID; other forms may write a different one. The
    // same value goes into "id" and "master" and is returned, so the caller learns which GUID the
    // record carries.
    const QString written = saveInfo.archiveForm ? guid() : StoreAndRemapGuid(saveInfo, guid());
    saveInfo.password = password();
    saveInfo.oldPassword = oldPassword();
    QString storedHash;
    if (!password().isEmpty()) {
        // Enciphering comes before the first call on the encoder, so a failure returns nullopt
        // with nothing written. No record is produced that has silently lost its password.
        const std::optional<QString> enciphered = EncipherStoredHash(password());
        BW_ASSERT(enciphered, "Password encryption failed", return std::nullopt);
        storedHash = *enciphered;
    }

    // Attributes are added before the tag they belong to: these two end up on "notebook", just as
    // "id" in the template map ends up on the "template" that follows it.
    encoder.addAttribute(QStringLiteral("version"), kNotebookRecordVersion);
    encoder.addAttribute(QStringLiteral("id"), written);
    encoder.openTag(QStringLiteral("notebook"));
    encoder.addTag(QStringLiteral("zidir_ver"), LeafText(g_appVersionString));
    encoder.addTag(QStringLiteral("sys_ver"), LeafText(platform::SystemVersionString()));
    // The name follows the file being written: the path of this save if one is given, else the
    // notebook's present path, and safeName() only when there is neither.
    const QString path = saveInfo.path.isEmpty() ? m_notebookPath : saveInfo.path;
    encoder.addTag(QStringLiteral("name"), path.isEmpty() ? safeName() : fileNameMinusExtension(path));
    if (m_suppressCoverPage)
        encoder.addTag(QStringLiteral("nopreview"), 1);
    if (!storedHash.isEmpty()) {
        encoder.addTag(QStringLiteral("password"), storedHash);
        if (!passwordHint().isEmpty())
            encoder.addTag(QStringLiteral("hint"), passwordHint());
    }
    if (!remarks().isEmpty())
        encoder.addTag(QStringLiteral("rem"), remarks());
    if (m_userLocked)
        encoder.addTag(QStringLiteral("lock"), 1);

    // A notebook saved under "save as" does not keep its tie to a master. With no alias to write,
    // for this reason or because archiving gave none, the record can still be marked as a master
    // below.
    const std::optional<QString> masterArchive =
        m_masterLocator && saveInfo.mode != kSaveModeSaveAs ? m_masterLocator->archive(false) : std::nullopt;
    if (masterArchive) {
        encoder.addTag(QStringLiteral("masterAlias"), *masterArchive);
        encoder.addTag(QStringLiteral("lastPath"),
                       LeafText(m_lastKnownPath.isEmpty() ? m_masterLocator->path() : m_lastKnownPath));
        encoder.addTag(QStringLiteral("simpleSync"), m_simpleSync ? 1 : 0);
    } else if (isMaster()) {
        encoder.addTag(QStringLiteral("master"), written);
        encoder.addTag(QStringLiteral("simpleSync"), m_simpleSync ? 1 : 0);
    }
    if (m_lastSyncTime != 0)
        encoder.addTagWithLongNumber(QStringLiteral("lastSync"), int64_t(m_lastSyncTime));

    // The times are set on the notebook first and written from there, so object and record agree.
    // After a sync with m_lastSyncTime 1000, "lastSync", "lastSave" and "lastSectionSave" all read
    // 1000. Otherwise the modification time becomes the current time and m_lastElementSaveTime is
    // left as it was.
    if (m_saveUseSyncTime) {
        setModificationTime(m_lastSyncTime);
        m_lastElementSaveTime = m_lastSyncTime;
    } else {
        setModificationTime(CurrentElementTime());
    }
    // The request for the sync time holds for one record only; the next save uses the clock again.
    m_saveUseSyncTime = false;
    encoder.addTagWithLongNumber(QStringLiteral("lastSave"), int64_t(modificationTime()));
    encoder.addTagWithLongNumber(QStringLiteral("lastSectionSave"), int64_t(m_lastElementSaveTime));
    // shouldBackup sets the flag before save() commits, so the record already carries the time of
    // the backup about to be made. It has to come after the modification time is set: with a save
    // at 5000, "lastBackup" is 5000 as well.
    if (m_needBackup)
        m_lastBackupTime = modificationTime();
    encoder.addTagWithLongNumber(QStringLiteral("lastBackup"), int64_t(m_lastBackupTime));
    encoder.addTag(QStringLiteral("modifiedBy"), LeafText(CurrentUserFullName()));
    if (!m_lastPage.isEmpty())
        encoder.addTag(QStringLiteral("lastPage"), m_lastPage);

    if (saveInfo.templateMap && !saveInfo.templateMap->isEmpty()) {
        encoder.openTag(QStringLiteral("templateMap"));
        for (auto entry = saveInfo.templateMap->cbegin(); entry != saveInfo.templateMap->cend(); ++entry) {
            encoder.addAttribute(QStringLiteral("id"), entry.key());
            encoder.addTag(QStringLiteral("template"), entry.value());
        }
        encoder.closeTag(QStringLiteral("templateMap"));
    }

    // Window state is taken from the live controller, not from the fields that loading fills, such
    // as m_windowFrame. Without a controller none of these tags is written.
    if (m_windowController) {
        if (!m_windowController->isVisible())
            encoder.addTag(QStringLiteral("hide"), 1);
        if (m_windowController->isZoomed())
            encoder.addTag(QStringLiteral("zoom"), 1);
        encoder.addTag(QStringLiteral("frame"), RectText(m_windowController->contentRect()));
        encoder.addTag(QStringLiteral("navWidth"), int64_t(m_windowController->navigatorWidth()));
        if (const std::optional<int32_t> workbench = m_windowController->workbenchFunction())
            encoder.addTag(QStringLiteral("workbench"), *workbench);
    }

    if (!m_localDictionary.isEmpty()) {
        encoder.openTag(QStringLiteral("spelling"));
        QString previous;
        // Only neighbouring duplicates are dropped: "a", "a", "b" is written as "a", "b", but "a",
        // "b", "a" is written in full. As the previous word starts out empty, an empty first word
        // is skipped too.
        for (const QString &word : m_localDictionary) {
            if (word != previous)
                encoder.addTag(QStringLiteral("word"), LeafText(word));
            previous = word;
        }
        encoder.closeTag(QStringLiteral("spelling"));
    }

    // A set of tag GUIDs given by the caller takes precedence in every mode. Without one, an undo
    // record holds no custom tags.
    if (saveInfo.customTagGuids)
        SaveCustomTags(*saveInfo.customTagGuids, encoder);
    else if (saveInfo.mode != kSaveModeUndo)
        saveCustomTags(encoder);

    // The element name tells the loader where the sections come from: "sections" makes it read
    // them from storage, "children" makes it connect them through connectUnarchivedChilden.
    const bool undo = saveInfo.mode == kSaveModeUndo;
    const QString list = undo ? QStringLiteral("children") : QStringLiteral("sections");
    const QString item = undo ? QStringLiteral("child") : QStringLiteral("section");
    encoder.openTag(list);
    for (const std::shared_ptr<NBElement> &section : children())
        encoder.addTag(item, StoreAndRemapGuid(saveInfo, section->guid()));
    encoder.closeTag(list);

    encoder.closeTag(QStringLiteral("notebook"));
    return written;
}

// Expects the decoder to stand on the opening "notebook" tag. Fields are assigned as they are met,
// so a false result can leave the notebook partly filled.
bool NBNotebook::loadFromXml(BWXmlDecoder &decoder)
{
    const QString id = decoder.stringAttributeForTag(u"id");
    if (id != guid()) {
        LogString(QStringLiteral("Notebook identifier (%1) doesn't match XML (%2)").arg(guid(), id));
        return false;
    }
    const int32_t version = decoder.integerAttributeForTag(u"version");
    // Stored before the version check, because the alert in loadContentsFromController chooses its
    // wording by it. A negative version is kept as 0, since the field is unsigned.
    m_notebookVersion = uint64_t(std::max(version, 0));
    if (version > kNotebookRecordVersion) {
        LogString(QStringLiteral("Notebook %1 version (%2) is newer than app").arg(safeName()).arg(version));
        return false;
    }

    QStringList sectionGuids;
    bool readChildren = false;
    bool complete = decoder.endTag();  // "<notebook/>"
    if (!complete) {
        const int64_t level = decoder.level();
        while (decoder.getNextTag()) {
            // A tag below the notebook's own level shows that the element was closed. Running out
            // of tags first means the record is cut short, and the load fails even if every child
            // so far was read.
            if (decoder.level() < level) {
                complete = true;
                break;
            }
            if (decoder.startTag() && !readRecordChild(decoder, sectionGuids, readChildren))
                return false;
        }
    }
    if (!complete) {
        LogString(QStringLiteral("XML parse failure in notebook %1").arg(safeName()));
        return false;
    }
    // Sections are read only after the whole record, so a password is known wherever it stood
    // among the children. When "children" was read this step is skipped, since readSections would
    // replace the sections already connected.
    return readChildren || readSections(sectionGuids);
}

// Reads one child of the record; false when it fails the whole record.
bool NBNotebook::readRecordChild(BWXmlDecoder &decoder, QStringList &sectionGuids, bool &readChildren)
{
    const int64_t listLevel = decoder.level();
    // The entries of a list element, until the level drops below them.
    const auto forEachEntry = [&](const auto &read) {
        // An empty list has no entries to step through; going on would take the elements after it
        // for its own.
        if (decoder.endTag())
            return;
        while (decoder.getNextTag() && decoder.level() >= listLevel)
            if (decoder.startTag())
                read();
    };

    switch (decoder.key()) {
    case kNBKeyName:
        setName(decoder.value());
        break;
    case kNBKeyModifiedBy:
        setModifier(decoder.value());
        break;
    case kNBKeyRem:
        setRemarks(decoder.value());
        break;
    case kNBKeyHint:
        setPasswordHint(decoder.value());
        break;
    case kNBKeyPassword: {
        // The hash unlocks the notebook and deciphers its sections' names.
        const std::optional<QString> hash = DecipherStoredHash(decoder.value());
        // Going on without the hash would leave password() empty, and setLockOnOpen would then
        // find no password to lock for. The whole load fails instead.
        if (!hash || hash->isEmpty()) {
            LogString(QStringLiteral("Password of notebook %1 can't be read").arg(safeName()));
            return false;
        }
        setPassword(*hash);
        break;
    }
    case kNBKeyLock:
        m_userLocked = decoder.integerValue() != 0;
        break;
    case kNBKeyNopreview:
        m_suppressCoverPage = decoder.integerValue() != 0;
        break;
    case kNBKeyMaster:
        // A master read as a template or for a sync keeps that type, as the
        // file's master flag leaves it: what is saved from it is no master.
        if (m_notebookType != kNotebookTypeTemplate && m_notebookType != kNotebookTypeMasterForSync)
            m_notebookType = kNotebookTypeMaster;
        break;
    case kNBKeyMasterAlias:
        m_masterLocator = BWFileLocator::initWithArchive(decoder.value());
        break;
    case kNBKeyLastPath:
        m_lastKnownPath = decoder.value();
        break;
    case kNBKeySimpleSync:
        m_simpleSync = decoder.integerValue() != 0;
        break;
    case kNBKeyLastSync:
        // Clamping comes before the conversion to unsigned: a stored -1 would otherwise turn into
        // an enormous time far in the future. The other times below are treated alike.
        m_lastSyncTime = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyLastSave:
        setModificationTime(uint64_t(std::max<int64_t>(decoder.longValue(), 0)));
        break;
    case kNBKeyLastSectionSave:
        m_lastElementSaveTime = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyLastBackup:
        m_lastBackupTime = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyLastPage:
        m_lastPage = decoder.value();
        break;
    case kNBKeyFrame: {
        // A frame that does not hold four numbers reads as none.
        const QRectF frame = RectFromText(decoder.value());
        // One part that is not finite discards the whole frame, so no half-read rectangle reaches
        // the window.
        const bool complete = std::isfinite(frame.x()) && std::isfinite(frame.y()) &&
                              std::isfinite(frame.width()) && std::isfinite(frame.height());
        m_windowFrame = complete ? frame : QRectF();
        break;
    }
    case kNBKeyZoom:
        m_zoomed = decoder.integerValue() != 0;
        break;
    case kNBKeyNavWidth:
        m_navigatorWidth = decoder.integerValue();
        break;
    case kNBKeyWorkbench:
        m_workbenchFunction = decoder.integerValue();
        break;
    case kNBKeyHide:
        // Only the scratchpad stays hidden: any other notebook would be open
        // with no window to show it.
        m_hideWindow = m_notebookType == kNotebookTypeScratchpad && decoder.integerValue() != 0;
        break;
    case kNBKeySpelling:
        // The list in the record replaces the words held so far, whereas the template map and the
        // expanded sections are added to what is there, a repeated key taking the later value.
        m_localDictionary.clear();
        forEachEntry([&] {
            if (decoder.key() == kNBKeyWord && !decoder.value().isEmpty())
                m_localDictionary.append(decoder.value());
        });
        break;
    case kNBKeyTemplateMap:
        forEachEntry([&] {
            const QString key = decoder.stringAttributeForTag(u"id");
            if (decoder.key() == kNBKeyTemplate && !key.isEmpty() && !decoder.value().isEmpty())
                m_templateMap.insert(key, decoder.value());
        });
        break;
    case kNBKeyTags:
        return ReadCustomTags(decoder);
    case kNBKeyExpanded:
        forEachEntry([&] {
            const QString section = decoder.stringAttributeForTag(u"id");
            if (!section.isEmpty())
                m_expandedSections.insert(section, decoder.integerValue() != 0);
        });
        break;
    case kNBKeySections:
        // If the record held more than one list, the last would count. The GUIDs are only
        // collected here; duplicates and unusable ones are dealt with in readSections.
        sectionGuids.clear();
        forEachEntry([&] {
            if (decoder.key() == kNBKeySection)
                sectionGuids.append(decoder.value());
        });
        break;
    case kNBKeyChildren:
        if (!connectUnarchivedChilden(decoder, *this, true)) {
            LogString(QStringLiteral("connectUnarchivedChilden: failed for notebook %1").arg(safeName()));
            return false;
        }
        readChildren = true;
        break;
    case kNBKeyV1v2:
        // Both flags are needed: save() returns early for a notebook that is not dirty, and
        // m_justConverted then sends it to saveTo instead of the usual commit.
        setDirty(true);
        m_justConverted = true;
        break;
    // These elements are known but carry nothing the notebook keeps, so they pass without a log
    // entry.
    case kNBKeyCloud:
    case kNBKeyLocked:
    case kNBKeyZidirVer:
    case kNBKeySysVer:
        break;
    default:
        LogString("Unknown notebook node");
        // Skipping the element with all it contains keeps its inner tags from being read as
        // children of the notebook. An element already at its end has nothing to skip.
        if (!decoder.endTag())
            decoder.skipTag();
        break;
    }
    return true;
}

// Loads the listed sections from the notebook's storage. A section whose
// record is missing, or whose GUID cannot name one, is dropped, unless it is
// the only one left; one whose record does not parse fails the notebook.
bool NBNotebook::readSections(const QStringList &sectionGuids)
{
    // A section listed twice is read once; the set keeps this linear in
    // notebooks that list very many sections.
    QStringList guids;
    QSet<QString> listed;
    for (const QString &guid : sectionGuids)
        if (!listed.contains(guid)) {
            listed.insert(guid);
            guids.append(guid);
        }
    OpenInfo openInfo;
    openInfo.notebook = this;
    openInfo.ownRecords = true;
    // The sections are read with the notebook's password, marked as such. This relies on
    // setPassword having run while the record was read.
    if (!password().isEmpty()) {
        openInfo.password = password();
        openInfo.notebookPassword = true;
    }

    // Sections are gathered here and attached only after all have been dealt with, so a failure
    // midway leaves the notebook's children as they were.
    std::vector<std::shared_ptr<NBElement>> sections;
    for (qsizetype i = 0; i < guids.size(); ++i) {
        const QString &guid = guids[i];
        const std::optional<QString> record =
            IsValidQ3DBGuid(guid) && m_storage ? m_storage->copyString(guid) : std::nullopt;
        if (!record) {
            LogString(QStringLiteral("Section %1 can't be loaded in %2").arg(guid, safeName()));
            // For two listed sections that are both missing, the first is dropped and the second,
            // at i = 1 with nothing gathered, fails the load. If the first was read, the notebook
            // opens with that one. An empty list never gets here and succeeds with no sections.
            const bool onlyOneLeft = sections.empty() && i == guids.size() - 1;
            if (onlyOneLeft)
                return false;
            continue;
        }
        // The record is looked up under the listed GUID, but the section is created under the one
        // matchingGuidFromVault returns. Without a section reader the load fails below.
        std::shared_ptr<NBElement> section =
            SectionReader() ? SectionReader()->readSection(matchingGuidFromVault(guid), *record, openInfo) : nullptr;
        if (!section) {
            LogString(QStringLiteral("Section %1 can't be read in %2").arg(guid, safeName()));
            return false;
        }
        registerElement(section);
        sections.push_back(std::move(section));
    }
    // The notebook must already be owned by a shared_ptr, or shared_from_this() throws; this
    // cannot run from a constructor.
    const std::shared_ptr<NBElement> self = shared_from_this();
    for (const std::shared_ptr<NBElement> &section : sections)
        section->setParent(self);
    // Moving the vector empties it, so the parents are set before this. Any children the notebook
    // had are replaced.
    setChildren(std::move(sections));
    return true;
}
