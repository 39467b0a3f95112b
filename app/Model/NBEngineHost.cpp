/*
 * Answers the text engine's questions from the notebook model and prepares documents and picture
 * entries for it. Queries about locks and background start at the document's note and go on to its
 * page. Picture requests by GUID go instead through one file-wide notebook pointer, and tags are
 * collected through a second such pointer. Scope objects set both and put the former value back,
 * so a scope must be open before the engine asks for a picture or reports a tag, and scopes must
 * end in the reverse order of their creation.
 */
#include "Model/NBEngineHost.h"

#include "BWArray.h"
#include "BWImage.h"
#include "Controllers/Q3FileController.h"
#include "Core/fileSupport.h"
#include "Core/internalLink.h"
#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextUndo.h"
#include "Model/NBPage.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "bwLog.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxPictureFiles.h"
#include "panes/display.h"
#include "panes/select.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "styles/style.h"
#include "styles/styleApply.h"
#include "document/textFetch.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

NBNotebook *g_imageSourceNotebook = nullptr;
NBEmbeddedTagScope *g_embeddedTags = nullptr;

// Serves title notes and also pages that have a background file.
constexpr Kolor kTitleBackground{0x64E0E0E0u};

int16_t DefaultQuarto()
{
    // The fraction is dropped, not rounded: a size of 10.7 gives 42.8 and so 42. The product has
    // to fit into 16 bits.
    return int16_t(std::trunc(ModelSettings().defaultFontSize() * 4));
}

// Locked when the note is not on a page, or its page, section or notebook is.
bool AnyContainerLock(const NBNote &note)
{
    // The cast gives null both for a missing parent and for a parent that is no page, so both
    // count as locked.
    const auto page = std::dynamic_pointer_cast<NBPage>(note.parent());
    return !page || page->lockReason() != kLockReasonNone;
}

std::shared_ptr<NBFileRef> NotebookFileRef(NBNotebook *notebook, const QString &guid)
{
    if (!notebook || guid.isEmpty())
        return nullptr;
    return std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(guid, kElementFileRef));
}

// The notebook's reference for a picture's GUID. The pictures in the RTF
// text of older notebooks are elements of the store that no reference names
// until the text is read: one is made for such an element.
std::shared_ptr<NBFileRef> StoredPictureRef(NBNotebook *notebook, const QString &guid)
{
    std::shared_ptr<NBFileRef> fileRef = NotebookFileRef(notebook, guid);
    // The store is consulted only when the notebook has no reference yet, and its presence check
    // keeps an unknown GUID from getting one.
    Q3FileController *store = notebook && !fileRef && !guid.isEmpty() ? notebook->fileController() : nullptr;
    if (store && store->isElementPresent(guid))
        fileRef = NBFileRef::fileRefWithNotebook(*notebook, guid);
    return fileRef;
}

} // namespace

NBNotebook *ImageSourceNotebook()
{
    return g_imageSourceNotebook;
}

NBImageSourceScope::NBImageSourceScope(NBNotebook *notebook) : m_previous(g_imageSourceNotebook)
{
    // The initializer has already saved the outer value. A null notebook is accepted and hides the
    // outer one until this scope ends.
    g_imageSourceNotebook = notebook;
}

NBImageSourceScope::~NBImageSourceScope()
{
    g_imageSourceNotebook = m_previous;
}

NBEmbeddedTagScope::NBEmbeddedTagScope() : m_previous(g_embeddedTags)
{
    // Only the innermost scope receives tags; its set is not merged into the outer one when it
    // ends.
    g_embeddedTags = this;
}

NBEmbeddedTagScope::~NBEmbeddedTagScope()
{
    g_embeddedTags = m_previous;
}

void SetupLumaretDocument(LumaretDoc *document)
{
    // Nothing is drawn while the styles change.
    void *window = document->window;
    // The function must not return before the last line, which puts the window back.
    document->window = nullptr;

    const NBModelSettings &settings = ModelSettings();
    const StyleEntry normal = StyleEntryAt(document, 0);
    PropertyRecord paragraph = StoredRecordAt(document, normal.firstFormatting);
    PropertyRecord characters = StoredRecordAt(document, normal.secondFormatting);
    // A reference into the local record, so the edits below reach the style only through
    // ChangeStyle.
    CharProperties &properties = characters.props.charProps;
    properties.quarto = DefaultQuarto();
    properties.fontIndex = uint16_t(IndexOfFont(settings.defaultFontName()));
    const Kolor colour = settings.defaultColor();
    // With no default colour the style keeps its own; a colour that is given but invalid clears it
    // to kNoKolor.
    if (colour != kNoKolor)
        properties.textKolor = KolorIsValid(colour) ? colour : kNoKolor;
    if (IndexForProperties(document, characters) != kNoIndex)
        ChangeStyle(document, 0, normal.propType, normal.basedOn, normal.nextStyle, paragraph, characters);

    if (Pane *pane = ViewlessPane(document)) {
        // Text begins after knot 0. The maximum below keeps the range in order when userLength is
        // smaller: with first 3 and userLength 0 the selection is 3 to 3.
        const int32_t first = KnotLimitCp(document, 0);
        SelectCpsCore(document, pane, first, std::max(first, document->userLength), false, false);
        {
            // An undo step reported from here for a document that is not a note's is dropped early
            // by RecordTextUndo instead of failing its assertion.
            const PreparingDocumentScope preparing;
            ReturnToStyle(document, pane);
        }
        SelectCpsCore(document, pane, first, first, false, false);
    }
    document->window = window;
}

