#include "Model/NBTextNote.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Core/internalLink.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBEngineHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBScrambler.h"
#include "bwEncryption.h"
#include "bwLog.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"

#include <QFileInfo>

#include <functional>
#include <utility>

namespace {

const QString kXmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// The text of a document with every character scrambled, as Lumx.
std::optional<QString> ScrambledLumx(const LumaretDoc *source, QString *error)
{
    LumaretDocPtr copy = CloneDocument(source);
    if (!copy)
        return std::nullopt;
    for (int32_t cp = 0; cp < copy->userLength; ++cp) {
        const char16_t unit = CharacterAtCp(copy.get(), cp);
        // Kink characters stay: they mark the knots.
        if (unit >= 2)
            StoreCharacterAtCp(copy.get(), cp, ScrambleASCII(unit));
    }
    return LumxFromDoc(copy.get(), error);
}

// Every link of the text, once each, given the address the rewrite answers
// for it (none or the same address: left alone). Whether any changed.
bool RewriteLinks(LumaretDoc *document, const std::function<std::optional<QString>(const QString &)> &rewrite)
{
    std::vector<int32_t> starts;
    const BWArrayCP &knots = *document->knots;
    for (uint64_t i = 0; i < knots.count(); ++i) {
        const auto *kink = static_cast<const KinkEntry *>(knots.entryAtIndex(i));
        if (kink->knotType == kKnotLink && kink->kinkRole == kKinkStart)
            starts.push_back(knots.cpAtIndex(i));
    }
    bool changed = false;
    // From the last, so that a rewritten address moves no link still to come.
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        KnotInfo link;
        if (!FetchKnot(document, *start, &link, kKnotLink) || link.kinkCount != 3)
            continue;
        const DocRange address{document, link.kinkCps[0] + 1, link.kinkCps[1]};
        const QString url = RawTextString(document, address.firstCp, address.limitCp);
        const std::optional<QString> rewritten = rewrite(url);
        if (!rewritten || *rewritten == url)
            continue;
        BW_ASSERT(ReplaceRangeSimpleWithString(address, nullptr, *rewritten), "Link replace failed", continue);
        changed = true;
    }
    return changed;
}

// An engine document of the Lumx with the tab width, its pictures resolved in
// the notebook; null, with the reason in error, when it can't be read.
LumaretDocPtr ScratchDocument(const QString &lumx, int32_t tabWidth, NBNotebook &notebook, QString *error)
{
    LumaretDocPtr scratch = NewLumaretDoc(kDocMove);
    if (!scratch)
        return nullptr;
    scratch->docProps.defaultTabWidth = tabWidth;
    SetupLumaretDocument(scratch.get());
    const NBImageSourceScope pictures(ImageSourceNotebook() ? ImageSourceNotebook() : &notebook);
    if (!ImportLumx(scratch.get(), lumx, LumxOrigin::kStored, error))
        return nullptr;
    return scratch;
}

} // namespace

void NBTextNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    if (m_suppressSpelling)
        encoder.addTag(QStringLiteral("nospell"), 1);
    if (m_hideBookmarks)
        encoder.addTag(QStringLiteral("hide_bmk"), 1);
    if (m_defaultTabWidth != 0)
        encoder.addTag(QStringLiteral("dtab"), m_defaultTabWidth);
    if (!m_embeddedTagGuids.isEmpty()) {
        encoder.openTag(QStringLiteral("etags"));
        for (const QString &tag : m_embeddedTagGuids)
            encoder.addTag(QStringLiteral("etag"), tag);
        encoder.closeTag(QStringLiteral("etags"));
    }
}

void NBTextNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyNospell:
        m_suppressSpelling = decoder.integerValue() != 0;
        break;
    case kNBKeyHideBmk:
        m_hideBookmarks = decoder.integerValue() != 0;
        break;
    case kNBKeyDtab:
        m_defaultTabWidth = int32_t(decoder.integerValue());
        break;
    case kNBKeyEtags: {
        QStringList tags;
        ForEachChild(decoder, [&] {
            if (decoder.key() == kNBKeyEtag && !decoder.value().isEmpty())
                tags.append(decoder.value());
            else
                SkipElement(decoder);
            return true;
        });
        m_embeddedTagGuids = tags;
        break;
    }
    default:
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}

