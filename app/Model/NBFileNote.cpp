/*
 * Keeps a note that stands for a file: a reference to the file, an optional second reference to a
 * JPEG preview of it, and the time that goes with the preview. On reading, loadData gathers the
 * children of the data element, then settles the file and after it the preview. saveDataToXml
 * writes that element in forms that differ between stores, archives and undo records.
 * updatePreview only starts the making of a preview on a queue; previewCreated takes the finished
 * picture, updates the window and saves the note.
 */
#include "Model/NBFileNote.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWImage.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileIcons.h"
#include "Model/NBFilePreview.h"
#include "Model/NBFileRef.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBScrambler.h"
#include "Model/NBUndo.h"
#include "bwImageSaving.h"
#include "bwLog.h"

#include <QFileInfo>
#include <QThreadPool>

namespace {

// The largest file whose bytes travel inside an archive.
constexpr qsizetype kLargestArchivedData = 40000000;

// Strict decoding: one bad character gives nullopt rather than a shortened result. Empty text is
// no error and gives empty bytes, so callers that care test for it themselves.
std::optional<QByteArray> DecodedBase64(const QString &text)
{
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return bytes ? std::optional<QByteArray>(*bytes) : std::nullopt;
}

} // namespace

NBFileNote::NBFileNote(const QString &guid)
    : NBNote(guid, kNoteTypeFile), m_fileIconSize(ModelSettings().fileIconSize())
{
}

void NBFileNote::setDefaults()
{
    NBNote::setDefaults();
    m_displayText.clear();
    m_previewFileRef.reset();
    m_previewTime = 0;
}

// The copy keeps the guid and shares the preview reference instead of cloning it, so a new picture
// stored in that reference reaches both notes.
std::shared_ptr<NBElement> NBFileNote::copy() const
{
    auto note = std::make_shared<NBFileNote>(guid());
    copyNoteInto(*note);
    note->m_displayText = m_displayText;
    note->m_fileIconSize = m_fileIconSize;
    note->m_previewTime = m_previewTime;
    note->m_previewFileRef = m_previewFileRef;
    return note;
}

// Null both when the note has no reference and when its reference is of another class, so each
// caller has to test the result.
NBFileRef *NBFileNote::file() const
{
    return dynamic_cast<NBFileRef *>(fileRef().get());
}

void NBFileNote::markUsedFileRefs()
{
    if (NBFileRef *stored = file(); stored && stored->domain() == kFileDomainStore)
        stored->setLinkOnly(false);
    if (auto *preview = dynamic_cast<NBFileRef *>(m_previewFileRef.get()))
        preview->setLinkOnly(false);
}

// Fails only for a note without a file reference, which is also marked for purging. A file that
// can't be verified still counts as loaded; just the refresh of preview and name is left out.
bool NBFileNote::ensureDataLoaded()
{
    NBFileRef *ref = file();
    if (!ref) {
        setPurge(true);
        return false;
    }
    QString path;
    if (ref->notebookElement() && ref->verify(&path, nullptr) && !path.isEmpty()) {
        // A preview time of 100 and a file modified at 160 start a new preview; equal times don't.
        // The preview's own guid is passed on, so the existing reference stays in use.
        if (m_previewFileRef && FileModificationSeconds(path) > m_previewTime)
            updatePreview(m_previewFileRef->guid(), false, false);
        if (m_displayText.isEmpty())
            m_displayText = QFileInfo(path).fileName();
    }
    return true;
}

// Only an existing outside file with an extension qualifies, never a folder, and neither the note
// nor its page or container may be locked.
bool NBFileNote::canImportFile() const
{
    const NBFileRef *ref = file();
    if (locked() || !ref || ref->domain() != kFileDomainOutside || ref->extension().isEmpty())
        return false;
    const std::shared_ptr<NBElement> page = parent();
    if (page && PageOrContainerLocked(*page))
        return false;
    const QFileInfo info(ref->path());
    return info.exists() && !info.isDir();
}

// Tests just the domain and whether the file verifies. The locks and the extension are tested in
// canImportFile, so ask that first.
void NBFileNote::importFile()
{
    NBFileRef *ref = file();
    if (!ref || ref->domain() != kFileDomainOutside)
        return;
    BWError error;
    if (!ref->verify(nullptr, &error)) {
        GiveAlert(QStringLiteral("Can't import file."),
                  QStringLiteral("I can't import the note's file, %1. %2").arg(ref->path(), error.failureReason));
        return;
    }
    ref->scheduleWorkOrder();
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    if (owner && owner->storage())
        owner->storage()->saveElement(shared_from_this());
}