std::shared_ptr<NBFileRef> FileRefForPictureEntry(NBNotebook &notebook, PictureEntry &entry)
{
    // Both texts are read before the entry's objects are released and replaced further down.
    const QString fileName = ObjectText(entry.path);
    QString guid = ObjectText(entry.name);
    std::shared_ptr<NBFileRef> fileRef = NotebookFileRef(&notebook, guid);
    if (!fileRef) {
        // The new GUID is written back to the entry, so that a later call can find the reference
        // made here.
        if (guid.isEmpty()) {
            guid = NewGuidString();
            ReleaseObject(entry.name);
            entry.name = NewTextObject(guid);
        }
        const LumaretImage *image = ObjectImage(entry.image);
        // The file comes first, then the original bytes, then the decoded image. A relative name,
        // such as the one written to the entry below, is not taken for a file.
        if (!fileName.isEmpty() && QDir::isAbsolutePath(fileName)) {
            fileRef = NBFileRef::fileRefWithPath(fileName, notebook, guid, QString());
        } else if (image && !image->data().isEmpty()) {
            // The bytes the picture was read from are kept as they are.
            fileRef = NBFileRef::fileRefWithData(image->data(), notebook, guid, image->type());
        } else if (image && !image->image().isNull()) {
            std::shared_ptr<BWImage> picture = BWImage::initWithCGImage(image->image(), QSizeF(image->image().size()));
            fileRef = NBFileRef::fileRefWithImage(picture, notebook, guid);
        }
        if (fileRef) {
            // The suffix of the entry's file name wins even when the reference was made from data:
            // "photo.jpeg" sets "jpeg".
            if (!fileName.isEmpty() && !QFileInfo(fileName).suffix().isEmpty())
                fileRef->setExtension(QFileInfo(fileName).suffix());
            fileRef->scheduleWorkOrder();
        }
    }
    // From here the entry is rewritten even when no reference could be made. GUID "A1" with
    // extension "png" becomes "A1.png", and without a reference "A1.tiff".
    entry.source = kPictureFromResource;
    QString extension = fileRef ? fileRef->extension() : QString();
    if (extension.isEmpty()) {
        extension = QStringLiteral("tiff");
        if (fileRef)
            fileRef->setExtension(extension);
    }
    ReleaseObject(entry.path);
    entry.path = NewTextObject(guid + u'.' + extension);
    if (fileRef)
        fileRef->setEmbeddedInText(true);
    return fileRef;
}

bool IsNoteDocumentLocked(LumaretDoc *document)
{
    if (!document)
        return true;
    const NBTextNote *note = TextNoteOfDocument(document);
    return note && (note->locked() || AnyContainerLock(*note));
}

bool NBEngineHost::IsDocumentLocked(LumaretDoc *document)
{
    return IsNoteDocumentLocked(document);
}

Kolor NBEngineHost::DocumentBackgroundKolor(LumaretDoc *document, Pane *pane)
{
    if (!document)
        return kNoKolor;
    const NBModelSettings &settings = ModelSettings();
    // The order decides: a floater ignores the note, a title ignores its border, and a valid
    // border colour hides the page's.
    if (pane && pane->floater) {
        const Kolor floater = settings.floaterBackgroundKolor();
        return KolorIsValid(floater) ? floater : kNoKolor;
    }
    const NBTextNote *note = TextNoteOfDocument(document);
    if (!note)
        return Kolor();
    if (note->noteType() == kNoteTypeTitle)
        return kTitleBackground;
    const BorderSpec &border = note->borderSpec();
    if (border.borderType != kBorderSpecNoneGiven && KolorIsValid(border.backKolor)) {
        // On a dark screen a white note shows the dark background; printed, it stays white.
        const bool printing = pane && pane->printing;
        if (border.backKolor == kOpaqueWhite && settings.darkAppearance() && settings.allowDarkMode() && !printing)
            return kNoKolor;
        return border.backKolor;
    }
    const auto page = std::dynamic_pointer_cast<NBPage>(note->parent());
    if (!page)
        return Kolor();
    return page->backgroundFileRef() ? kTitleBackground : page->backgroundKolor();
}