const std::shared_ptr<NBElement> &NBTextNote::ensureFileRef()
{
    if (!fileRef()) {
        if (NBNotebook *notebook = owningNotebook())
            setFileRef(NBFileRef::fileRefWithNotebook(*notebook, QString()));
    }
    return fileRef();
}

void NBTextNote::saveTextNoteData()
{
    NBNotebook *notebook = owningNotebook();
    Q3FileController *controller = notebook ? notebook->fileController() : nullptr;
    if (!controller || !fileRef() || m_lumx.isEmpty())
        return;
    controller->saveTextNoteData(*this, fileRef()->guid(), m_lumx, savePassword(), parentGuid());
}

NBTextSource NBTextNote::loadSourceFromFileRef()
{
    const auto *file = dynamic_cast<const NBFileRef *>(fileRef().get());
    NBNotebook *notebook = owningNotebook();
    Q3FileController *controller = notebook ? notebook->fileController() : nullptr;
    if (!file || !controller)
        return m_textSource = NBTextSource::kRead;
    BW_ASSERT(file->domain() == kFileDomainStore, "External file not allowed",
              return m_textSource = NBTextSource::kUnreadable);
    const QString &guid = file->guid();
    if (!controller->isElementPresent(guid)) {
        if (std::optional<QString> fallback = fallbackLumx())
            m_lumx = *fallback;
        return m_textSource = NBTextSource::kRead;
    }
    const std::optional<QByteArray> stored = controller->copyData(guid);
    if (!stored) {
        LogString(QStringLiteral("RTF/LUMX import failed for note %1; the text can't be read").arg(this->guid()));
        return m_textSource = NBTextSource::kUnreadable;
    }
    QByteArray bytes = *stored;
    if (controller->elementType(guid) == kQ3TypeCrypt) {
        const QString password = openPassword();
        if (password.isEmpty()) {
            LogString(QStringLiteral("RTF/LUMX import failed for note %1; no password found").arg(this->guid()));
            return m_textSource = NBTextSource::kUnreadable;
        }
        DesKeySchedule key;
        SetEncryptionPassword(key, password);
        const std::optional<QByteArray> plain = UnencryptData(key, QString::fromLatin1(bytes));
        if (!plain) {
            LogString(QStringLiteral("RTF/LUMX import failed for note %1; the text can't be deciphered")
                          .arg(this->guid()));
            return m_textSource = NBTextSource::kUnreadable;
        }
        bytes = *plain;
    }
    const uint32_t format = controller->elementFormat(guid);
    if (format == kQ3FormatLumx || format == kQ3FormatError)
        m_lumx = QString::fromUtf8(bytes);
    else
        m_rtf = QString::fromUtf8(bytes);
    return m_textSource = NBTextSource::kRead;
}

bool NBTextNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    const QString id = decoder.stringAttributeForTag(u"id");
    const QString dataGuid = openInfo.guidMap ? QString() : id;
    if (!fileRef()) {
        if (NBNotebook *notebook = NotebookOf(openInfo)) {
            std::shared_ptr<NBElement> known =
                dataGuid.isEmpty() ? nullptr : notebook->elementForGuid(dataGuid, kElementFileRef);
            setFileRef(known ? known : NBFileRef::fileRefWithNotebook(*notebook, dataGuid));
        }
    }
    bool read = true;
    bool hasText = false;
    if (!ForEachChild(decoder, [&] {
            switch (decoder.key()) {
            case kNBKeyLumaret:
                m_lumx = kXmlDeclaration + decoder.currentElementSource();
                hasText = true;
                return true;
            case kNBKeyRtf:
                m_rtf = decoder.value();
                hasText = true;
                return true;
            default:
                read = false;
                return false;
            }
        }))
        return false;
    if (!read)
        return false;
    if (hasText) {
        m_textSource = NBTextSource::kRead;
        if (!m_lumx.isEmpty())
            saveTextNoteData();
    }
    return true;
}

