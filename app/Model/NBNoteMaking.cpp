/*
 * Makes a note on a given page from a file, an existing file reference or ready data.
 * MakeNoteFromDataOrFile first settles the file reference and any text, then opens the undo step,
 * creates the note, attaches the reference, lets FinishNote set what is particular to the type,
 * and saves note and page. Sources handled here are read before the undo step opens, so an
 * unreadable one leaves the page as it was. Stickies files, and PDFs under most import options,
 * leave early for importers that receive the undo ID and the GUID list.
 */
#include "Model/NBNoteMaking.h"

#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNoteMakingParts.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBWebNote.h"
#include "Model/NBEngineHost.h"
#include "document/document.h"
#include "import/fileType.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxWriter.h"
#include "openIntoDoc.h"

#include "BWImage.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

// A note's view reaches this far below the note's frame (its casing).
constexpr double kViewBelowFrame = 10;

std::shared_ptr<NBFileRef> FileRefOf(NBNotebook &notebook, const QString &guid)
{
    // Null both for an unknown GUID and for an element that isn't a file reference.
    return std::dynamic_pointer_cast<NBFileRef>(notebook.elementForGuid(guid, kElementFileRef));
}

// How a file reference made for a path gets its bytes.
enum class FileUse { kRefer, kCopy };

// The text a text note is made from: "lumx", else "text" as engine text; a
// file opened into text by its type. None when there is nothing to make it
// from.
std::optional<QString> LumxForTextNote(NBNotebook &notebook, const NoteSourceInfo &info, const QString &path)
{
    // A path takes precedence: text given along with a file is ignored in favour of the file's
    // contents.
    if (path.isEmpty()) {
        if (!info.lumx.isEmpty())
            return info.lumx;
        // Null and empty differ here: an empty but non-null string makes an empty text note, while
        // a null one means that no text was given.
        if (!info.text.isNull())
            return NBTextNote::lumxFromString(info.text);
        return std::nullopt;
    }
    const LumaretDocPtr document = NewLumaretDoc(kDocMove);
    FileTypeCode code = GetFileType(path);
    // This reason stands if the file can't be opened; LumxFromDoc is handed the same string for
    // its own failure.
    QString failure = QStringLiteral("the file can't be opened into text");
    std::optional<QString> lumx;
    if (document && OpenIntoLumaretDoc(document.get(), path, &code)) {
        BWArray *pictures = document->pictureInfos;
        // Pictures get their file references before the document is written out, so that the text
        // refers to files the notebook holds.
        for (uint64_t i = 0; pictures && i < pictures->count(); ++i)
            FileRefForPictureEntry(notebook, *static_cast<PictureEntry *>(pictures->entryAtIndex(i)));
        lumx = LumxFromDoc(document.get(), &failure);
    }
    if (!lumx)
        LogString(QStringLiteral("LUMX import #3 failed for %1: %2").arg(path, failure));
    return lumx;
}

// Sets what depends on the note's type. Image, PDF and video notes fall to the default, as their
// file reference is all they need from here.
void FinishNote(NBNote &note, const NoteSourceInfo &info, const QString &path, const QString &lumx)
{
    const NBModelSettings &settings = ModelSettings();
    switch (note.noteType()) {
    case kNoteTypeAudio:
        if (!path.isEmpty())
            static_cast<NBAudioNote &>(note).setDisplayText(fileNameMinusExtension(path));
        break;
    case kNoteTypeFile: {
        auto &file = static_cast<NBFileNote &>(note);
        if (settings.useFilePreview())
            file.updatePreview(QString(), false, false);
        file.setDisplayText(fileNameMinusExtension(path));
        break;
    }
    case kNoteTypeLink: {
        auto &link = static_cast<NBLinkNote &>(note);
        link.setUrl(info.link);
        // The URL is set first because the substitute display text is derived from the link note
        // itself.
        link.setDisplayText(info.text.isEmpty() ? DisplayTextForLinkNote(link) : info.text);
        break;
    }
    case kNoteTypeWeb: static_cast<NBWebNote &>(note).setUrl(info.link); break;
    case kNoteTypeText: {
        auto &text = static_cast<NBTextNote &>(note);
        text.setNeedImageScan(true);
        text.setLumx(lumx);
        if (settings.newTextBorder())
            text.setDefaultBorder();
        break;
    }
    case kNoteTypeTitle: static_cast<NBTextNote &>(note).setLumx(QString()); break;
    default: break;
    }
}

} // namespace

// The notification goes out only when a note was made, and carries the GUID of the page rather
// than the note's.
std::shared_ptr<NBNote> _CreateAndRegisterNote(NBPage &page, int32_t noteType)
{
    std::shared_ptr<NBNote> note = page.createNote(QString(), noteType);
    if (!note)
        return nullptr;
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageEdit"), page.notebook(),
                                                                   {{QStringLiteral("guid"), page.guid()}});
    return note;
}