int32_t NBEngineHost::SetDefaultFont(CharProperties &properties)
{
    // A font missing from the list gives -1, which is raised to 0, the first font; cast directly
    // it would become 65535.
    const qsizetype index = FontNamesSnapshot()->indexOf(ModelSettings().defaultFontName());
    properties.fontIndex = uint16_t(std::max<qsizetype>(index, 0));
    properties.quarto = DefaultQuarto();
    return properties.quarto;
}

LumaretObject *NBEngineHost::CreateImageFromGuid(const QString &guid)
{
    BW_ASSERT(g_imageSourceNotebook, "g_imageSourceNotebook must be set");
    // Without a notebook the lookup gives null, and so does this method.
    const std::shared_ptr<NBFileRef> fileRef = StoredPictureRef(g_imageSourceNotebook, guid);
    if (!fileRef)
        return nullptr;
    const std::optional<QByteArray> bytes = fileRef->copyFileContents(nullptr);
    if (!bytes || bytes->isEmpty())
        return nullptr;
    return NewImageFromData(*bytes, fileRef->extension());
}

QString NBEngineHost::PathToResourceFile(const QString &name, const QString &guid)
{
    BW_ASSERT(g_imageSourceNotebook, "g_imageSourceNotebook not set", return QString());
    BW_ASSERT(!name.isEmpty(), "No file name", return QString());
    if (name.startsWith(u'.')) {
        // Only a file of the resources folder itself: the name never leads elsewhere.
        const QString resource = name.mid(1);
        if (resource.isEmpty() || resource.contains(u'/') || resource.contains(u'\\') || resource.startsWith(u'.'))
            return QString();
        const QFileInfo file(resource);
        return PathToAppResources() + u'/' + file.completeBaseName() + u'.' + file.suffix();
    }
    // Without a GUID the name supplies it: "A1.png" gives "A1", the form FileRefForPictureEntry
    // writes.
    const QString pictureGuid = guid.isEmpty() ? QFileInfo(name).completeBaseName() : guid;
    if (!NotebookFileRef(g_imageSourceNotebook, pictureGuid)) {
        // The picture's data reaches the reference through the notebook store.
        if (std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithNotebook(*g_imageSourceNotebook, pictureGuid))
            fileRef->setExtension(QFileInfo(name).suffix());
    }
    // Ordinary pictures get no path; the call's result for them is the registered reference.
    return QString();
}

void NBEngineHost::RegisterPictureFile(const QString &path, const QString &guid)
{
    BW_ASSERT(g_imageSourceNotebook, "g_imageSourceNotebook not set", return);
    // A reference already under this GUID is kept and the path is ignored.
    if (NotebookFileRef(g_imageSourceNotebook, guid))
        return;
    if (std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithPath(path, *g_imageSourceNotebook, guid, QString()))
        fileRef->scheduleWorkOrder();
}

bool NBEngineHost::IsResourceFileRef(const QString &guid)
{
    const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(OpenElementForGuid(guid));
    return fileRef && fileRef->domain() == kFileDomainResource;
}

void NBEngineHost::RecordTagFromRtf(const KnotInfo &knot)
{
    if (!g_embeddedTags || knot.kinkCount == 0)
        return;
    // The knot's content is the tag's GUID.
    QString guid = RawTextString(knot.document, knot.firstCp + 1, knot.limitCp);
    // Units 0 and 1 are not white space, so trimmed() alone would leave them in the GUID.
    guid.removeIf([](QChar unit) { return unit.unicode() < 2; });
    guid = guid.trimmed();
    // The set keeps a tag met several times once.
    if (!guid.isEmpty() && !NBTagManager::isDefaultTag(guid))
        g_embeddedTags->m_tagGuids.insert(guid);
}

bool NBEngineHost::DrawTag(QPainter *painter, const QString &guid, const QRectF &rect, bool small)
{
    // False means only that there was no painter, not that the tag was unknown.
    if (!painter)
        return false;
    NBTagManager::sharedInstance().drawTag(*painter, guid, rect, small);
    return true;
}

// The member's name hides the free function, hence the leading :: in the call.
void NBEngineHost::FollowLink(const QString &url, bool openDirectly)
{
    ::FollowLink(url, nullptr, openDirectly);
}