void NBFileNote::fileWasEditedExternally()
{
    if (m_previewFileRef)
        updatePreview(m_previewFileRef->guid(), false, false);
}

void NBFileNote::updatePreview(const QString &previewGuid, bool setUndo, bool warnOnError)
{
    NBFileRef *ref = file();
    if (!ref)
        return;
    QString path = ref->path();
    // A store file may have no path of its own; the cache check then supplies one. The path is
    // emptied again when the check fails, so the test below sees a path only after success.
    if (path.isEmpty() && ref->domain() == kFileDomainStore && !ref->isFileCached(false, &path))
        path.clear();
    if (path.isEmpty()) {
        if (warnOnError) {
            NBFilePreviewResult result;
            // The failure is reported as a result without a picture, under a name such as "?.pdf"
            // for the extension "pdf".
            result.name = QStringLiteral("?.") + ref->extension();
            result.noteGuid = guid();
            result.undo = setUndo;
            FilePreviewCreated(result);
        }
        return;
    }
    // The operation gets the note's guid, not a pointer to the note, so it doesn't depend on the
    // note living until it runs.
    PreviewOperationQueue().start(new NBMakePreviewOperation(path, previewGuid, guid(), setUndo, warnOnError));
}

// The first preview makes a reference under refGuid. Later ones put their picture into the
// existing reference, and then refGuid and setUndo have no effect.
void NBFileNote::previewCreated(const QImage &picture, const QString &refGuid, bool setUndo, uint64_t time)
{
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    if (!owner || picture.isNull())
        return;
    const std::shared_ptr<BWImage> image(BWImage::initWithCGImage(picture, QSizeF(picture.size())));
    auto *preview = dynamic_cast<NBFileRef *>(m_previewFileRef.get());
    if (!preview) {
        // Has to come before m_previewFileRef is set, while the note is still in the state that
        // undo should bring back.
        if (setUndo)
            SetUndoSingle(NIL_UNDO_ID, kUndoElement, kUndoNameFilePreview, guid());
        std::shared_ptr<NBFileRef> made = NBFileRef::fileRefWithImage(image, *owner, refGuid);
        if (!made)
            return;
        made->setExtension(QStringLiteral("jpg"));
        m_previewFileRef = made;
        preview = made.get();
    }
    // A preview reference written before takes the new picture as new data.
    ImageSaveInfo jpeg;
    jpeg.format = kImageFormatJPEG;
    jpeg.quality = 1.0;
    if (SaveImageCore(image.get(), jpeg, 0, 0) && !jpeg.data.isEmpty())
        preview->storeData(jpeg.data);
    preview->setImage(image);
    preview->setImageFormat(kImageFormatJPEG);
    // ensureDataLoaded compares this with the file's modification time in seconds, so the caller
    // must pass a time on the same scale.
    m_previewTime = time;
    // The window shows the new picture in place of the one it has.
    if (NBNotebookWindow *window = owner->windowController())
        window->previewWasUpdated(*this);
    // Saved last, so that the element is written with the new reference and time.
    if (owner->storage())
        owner->storage()->saveElement(shared_from_this());
}

// usePreview works both ways: the caller asks for the preview with it, and it stays true only if
// the returned picture is the preview. A false tells the caller that it got an icon.
std::shared_ptr<BWImage> NBFileNote::image(bool &usePreview)
{
    if (usePreview) {
        if (auto *preview = dynamic_cast<NBFileRef *>(m_previewFileRef.get()))
            if (std::shared_ptr<BWImage> picture = preview->image())
                return picture;
        usePreview = false;
    }
    const NBFileRef *ref = file();
    return FileIconImage(ref ? ref->path() : QString(), ref ? ref->extension() : QString());
}

void NBFileNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &)
{
    if (!m_displayText.isEmpty())
        encoder.addTag(QStringLiteral("displayAs"), ScrambleEnabled() ? ScrambleString(m_displayText) : m_displayText);
    // The number is written as signed, so larger sizes are cut to INT64_MAX; reading turns
    // negative ones into 0.
    encoder.addTag(QStringLiteral("size"), int64_t(std::min<uint64_t>(m_fileIconSize, INT64_MAX)));
}

void NBFileNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyDisplayAs:
        m_displayText = decoder.value();
        break;
    case kNBKeySize:
        m_fileIconSize = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    case kNBKeyPreview: {
        const QString id = decoder.stringAttributeForTag(u"id");
        NBNotebook *owner = NotebookOf(openInfo);
        if (!owner || !IsSafeFileName(id)) {
            SkipElement(decoder);
            break;
        }
        // A reference the notebook already has for this id is used before a new one is made, so
        // the note shares it with whatever else refers to it.
        std::shared_ptr<NBElement> preview = owner->elementForGuid(id, kElementFileRef);
        if (!preview) {
            std::shared_ptr<NBFileRef> made = NBFileRef::fileRefWithNotebook(*owner, id);
            if (made)
                made->setExtension(QStringLiteral("jpg"));
            preview = made;
        }
        m_previewFileRef = preview;
        SkipElement(decoder);
        break;
    }
    default:
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}

