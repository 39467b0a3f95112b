/*
 * Opens a file chooser for the kind of file the user wants to insert into the page. A table ties
 * each kind to its allowed suffixes, its prompt and the note type to make, and insertFromFile
 * hands the matching row to the page view, which does the rest.
 */
#include "Controllers/NBWindowController.h"

#include "BWImage.h"
#include "Model/NBNote.h"
#include "Views/NBPageView.h"
#include "import/fileType.h"

#include <QMimeDatabase>

#include <functional>

namespace {

// The file name suffixes of every type the desktop files under the MIME
// media type ("audio/", "video/"): the files that become audio and video
// notes.
QStringList MediaSuffixes(const QString &mediaType)
{
    QStringList suffixes;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        // The media type is passed with its slash, so the prefix matches that whole top-level type
        // and nothing that merely begins with the same letters.
        if (type.name().startsWith(mediaType))
            suffixes.append(type.suffixes());
    }
    // Several MIME types can list the same suffix, so repeats are dropped once all have been
    // gathered.
    suffixes.removeDuplicates();
    return suffixes;
}

// The files opened into text: the engine's own, rich and plain text, mail,
// clippings, locations and outlines.
QStringList TextSuffixes()
{
    QStringList suffixes = {QStringLiteral("HFscrivo"), QStringLiteral("rtf"),  QStringLiteral("rtfd"),
                            QStringLiteral("doc"),      QStringLiteral("docx"), QStringLiteral("html"),
                            QStringLiteral("eml"),      QStringLiteral("emlx"), QStringLiteral("textClipping"),
                            QStringLiteral("webloc"),   QStringLiteral("opml"), QStringLiteral("stickies")};
    suffixes.append(PlainTextTypes());
    suffixes.removeDuplicates();
    return suffixes;
}

// The suffixes are held as a function rather than a list, so the MIME database and the image
// formats are asked when a command runs, not while the program's static data is being set up.
struct InsertFileRow {
    NBWindowController::InsertFileKind kind;
    std::function<QStringList()> types;  // none: any file
    bool folderAllowed;
    const char *message;
    int32_t noteType;
};

// Each kind has one row. The icon row is the only one that takes folders, and its empty suffix
// list lets any file through, since only the icon is wanted.
const InsertFileRow kInsertFileRows[] = {
    {NBWindowController::InsertFileKind::Audio, [] { return MediaSuffixes(QStringLiteral("audio/")); }, false,
     "Select an audio file to insert into the page", kNoteTypeAudio},
    {NBWindowController::InsertFileKind::Movie, [] { return MediaSuffixes(QStringLiteral("video/")); }, false,
     "Select a video file to insert into the page", kNoteTypeVideo},
    {NBWindowController::InsertFileKind::PDF, [] { return QStringList{QStringLiteral("pdf")}; }, false,
     "Select a PDF file to insert into the page", kNoteTypePDF},
    {NBWindowController::InsertFileKind::Picture,
     [] { return BWImage::fileExtensions() << QStringLiteral("pictClipping"); }, false,
     "Select a picture file to insert", kNoteTypeImage},
    {NBWindowController::InsertFileKind::Text, TextSuffixes, false, "Select a text file to insert into the page",
     kNoteTypeText},
    {NBWindowController::InsertFileKind::Icon, [] { return QStringList(); }, true,
     "Select a file or folder whose icon should be inserted into the page", kNoteTypeFile},
};

} // namespace

// Does nothing without a page view or for a kind that has no row.
void NBWindowController::insertFromFile(InsertFileKind kind)
{
    NBPageView *view = pageView();
    for (const InsertFileRow &row : kInsertFileRows) {
        if (row.kind == kind && view)
            view->openFileOfType(row.types(), row.folderAllowed, QString::fromUtf8(row.message), row.noteType);
    }
}