bool NBTextNote::saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    // The record written alone names the text by its file reference. A text
    // that changed since its last conversion is converted and written, with
    // the record again, when the change is saved (ensureChangesAreSaved):
    // not with each record a frame change writes while typing, which would
    // cost the whole text per key.
    const bool changePending =
        saveInfo.storeForm && saveInfo.mode == kSaveModeElement && m_delayedSourceUpdate && m_document;
    if (!changePending) {
        const FlagScope laggingSave(m_suppressLaggingSave, true);
        ensureChangesAreSaved();
        if (!fileRef() && m_lumx.isEmpty() && m_rtf.isEmpty()) {
            // An empty note is nothing to save; one whose document holds
            // text that did not become its source is losing that text.
            if (!isTitleText() && documentHoldsText())
                LogString(QStringLiteral("No source data to be saved for %1").arg(guid()));
            return true;
        }
    }
    if (!ensureFileRef())
        return true;
    const QString dataGuid = fileRef()->guid();
    const QString id = saveInfo.archiveForm ? dataGuid : StoreAndRemapGuid(saveInfo, dataGuid);
    if (!saveInfo.storeForm && saveInfo.guidMap)
        saveInfo.guidMap->remove(dataGuid);
    encoder.addAttribute(QStringLiteral("id"), id);
    encoder.openTag(QStringLiteral("data"));
    if (changePending) {
        encoder.closeTag(QStringLiteral("data"));
        return true;
    }

    if (m_lumx.isEmpty() && m_rtf.isEmpty() && m_textSource == NBTextSource::kNotRead)
        loadSourceFromFileRef();
    if (m_lumx.isEmpty() && !m_rtf.isEmpty())
        lumx();
    if (m_lumx.isEmpty() && (m_textSource == NBTextSource::kUnreadable || !m_rtf.isEmpty())) {
        // A stored text that can't be read stays as it is: a whole-file
        // save copies its element unchanged under the GUID the record names.
        if (saveInfo.storeForm && saveInfo.guidMap && !saveInfo.guidMap->contains(dataGuid))
            saveInfo.guidMap->insert(dataGuid, id);
        if (!saveInfo.storeForm && !m_rtf.isEmpty())
            encoder.addTag(QStringLiteral("rtf"), m_rtf);
        encoder.closeTag(QStringLiteral("data"));
        return true;
    }

    QString error;
    std::optional<QString> text;
    if (ScrambleEnabled() && instantiateDocument())
        text = ScrambledLumx(m_document->lumaretDoc(), &error);
    else if (!m_lumx.isEmpty())
        text = m_lumx;
    else
        text = copyLumx();
    if (!text) {
        LogString(QStringLiteral("Can't load LUMX for saving note %1: %2").arg(guid(), error));
        encoder.closeTag(QStringLiteral("data"));
        return true;
    }
    // An undo record keeps the text as it is: its pictures are marked and
    // its GUIDs remapped when the text is saved, not each time a step opens,
    // which would read the whole text again.
    if (!isTitleText() && !saveInfo.undoForm && !recordEmbeddedImagesAndLinks(*text, saveInfo)) {
        encoder.closeTag(QStringLiteral("data"));
        return false;
    }
    if (saveInfo.storeForm) {
        encoder.closeTag(QStringLiteral("data"));
        // A text given to the note and not written since goes beside its
        // record: the record alone would name a text the file never holds.
        if (saveInfo.mode == kSaveModeElement && std::exchange(m_lumxUnstored, false))
            saveTextNoteData();
        NBNotebook *notebook = owningNotebook();
        Q3FileController *controller = notebook ? notebook->fileController() : nullptr;
        return !controller || controller->saveData(*text, id, this, saveInfo);
    }
    const qsizetype root = text->indexOf(QLatin1String("<lumaret"));
    if (root >= 0)
        encoder.addRawElement(QStringView(*text).mid(root).trimmed());
    encoder.closeTag(QStringLiteral("data"));
    return true;
}