// Starts at (45, 108) and only moves down or right. Say the gap is 20 and an unlocked note ends at
// 300: its view reaches 310, so y becomes 330. A locked note from x 40 to 150 and y 320 to 400
// then lies beside that point, so x becomes 158.
QPointF _PositionForNewNote(const NBPage &page, double gap)
{
    QPointF point(45, 108);
    const std::vector<std::shared_ptr<NBNote>> notes = page.notes();
    for (const std::shared_ptr<NBNote> &note : notes) {
        if (note->locked())
            continue;
        // Only zidir shown on the page have a view to reach below.
        const float bottom = note->isReady() ? float(note->frame().bottom() + kViewBelowFrame) : 0.0f;
        point.setY(std::max(float(point.y()), bottom + float(gap)));
    }
    for (const std::shared_ptr<NBNote> &note : notes) {
        if (!note->locked())
            break;
        const QRectF frame = note->frame();
        const bool beside = point.y() >= frame.top() && point.y() < frame.bottom() + kViewBelowFrame;
        // Only a narrow locked note at the left edge moves the point, leaving 8 between them; a
        // wider one, reaching 200 or beyond, is disregarded. Rounding up keeps x whole without
        // eating into that space.
        if (beside && frame.left() < 100 && frame.right() < 200)
            point.setX(std::ceil(std::max(point.x(), frame.right() + 8)));
    }
    return point;
}

std::shared_ptr<NBNote> MakeNoteFromDataOrFile(NBNotebook &notebook, NBPage &page, int32_t noteType,
                                               const NoteSourceInfo &info, int64_t undoID, QStringList *guids)
{
    std::shared_ptr<NBFileRef> fileRef;
    QString path = info.path;
    if (!info.guid.isEmpty())
        fileRef = FileRefOf(notebook, info.guid);
    else if (!path.isEmpty())
        path = QDir::cleanPath(path);
    FileUse use = FileUse::kRefer;
    QString lumx;

    switch (noteType) {
    case kNoteTypeFile: {
        const QFileInfo file(path);
        // Temporary files are copied whatever the preference says, since a reference to one would
        // break once it is removed. Folders are always referred to, never copied.
        if (file.isAbsolute() && (ModelSettings().importFileIcons() || IsTempFile(path)) && file.exists())
            use = file.isDir() ? FileUse::kRefer : FileUse::kCopy;
        break;
    }
    case kNoteTypeImage:
        if (!fileRef) {
            // Three outcomes: no value means that no conversion applies and the file is copied as
            // it is, a null reference means failure and no note, and anything else is the
            // reference to use.
            std::optional<std::shared_ptr<NBFileRef>> converted = ConvertedImageFileRef(notebook, path, info.type);
            if (!converted)
                use = FileUse::kCopy;
            else if (!*converted)
                return nullptr;
            else
                fileRef = *converted;
        }
        break;
    case kNoteTypePDF:
        if (!fileRef) {
            // With option 0 the whole PDF is copied into a single note. Any other option hands the
            // rest of the work to ImportPDFPages, including undo and GUIDs.
            if (ModelSettings().pdfImportOption() != 0)
                return ImportPDFPages(notebook, page, path, undoID, guids);
            use = FileUse::kCopy;
        }
        break;
    case kNoteTypeText: {
        if (pathExtension(path).compare(QLatin1String("stickies"), Qt::CaseInsensitive) == 0)
            return ImportStickies(notebook, page, path, undoID, guids);
        const std::optional<QString> text = LumxForTextNote(notebook, info, path);
        if (!text)
            return nullptr;
        lumx = *text;
        // A text note gets a file reference of its own even when it was made from plain data.
        if (!fileRef)
            fileRef = NBFileRef::fileRefWithNotebook(notebook, QString());
        // The source has already been read into lumx. Left in place, the path could make the block
        // below create a reference to the source file.
        path.clear();
        break;
    }
    default: break;
    }

    if (!fileRef && !path.isEmpty()) {
        fileRef = NBFileRef::fileRefWithPath(path, notebook, QString(), QString());
        // An outside file is verified and its reference saved at once, whereas a copy is left to a
        // scheduled work order.
        if (fileRef && use == FileUse::kRefer) {
            fileRef->verify(nullptr, nullptr);
            if (notebook.storage())
                notebook.storage()->saveElement(fileRef);
        } else if (fileRef) {
            fileRef->scheduleWorkOrder();
        }
    }

    // Opened before the note is created so that the step covers it. If creation fails the step is
    // popped again, or the user would find an undo that does nothing.
    notebook.setUndo(undoID, kUndoElement, kUndoNameAddNote, {page.guid()});
    const std::shared_ptr<NBNote> note = _CreateAndRegisterNote(page, noteType);
    if (!note) {
        notebook.popUndo();
        return nullptr;
    }
    note->setFileRef(fileRef);
    notebook.registerUndoGuid(note->guid());
    FinishNote(*note, info, path.isEmpty() ? info.path : path, lumx);

    // The list is appended to, not cleared, so a caller can gather the GUIDs of several calls.
    if (guids)
        guids->append(note->guid());
    if (notebook.storage()) {
        notebook.storage()->saveElement(note);
        notebook.storage()->saveElement(page.shared_from_this());
    }
    EnsureNoteDomainSoon(notebook);
    return note;
}

void EnsureNoteDomainSoon(NBNotebook &notebook)
{
    // The notebook may be closed before the timer fires, so the callback holds only a weak pointer
    // and does nothing if the notebook or its window has gone. Capturing the reference instead
    // could leave it dangling.
    const std::weak_ptr<NBElement> weak = notebook.shared_from_this();
    QTimer::singleShot(10, [weak] {
        const auto alive = std::static_pointer_cast<NBNotebook>(weak.lock());
        if (alive && alive->windowController())
            alive->windowController()->ensureNoteDomain();
    });
}
