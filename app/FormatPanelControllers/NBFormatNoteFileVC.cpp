/*
 * Shows where the file behind a single selected media, file or PDF note lies, and lets the user
 * find, open or reveal it. selectionChanged reads the note and its reference afresh and fills the
 * labels and buttons; the actions ask for the selected note again instead of keeping one. A lost
 * file goes from findFile to fileWasFound, which relinks the note first, refreshes the panel, and
 * then asks OtherMissingFilesInFolder for further notes to repair. The path links, the folder
 * search and the dialog's name test are free functions that do not touch the panel's widgets.
 */
#include "FormatPanelControllers/NBFormatNoteFileVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "BWAlertService.h"
#include "BWKernel.h"
#include "Controllers/NBWindowController.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "OtherSources/uiUtilities.h"
#include "SystemBeep.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Workspace.h"
#include "bwFileManager.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// What the message reads for a file the notebook keeps.
const char *const kInNotebookText = "The file is kept in the notebook.";

// The cast gives null both for a note without a reference and for a reference of another class, so
// callers need only one test.
std::shared_ptr<NBFileRef> FileRefOf(const NBNote &note)
{
    return std::dynamic_pointer_cast<NBFileRef>(note.fileRef());
}

// An outside file that the note expects and cannot find.
bool IsMissing(const NBNote &note, NBFileRef &ref)
{
    // The file is verified last, so a file the notebook keeps, or a note with purgeIfLoadFails()
    // set, never counts as missing and is not looked up here.
    return ref.domain() == kFileDomainOutside && !note.purgeIfLoadFails() && !ref.verify(nullptr, nullptr);
}

// The note's file can be opened: nothing locked, and the file found.
bool CanOpenNoteFile(NBNote &note, NBFileRef &ref)
{
    return !note.locked() && !AnyContainerLock(&note) && ref.verify(nullptr, nullptr);
}

QString FolderOf(const QString &path)
{
    // This works on the text alone, so it also serves an old path whose file is gone: "/a/b/c.pdf"
    // gives "/a/b", without a closing slash.
    return QFileInfo(path).path();
}

} // namespace

QWidget *NBFormatNoteFileVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_pathControl = new QLabel(view);
    m_pathControl->setWordWrap(true);
    // FilePathLinks delivers HTML anchors; as plain text they would show as markup and
    // linkActivated would never fire.
    m_pathControl->setTextFormat(Qt::RichText);
    m_inNotebookMessage = new QLabel(QString::fromLatin1(kInNotebookText), view);
    m_inNotebookMessage->setWordWrap(true);
    m_dateField = new QLabel(view);
    AddPanelRow(*grid, QStringLiteral("File:"), m_pathControl);
    AddPanelRow(*grid, QString(), m_inNotebookMessage);
    AddPanelRow(*grid, QStringLiteral("Modified:"), m_dateField);
    auto *buttons = new QWidget(view);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_findFileButton = new QPushButton(QStringLiteral("Find File\u2026"), buttons);
    m_openFileButton = new QPushButton(QStringLiteral("Open File"), buttons);
    m_forcedShowButton = new QPushButton(QStringLiteral("Show in Folder"), buttons);
    row->addWidget(m_findFileButton);
    row->addWidget(m_openFileButton);
    row->addWidget(m_forcedShowButton);
    row->addStretch();
    AddPanelRow(*grid, QString(), buttons);
    FinishPanelView(*view, QStringLiteral("Note File"));
    return view;
}

void NBFormatNoteFileVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_findFileButton, &QPushButton::clicked, this, &NBFormatNoteFileVC::findFile);
    connect(m_openFileButton, &QPushButton::clicked, this, &NBFormatNoteFileVC::openFile);
    connect(m_forcedShowButton, &QPushButton::clicked, this, &NBFormatNoteFileVC::forcedShow);
    // The link carries an encoded file URL, so it is turned back into a local path before showPath
    // tests it on disk.
    connect(m_pathControl, &QLabel::linkActivated, this,
            [this](const QString &link) { showPath(QUrl(link).toLocalFile()); });
}

std::shared_ptr<NBNote> NBFormatNoteFileVC::fileNote(const platform::Notification *notice) const
{
    return singleNoteOfType(notice, {kNoteTypeAudio, kNoteTypeVideo, kNoteTypeFile, kNoteTypeImage, kNoteTypePDF});
}