bool NBTextNote::recordEmbeddedImagesAndLinks(QString &lumx, SaveInfo &saveInfo)
{
    NBNotebook *notebook = owningNotebook();
    if (!notebook)
        return true;
    // Pictures come only from the text's "images" element, and links change
    // only for a new file: a text without pictures that stays in its file
    // needs no reading, which would cost a full save most of its time.
    if (saveInfo.mode != kSaveModeSaveAs && !lumx.contains(QLatin1String("<images")))
        return true;
    QString error;
    LumaretDocPtr scratch = ScratchDocument(lumx, effectiveTabWidth(), *notebook, &error);
    if (!scratch) {
        if (!error.isEmpty())
            LogString(QStringLiteral("LUMX import #2 failed for %1: %2").arg(guid(), error));
        return true;
    }
    if (m_needImageScan)
        scanForNewImages(scratch.get(), *notebook);

    BWArray *pictures = scratch->pictureInfos;
    for (uint64_t i = 0; i < pictures->count(); ++i)
        static_cast<PictureEntry *>(pictures->entryAtIndex(i))->usedMark = 0;
    const BWArrayCP *knots = scratch->knots;
    for (uint64_t i = 0; i < knots->count(); ++i) {
        const auto *kink = static_cast<const KinkEntry *>(knots->entryAtIndex(i));
        if (kink->knotType == kKnotPicture && kink->value < pictures->count())
            static_cast<PictureEntry *>(pictures->entryAtIndex(kink->value))->usedMark = 1;
    }

    bool changed = false;
    for (uint64_t i = 0; i < pictures->count(); ++i) {
        auto *entry = static_cast<PictureEntry *>(pictures->entryAtIndex(i));
        if (!entry->usedMark)
            continue;
        const QString pictureGuid = ObjectText(entry->name);
        const auto file = std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(pictureGuid, kElementFileRef));
        if (!file)
            continue;
        file->setLinkOnly(false);
        file->setEmbeddedInText(true);
        const QString mapped = StoreAndRemapGuid(saveInfo, pictureGuid);
        if (mapped == pictureGuid)
            continue;
        const QString extension = QFileInfo(ObjectText(entry->path)).suffix();
        ReleaseObject(entry->name);
        entry->name = NewTextObject(mapped);
        ReleaseObject(entry->path);
        entry->path = NewTextObject(extension.isEmpty() ? mapped : mapped + u'.' + extension);
        changed = true;
    }
    // In a Save As, links into the notebook follow its elements to their new GUIDs.
    if (saveInfo.mode == kSaveModeSaveAs &&
        RewriteLinks(scratch.get(), [&](const QString &url) { return SaveLinkString(saveInfo, url); }))
        changed = true;
    if (!changed)
        return true;
    const std::optional<QString> rewritten = LumxFromDoc(scratch.get(), &error);
    if (!rewritten) {
        LogString(QStringLiteral("New LUMX extraction #2 failed for %1: %2").arg(guid(), error));
        return true;
    }
    lumx = *rewritten;
    return true;
}

void NBTextNote::remapEmbeddedImagesAndLinks(const GuidMap &guidMap, const QString &oldGuid, const QString &newGuid)
{
    NBNotebook *notebook = owningNotebook();
    if (!notebook || (m_lumx.isEmpty() && m_rtf.isEmpty()))
        return;
    const std::shared_ptr<NBElement> copied = notebook->elementForGuid(newGuid, 0);
    if (!copied || !(m_lumx.contains(oldGuid) || m_rtf.contains(oldGuid)))
        return;
    const QString text = lumx();
    if (text.isEmpty())
        return;
    if (copied->elementType() == kElementFileRef) {
        // A picture's GUID also names its file ("GUID.png"): replaced in place.
        BW_ASSERT(oldGuid.size() == newGuid.size(), "GUIDs are different lengths", return);
        m_lumx = QString(text).replace(oldGuid, newGuid);
    } else {
        QString error;
        LumaretDocPtr scratch = ScratchDocument(text, effectiveTabWidth(), *notebook, &error);
        if (!scratch) {
            LogString(QStringLiteral("LUMX import for remapping failed for %1: %2").arg(guid(), error));
            return;
        }
        const bool changed = RewriteLinks(scratch.get(), [&](const QString &url) -> std::optional<QString> {
            if (!url.contains(oldGuid))
                return std::nullopt;
            return RetargetLinkString(*notebook, guidMap, url);
        });
        if (changed) {
            const std::optional<QString> rewritten = LumxFromDoc(scratch.get(), &error);
            if (!rewritten) {
                LogString(QStringLiteral("New LUMX extraction #1 failed for %1: %2").arg(guid(), error));
                return;
            }
            m_lumx = *rewritten;
        }
    }
    saveTextNoteData();
}