// False means that the file's bytes, needed for an archive, were unreadable or too large. A note
// without a file writes nothing and still succeeds. The attributes are added before the data tag
// is opened because they belong to it.
bool NBFileNote::saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    NBFileRef *ref = file();
    if (!ref)
        return true;
    RegisterFileRefForSave(fileRef(), saveInfo);
    const QString id = saveInfo.archiveForm ? ref->guid() : StoreAndRemapGuid(saveInfo, ref->guid());
    encoder.addAttribute(QStringLiteral("id"), id);
    const QString relative = ref->relativePath();
    // A store never gets the path: a file at "a/b.pdf" is written there as type "pdf", and
    // elsewhere as file "a/b.pdf".
    if (!relative.isEmpty() && !saveInfo.storeForm)
        encoder.addAttribute(QStringLiteral("file"), relative);
    else if (!ref->extension().isEmpty())
        encoder.addAttribute(QStringLiteral("type"), ref->extension());

    auto *preview = dynamic_cast<NBFileRef *>(m_previewFileRef.get());
    const bool storeFile = ref->domain() == kFileDomainStore;
    // Undo records name the data; only archives carry its bytes.
    const bool carryBytes = saveInfo.archiveForm && !saveInfo.undoForm;
    if (!preview && !(carryBytes && storeFile)) {
        encoder.openAndCloseTag(QStringLiteral("data"));
        return true;
    }
    encoder.openTag(QStringLiteral("data"));
    if (carryBytes && storeFile) {
        const std::optional<QByteArray> bytes = ref->copyFileContents(nullptr);
        // Exactly 40000000 bytes still pass, and become 53333336 characters of base64.
        if (!bytes || bytes->size() > kLargestArchivedData)
            return false;
        encoder.addAsciiTag(QStringLiteral("data"), bytes->toBase64());
    }
    if (preview) {
        const QString previewId =
            saveInfo.archiveForm ? preview->guid() : StoreAndRemapGuid(saveInfo, preview->guid());
        if (saveInfo.storeForm && !saveInfo.archiveForm) {
            // A whole-file save copies both files into the new file.
            Q3FileController *controller = ref->notebookElement() ? ref->notebookElement()->fileController() : nullptr;
            if (controller && saveInfo.mode != kSaveModeElement) {
                if (storeFile)
                    controller->saveData(*ref, id, saveInfo);
                controller->saveData(*preview, previewId, saveInfo);
            }
            encoder.addTag(QStringLiteral("preview"), previewId);
        } else {
            // Outside a store the preview is named like a file, guid plus ".jpg" for instance;
            // takePreview cuts the extension off again.
            const QString extension = preview->extension();
            encoder.addTag(QStringLiteral("preview"),
                           extension.isEmpty() ? previewId : previewId + u'.' + extension);
        }
        encoder.addTagWithLongNumber(QStringLiteral("modified"), int64_t(m_previewTime));
        // A preview that cannot be read is made again on reading.
        if (carryBytes)
            if (const std::optional<QByteArray> bytes = preview->copyFileContents(nullptr))
                encoder.addAsciiTag(QStringLiteral("previewData"), bytes->toBase64());
    }
    encoder.closeTag(QStringLiteral("data"));
    return true;
}

// Collects the children without acting on them, as their order in the file isn't fixed; only the
// preview time goes straight into the note. Unknown children are skipped, and an empty element is
// valid.
bool NBFileNote::readDataChildren(BWXmlDecoder &decoder, DataChildren &children)
{
    if (decoder.endTag())
        return true;
    return ForEachChild(decoder, [&] {
        switch (decoder.key()) {
        case kNBKeyAlias:
            children.alias = decoder.value();
            break;
        case kNBKeyModified:
            m_previewTime = RecordTime(decoder);
            break;
        case kNBKeyData:
            children.data = decoder.value();
            break;
        case kNBKeyPreview:
            children.preview = decoder.value();
            break;
        case kNBKeyPreviewData:
            children.previewData = decoder.value();
            break;
        default:
            SkipElement(decoder);
            break;
        }
        return true;
    });
}