void NBFormatNoteFileVC::selectionChanged(const platform::Notification *notice)
{
    const std::shared_ptr<NBNote> note = fileNote(notice);
    // Without a single note of a fitting type the widgets keep what they last showed.
    if (!note)
        return;
    const std::shared_ptr<NBFileRef> ref = FileRefOf(*note);
    const bool outside = ref && ref->domain() == kFileDomainOutside;
    const bool missing = ref && IsMissing(*note, *ref);
    const QString path = ref ? ref->path() : QString();
    // The path and the message take turns in being visible. The links appear only for an outside
    // file that is found; a kept file, a missing one and an absent reference all bring up the
    // message.
    m_pathControl->setVisible(outside && !missing);
    m_inNotebookMessage->setVisible(!(outside && !missing));
    if (outside && !missing)
        m_pathControl->setText(FilePathLinks(path));
    m_findFileButton->setVisible(missing);
    // A missing file with a known path is named, so "/a/report.pdf" reads "report.pdf" not found,
    // and the tooltip repeats the text. Without a path the general wording below has to do.
    if (missing && !path.isEmpty()) {
        const QString text = QStringLiteral("\"%1\" not found").arg(QFileInfo(path).fileName());
        m_inNotebookMessage->setText(text);
        m_inNotebookMessage->setToolTip(text);
    } else {
        m_inNotebookMessage->setText(missing ? QStringLiteral("File not found") : QString::fromLatin1(kInNotebookText));
        // Clears the tooltip that an earlier note's missing file may have left on the same label.
        m_inNotebookMessage->setToolTip(QString());
    }
    // The test of ref must stay in front, since CanOpenNoteFile takes the reference dereferenced.
    m_openFileButton->setVisible(ref && !missing && CanOpenNoteFile(*note, *ref));
    m_dateField->setText(ref && !missing ? ref->modificationDateString() : QStringLiteral("<No file>"));
    m_forcedShowButton->setVisible(g_advancedUser && outside && !missing);
}

void NBFormatNoteFileVC::findFile()
{
    const std::shared_ptr<NBNote> note = fileNote(nullptr);
    if (!note)
        return;
    const std::shared_ptr<NBFileRef> ref = FileRefOf(*note);
    // The old path is taken before any relinking, because fileWasFound needs the former folder
    // after the reference has already been given the new path.
    const QString oldPath = ref ? ref->path() : QString();
    NBPageView::stealFirstResponder(page().get());
    QFileDialog dialog(view()->window());
    // The name filter is a proxy model, which works only in Qt's own dialog and not in a native
    // one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!oldPath.isEmpty()) {
        const QString requiredName = QFileInfo(oldPath).fileName();
        // The dialog is the filter's parent and so destroys it. When no old path is known, no
        // filter is set and any existing file can be chosen.
        dialog.setProxyModel(new NBRequiredNameFilter(requiredName, &dialog));
        dialog.setDirectory(FolderOf(oldPath));
        dialog.setWindowTitle(QStringLiteral("Where is \"%1\"?").arg(requiredName));
    } else {
        dialog.setWindowTitle(QStringLiteral("Where is the file for this note?"));
    }
    // Cancelling leaves the note and its reference untouched. The local shared pointer keeps the
    // note alive while exec() runs its own event loop.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    fileWasFound(note, oldPath, dialog.selectedFiles().first());
}

void NBFormatNoteFileVC::fileWasFound(const std::shared_ptr<NBNote> &note, const QString &oldPath,
                                      const QString &newPath)
{
    NBNotebook *owning = notebook();
    if (!owning)
        return;
    std::shared_ptr<NBFileRef> ref = FileRefOf(*note);
    if (!ref) {
        // A note without a reference gets a new one. If none can be made, the note stays as it was
        // and nothing is saved.
        ref = NBFileRef::fileRefWithPath(newPath, *owning, QString(), QString());
        if (!ref)
            return;
        note->setFileRef(ref);
    } else {
        // An existing reference is changed in place, so the note goes on holding the same object.
        ref->externalFileWasFound(newPath);
    }
    saveElement(ref);
    saveElement(note);
    selectionChanged(nullptr);
    // Without an old path there is no former folder to search. With "/a/x/1.pdf" found again as
    // "/b/y/1.pdf", the search takes missing files from "/a/x/" whose names exist in "/b/y".
    if (!oldPath.isEmpty()) {
        const QString newFolder = FolderOf(newPath);
        const std::vector<NBMovedFile> moved = OtherMissingFilesInFolder(*owning, *note, FolderOf(oldPath), newFolder);
        const bool one = moved.size() == 1;
        const QString detail =
            QStringLiteral("There %1 used by this notebook in the same folder as the one you just found. I can fix "
                           "%2 if you give me permission to access the folder that contains them.")
                .arg(one ? QStringLiteral("is another missing file")
                         : QStringLiteral("are %1 other missing files").arg(moved.size()),
                     one ? QStringLiteral("it") : QStringLiteral("them all"));
        // The list is tested first, so the user is not asked when there is nothing else to fix.
        // Declining keeps the relink of the first note, which is already saved.
        if (!moved.empty() && OkToProceed(QStringLiteral("Fix other files from the same folder?"), detail)) {
            for (const NBMovedFile &entry : moved) {
                entry.ref->externalFileWasFound(QDir(newFolder).filePath(entry.name));
                saveElement(entry.ref);
                saveElement(entry.note);
            }
        }
    }
    // The reload comes after all relinking, so one pass covers the other repaired notes of this
    // page too.
    if (windowController() && page())
        windowController()->reloadPage(page()->guid(), true);
}

