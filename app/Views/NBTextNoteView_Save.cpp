/*
 * Writes a note's text to a file or hands it to the mail program. saveNoteFile proposes a name,
 * runs the save panel and passes the chosen path to saveTextToFile, where the path's extension,
 * not the row chosen in the panel, decides the writer. An ExportScope changes the document's flags
 * around the writing and sets them back on every return. Failures travel as a false result with a
 * reason in the error string, which saveNoteFile shows in an alert.
 */
#include "Views/NBTextNoteView.h"

#include "BWAlertService.h"
#include "DialogControllers/NBSaveNoteFormatVC.h"
#include "Model/NBContainerElement.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTextNote.h"
#include "bwLog.h"
#include "bwSnippets.h"
#include "document/LumaretDoc.h"
#include "html/htmlWriter.h"
#include "knots/knot.h"
#include "lumx/lumxWriter.h"
#include "rtf/rtfWriter.h"
#include "rtf/rtfdArchive.h"
#include "text/visibleText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

// The note's text written as a file.

const NBTextNoteView::SaveFormat NBTextNoteView::kSaveFormats[6] = {
    {"HFscrivo", "Wenlow Scrivo document"},
    {"HFscrivo2", "Wenlow Scrivo document v2"},
    {"txt", "Plain text"},
    {"rtf", "Rich Text Format"},
    {"rtfd", "Rich Text Format + Attachments"},
    {"html", "Web Page"},
};

namespace {

// An index into kSaveFormats, where row 2 is "txt"; it must follow if the rows are reordered.
constexpr int32_t kPlainTextFormat = 2;
// Shared by all notes and kept while the program runs, so the next save panel opens on the format
// used last.
int32_t g_lastSaveFormat = kPlainTextFormat;

// The longest start of the text that names the file, and the longest subject of an e-mail.
constexpr int32_t kNameLength = 1000;
constexpr uint64_t kSubjectLength = 75;

const QString &NoMemoryReason()
{
    static const QString reason = QStringLiteral("there's not enough memory, or a logic failure occurred");
    return reason;
}

// On failure the file's own reason goes into error; on success error is left untouched. Empty text
// is no failure, as write then returns 0.
bool WriteUtf8(const QString &path, const QString &text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// A saved document's flags are as they were afterwards, whatever happened.
class ExportScope
{
public:
    // Expects a document with ignoreMargins on and forcePicturesLocal off: the destructor sets
    // these fixed values and doesn't remember what it found. The will-change and did-change calls
    // enclose both flag changes.
    explicit ExportScope(NBLumaretDocument &document) : m_document(document)
    {
        m_document.documentWillChange();
        LumaretDoc *engine = m_document.lumaretDoc();
        engine->docProps.ignoreMargins = 0;
        engine->forcePicturesLocal = 1;
    }
    ~ExportScope()
    {
        LumaretDoc *engine = m_document.lumaretDoc();
        engine->forcePicturesLocal = 0;
        engine->docProps.ignoreMargins = 1;
        m_document.documentDidChange();
    }
    // A copy would run the destructor twice and send documentDidChange twice for one
    // documentWillChange.
    ExportScope(const ExportScope &) = delete;
    ExportScope &operator=(const ExportScope &) = delete;

private:
    NBLumaretDocument &m_document;
};

} // namespace

int32_t NBTextNoteView::lastSaveFormat()
{
    return g_lastSaveFormat;
}

// Needs a non-null error, which is written without a test. A file or folder already at the path is
// replaced.
bool NBTextNoteView::saveTextToFile(const QString &path, QString *error)
{
    NBTextNote *text = textNote();
    NBLumaretDocument *document = noteDocument();
    if (!document) {
        BW_ASSERT_FAILED("Page loaded but text note isn't");
        *error = NoMemoryReason();
        return false;
    }
    // Comes after the null check, as it takes a reference, and before the first return that
    // follows the flag changes, so all later exits undo them.
    const ExportScope exporting(*document);
    text->ensureChangesAreSaved();
    LumaretDoc *engine = document->lumaretDoc();
    // The folder case is needed for rtfd, whose package is a directory; mkdir below fails if one
    // is still there.
    if (QFileInfo::exists(path) && !(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path))) {
        *error = QStringLiteral("the file in the way can't be removed");
        return false;
    }
    // Lower case lets "Notes.RTF" match, and is why the tests below say "hfscrivo" while the table
    // says "HFscrivo". Where a plain-text document is sent to an rtf or html path, the file keeps
    // that name but holds plain text.
    QString extension = QFileInfo(path).suffix().toLower();
    // A plain-text document has no formatting to write.
    if (engine->suppressFormat && (extension == QLatin1String("rtf") || extension == QLatin1String("html")))
        extension = QStringLiteral("txt");
    if (extension == QLatin1String("hfscrivo"))
        return SaveToNativeFile(engine, path, error);
    if (extension == QLatin1String("hfscrivo2")) {
        // No file is opened when the conversion gives nothing; the reason is then the one
        // LumxFromDoc was handed error for.
        const std::optional<QString> lumx = LumxFromDoc(engine, error);
        return lumx && WriteUtf8(path, *lumx, error);
    }
    // Starts after the knot at position 0, which the range leaves out. The two native formats
    // above take the whole document instead.
    const DocRange mainText{engine, KnotLimitCp(engine, 0), engine->userLength};
    if (extension == QLatin1String("rtf"))
        return WriteRtfFile(path, ExportRtf(mainText, QString(), 0), error);
    if (extension == QLatin1String("rtfd")) {
        if (!QDir().mkdir(path)) {
            *error = QStringLiteral("the folder can't be created");
            return false;
        }
        return WriteRtfdPackage(mainText, path, 0, error);
    }
    if (extension == QLatin1String("html")) {
        engine->docProps.backupOnSave = 1;
        return SaveToHTML(engine, path, pageTitle(), error);
    }
    // The path for "txt" and for any extension not matched above. Empty text ends as a failure
    // here, so no empty file is written.
    const QString plain = ExtractPlainText(mainText, false);
    if (plain.isEmpty()) {
        *error = NoMemoryReason();
        return false;
    }
    return WriteUtf8(path, plain, error);
}