bool NBFileNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    // Read before the children, while the decoder still stands on the tag that has the attribute.
    const QString type = SafeFileExtension(decoder.stringAttributeForTag(u"type"));
    DataInfo info;
    if (!identifyData(decoder, openInfo, true, info)) {
        LogString(QStringLiteral("Note %1 has no data ID").arg(guid()));
        return false;
    }
    DataChildren children;
    if (!readDataChildren(decoder, children))
        return false;
    // Checked before any reference is touched, so a damaged file leaves the note's references
    // alone. takeFileRef relies on this and unwraps the decoded bytes without a test.
    if (!children.data.isEmpty() && !DecodedBase64(children.data)) {
        LogString(QStringLiteral("The file of note %1 can't be decoded").arg(guid()));
        return false;
    }
    // The file comes first because takePreview may call updatePreview, which does nothing without
    // a file reference.
    takeFileRef(info, type, children, openInfo);
    takePreview(children, openInfo);
    return true;
}

void NBFileNote::takeFileRef(const DataInfo &info, const QString &type, const DataChildren &children,
                             OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    if (!owner || info.done)
        return;
    if (!fileRef()) {
        // Tried in order: a reference the notebook knows by guid, one made from the path, and one
        // made from the guid alone. The alias is passed on only for outside paths.
        std::shared_ptr<NBElement> known = owner->elementForGuid(info.dataGuid, kElementFileRef);
        if (!known && !info.file.isEmpty())
            known = NBFileRef::fileRefWithPath(info.file, *owner, info.dataGuid,
                                               NBFileRef::IsOutsidePath(info.file) ? children.alias : QString());
        if (!known)
            known = NBFileRef::fileRefWithNotebook(*owner, info.dataGuid);
        setFileRef(std::move(known));
    }
    NBFileRef *ref = file();
    if (!ref || ref->domain() != kFileDomainStore)
        return;
    if (!type.isEmpty() && ref->extension().isEmpty())
        ref->setExtension(type);
    // Bytes given inline become the store's data, unless the store has it already.
    Q3FileController *controller = owner->fileController();
    if (children.data.isEmpty() || ref->workOrderScheduled() || (controller && controller->isElementPresent(ref->guid())))
        return;
    // Here the type replaces an extension the reference already had, since it describes the bytes
    // being taken. Without bytes it only fills an empty one: "txt" stays "txt" although the type
    // says "pdf".
    if (!type.isEmpty())
        ref->setExtension(type);
    ref->setCachedData(*DecodedBase64(children.data));
    ref->scheduleWorkOrder();
}

void NBFileNote::takePreview(const DataChildren &children, OpenInfo &openInfo)
{
    NBNotebook *owner = NotebookOf(openInfo);
    if (children.preview.isEmpty() || !owner)
        return;
    const qsizetype dot = children.preview.lastIndexOf(u'.');
    // "ab12.jpg" gives "ab12". With a dot in first place, as in ".jpg", the whole text is kept, so
    // the name is never empty.
    const QString name = dot > 0 ? children.preview.left(dot) : children.preview;
    // The name becomes a file name when the preview is exported.
    if (!IsSafeFileName(name)) {
        LogString(QStringLiteral("Preview %1 of note %2 ignored").arg(children.preview, guid()));
        return;
    }
    const QString previewGuid = openInfo.guidMap ? MappedGuid(openInfo, name) : name;
    std::shared_ptr<NBElement> preview = owner->elementForGuid(previewGuid, kElementFileRef);
    if (!preview && children.previewData.isEmpty())
        preview = NBFileRef::fileRefWithNotebook(*owner, previewGuid);
    // An undo record may name a preview that the notebook holds under its unmapped guid, so that
    // is tried before the inline bytes are decoded.
    if (!preview && openInfo.fromUndo)
        preview = owner->elementForGuid(name, kElementFileRef);
    if (!preview) {
        const std::optional<QByteArray> bytes = DecodedBase64(children.previewData);
        std::shared_ptr<BWImage> image(bytes ? BWImage::initWithData(*bytes) : nullptr);
        std::shared_ptr<NBFileRef> made = image ? NBFileRef::fileRefWithImage(image, *owner, previewGuid) : nullptr;
        if (!made) {
            // Missing or unreadable picture data doesn't fail the load: a new preview is asked for
            // under the same guid, and m_previewFileRef stays as it is until the picture arrives.
            updatePreview(previewGuid, false, false);
            return;
        }
        made->setImageFormat(kImageFormatJPEG);
        made->setExtension(QStringLiteral("jpg"));
        made->scheduleWorkOrder();
        preview = made;
    }
    if (auto *ref = dynamic_cast<NBFileRef *>(preview.get()))
        ref->setExtension(QStringLiteral("jpg"));
    m_previewFileRef = std::move(preview);
}