void NBFormatNoteFileVC::forcedShow()
{
    const std::shared_ptr<NBNote> note = fileNote(nullptr);
    // A missing note is passed on as a null reference, so both cases end in the same beep.
    const std::shared_ptr<NBFileRef> ref = note ? FileRefOf(*note) : nullptr;
    if (!ref || !showInFinder(ref->path()))
        platform::SystemBeep();
}

void NBFormatNoteFileVC::openFile()
{
    const std::shared_ptr<NBNote> note = fileNote(nullptr);
    NBPageView *view = pageView();
    // Opening is left to the note's view, so nothing happens unless the page view has one for this
    // note.
    NBNoteView *noteView = note && view ? view->noteView(note.get()) : nullptr;
    if (!noteView)
        return;
    NBPageView::stealFirstResponder(page().get());
    noteView->openNoteFile();
}

void NBFormatNoteFileVC::showPath(const QString &path)
{
    const QFileInfo item(path);
    bool shown = false;
    // A path that no longer exists is not a directory either, so it takes the branch of
    // showInFinder and beeps if that fails.
    if (item.isDir()) {
        NBPageView::stealFirstResponder(page().get());
        shown = platform::OpenWithDesktop(QUrl::fromLocalFile(path));
    } else {
        shown = showInFinder(path);
    }
    if (!shown)
        platform::SystemBeep();
}

QString FilePathLinks(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QStringList links;
    QString sofar;
    for (const QString &part : parts) {
        sofar += u'/' + part;
        // Both values go into one arg() call, which replaces the markers in a single pass; with
        // chained calls an escape such as "%20" in the URL could be taken for a marker. Escaping
        // the part keeps names with "&" or "<" from being read as markup.
        links.append(QStringLiteral("<a href=\"%1\">%2</a>")
                         .arg(QString::fromUtf8(QUrl::fromLocalFile(sofar).toEncoded()), part.toHtmlEscaped()));
    }
    return links.join(QStringLiteral(" \u25B8 "));
}

std::vector<NBMovedFile> OtherMissingFilesInFolder(NBNotebook &notebook, const NBNote &found,
                                                   const QString &oldFolder, const QString &newFolder)
{
    std::vector<NBMovedFile> moved;
    // The folder's own items: another folder that merely begins with its name is not it.
    const QString oldPrefix = oldFolder.endsWith(u'/') ? oldFolder : oldFolder + u'/';
    const QDir target(newFolder);
    for (const std::shared_ptr<NBElement> &element : notebook.repository()) {
        auto note = std::dynamic_pointer_cast<NBNote>(element);
        // The note just found is recognised by its address and left out, since it has been
        // relinked already.
        if (!note || note.get() == &found || note->purgeIfLoadFails())
            continue;
        const std::shared_ptr<NBFileRef> ref = FileRefOf(*note);
        const QString path = ref ? ref->path() : QString();
        // A null reference yields an empty path, so the first test also guards the call of verify.
        // A file that is still where it was needs no repair and is passed over.
        if (path.isEmpty() || !path.startsWith(oldPrefix) || ref->verify(nullptr, nullptr))
            continue;
        const QString name = QFileInfo(path).fileName();
        // Only a regular file counts; a folder of the same name in the new place does not.
        if (QFileInfo(target.filePath(name)).isFile())
            moved.push_back({ref, name, note});
    }
    return moved;
}

bool FindFileEnables(const QFileInfo &item, const QString &requiredName)
{
    // Folders stay enabled whatever their names, or the user could not walk to the place where the
    // file now lies.
    if (item.isDir())
        return true;
    // An empty required name enables no file at all. With "Report.pdf" required, "report.PDF"
    // matches too.
    return !requiredName.isEmpty() && item.fileName().compare(requiredName, Qt::CaseInsensitive) == 0;
}

Qt::ItemFlags NBRequiredNameFilter::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // The index belongs to the proxy and must be mapped before the file system model can use it.
    // Over any other source model the cast is null and the flags stay unchanged.
    if (files && !FindFileEnables(files->fileInfo(mapToSource(index)), m_requiredName))
        flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return flags;
}