QString NBTextNoteView::pageTitle()
{
    // The parent may be gone or of another type; the cast then gives null and the title is empty.
    const auto page = std::dynamic_pointer_cast<NBContainerElement>(textNote()->parent());
    return page ? page->safeName() : QString();
}

NBSaveFormatRows NBTextNoteView::saveFormatRows()
{
    NBSaveFormatRows rows;
    for (const SaveFormat &format : kSaveFormats)
        rows.push_back({QLatin1String(format.extension), QLatin1String(format.name)});
    return rows;
}

std::pair<QString, int32_t> NBTextNoteView::enforceSaveFormat(const QString &path, int32_t selected)
{
    return EnforceSaveFormat(saveFormatRows(), path, selected);
}

void NBTextNoteView::saveNoteFile()
{
    LumaretDoc *engine = engineDocument();
    QString name;
    if (engine) {
        // The same start as the exported text. The end is capped at userLength, so a text shorter
        // than kNameLength is read just to its end.
        const int32_t start = KnotLimitCp(engine, 0);
        name = cleanUp(ExtractStringFromCp(engine, start, std::min(start + kNameLength, engine->userLength), true),
                       false, true)
                   .value_or(QString());
    }
    NBNoteSavePanel panel(window(), name, saveFormatRows(), g_lastSaveFormat);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    const QString path = panel.selectedFiles().constFirst();
    // Remembered before the file is written, so a failed save also changes the next panel's
    // format.
    g_lastSaveFormat = panel.formatVC()->formatIndex();
    // Tested only now because the panel runs its own event loop, during which the note's document
    // may have gone.
    if (!noteDocument()) {
        BW_ASSERT_FAILED("Page loaded but text note isn't");
        QApplication::beep();
        return;
    }
    QString error;
    if (!saveTextToFile(path, &error)) {
        GiveAlert(QStringLiteral("Can't save text note."),
                  QStringLiteral("I can't save the text to the requested format. ") + error);
    }
}

std::optional<QString> NBTextNoteView::emailUrl()
{
    const QString text = textNote()->plainTextString();
    if (text.isEmpty())
        return std::nullopt;
    const QString subject = extract(text, 0, 1, kSubjectLength, false);
    // Both values are filled in by one arg call, which replaces them in a single pass. In two
    // calls, an encoded "+" in the subject, "%2B", would be taken for the second placeholder. The
    // encoding also keeps "&" in the text, as "%26", from ending the body.
    const QString url = QStringLiteral("mailto:?subject=%1&body=%2")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(subject)),
                                 QString::fromLatin1(QUrl::toPercentEncoding(text)));
    return url;
}

void NBTextNoteView::emailText()
{
    if (const std::optional<QString> url = emailUrl())
        QDesktopServices::openUrl(QUrl(*url));
}
