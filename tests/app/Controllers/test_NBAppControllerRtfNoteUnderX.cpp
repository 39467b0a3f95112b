#include "Controllers/Q3FileController.h"
#include "Core/Q3DB.h"
#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "ProgramUnderXFixture.h"

#include "BWArray.h"

#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/propertyFetch.h"
#include "properties/propertyRecords.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <memory>
#include <string>

// A text note that an older notebook stored as RTF, opened in the program as
// a person opens it: the note shows with its formatting and its picture (an
// element of the notebook named by reference), takes typing, and after a quit
// and a start is stored in the engine's own format with the typing and the
// formatting kept.

namespace NBAppControllerRtfNoteUnderXTests {

// The note's frame on its page.
const QRectF kNoteFrame(60, 140, 360, 80);
const QString kTyped = QStringLiteral(" and words typed later");

// The picture the text names: 30 x 20 pixels of green.
QByteArray PictureBytes()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the text of the note over as RTF that names a PNG element of the
// notebook, as older notebooks stored text, and commits the file.
void StoreTextAsRtf(NBNotebook &notebook, const NBTextNote &note)
{
    const QByteArray pictureGuid = "0A1B2C3D-0000-4000-8000-0000000000E5";
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs28 Old {\\b bold} text "
                           "{\\pict\\lumrrefpic " + pictureGuid + "/" + pictureGuid + ".png}\\par}";
    Q3FileController *controller = notebook.fileController();
    const QString textGuid = note.fileRef()->guid();
    // The picture's element is marked as one a text holds, as older notebooks mark them.
    const std::shared_ptr<NBFileRef> picture =
        NBFileRef::fileRefWithData(PictureBytes(), notebook, QString::fromLatin1(pictureGuid), QStringLiteral("png"));
    ASSERT_TRUE(picture);
    picture->setEmbeddedInText(true);
    picture->scheduleWorkOrder();
    controller->saveNoteData(rtf, textGuid, kQ3FormatRtf, QString(), 0);
    controller->waitForWorkOrders();
    controller->processFinishedWorkOrders();
    EXPECT_TRUE(controller->commit(true));
    EXPECT_EQ(controller->elementFormat(textGuid), kQ3FormatRtf);
}

// The window point of a page point.
QPoint OnPage(QPointF point)
{
    return kPageOrigin + point.toPoint();
}

// The pixels of the note's area in a picture of the window that pass the test.
template <typename Test>
int NotePixels(const QImage &window, Test test)
{
    const QRect area = QRectF(QPointF(OnPage(kNoteFrame.topLeft())), kNoteFrame.size()).toRect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < window.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < window.width(); ++x)
            count += test(QColor(window.pixel(x, y))) ? 1 : 0;
    return count;
}
// Its text's pixels, and the green picture's.
int DarkPixels(const QImage &window)
{
    return NotePixels(window, [](const QColor &colour) { return colour.lightness() < 100; });
}
int PicturePixels(const QImage &window)
{
    return NotePixels(window, [](const QColor &colour) {
        return colour.green() > 100 && colour.red() < 30 && colour.blue() < 30;
    });
}

// Keeps the picture in the build's test output, to be looked at; its path.
std::string Kept(const QImage &shot, const char *name)
{
    const QString path = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/rtf_note_%1.png").arg(QLatin1String(name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    shot.save(path);
    return path.toStdString();
}

TEST_F(WholeRoadUnderXTest, AnRtfNoteShowsTakesTypingAndIsStoredAsLumxAfterAQuit)
{
    // The notebook: one note on its first page, its text stored as RTF.
    const QString path = notebookPath(QStringLiteral("Older"));
    QString textGuid;
    ASSERT_NO_FATAL_FAILURE(makeNotebookWithTextNote(
        path, kNoteFrame, QStringLiteral("placeholder"), [&](NBNotebook &notebook, NBTextNote &note) {
            ASSERT_TRUE(note.fileRef());
            textGuid = note.fileRef()->guid();
            StoreTextAsRtf(notebook, note);
        }));

    ASSERT_NO_FATAL_FAILURE(start({path}));
    QString older = waitForWindow(QStringLiteral("^Older"));
    ASSERT_FALSE(older.isEmpty()) << "the notebook did not open";
    focus(older);
    // A settled picture may come while the program is still busy opening.
    const QImage opened = screenshotOnceShowing(older, [](const QImage &shot) { return DarkPixels(shot) > 50; });
    const std::string openedPath = Kept(opened, "opened");
    ASSERT_GT(DarkPixels(opened), 50) << "the note's text does not show; see " << openedPath;
    EXPECT_GE(PicturePixels(opened), 30 * 20 / 2) << "the picture does not show; see " << openedPath;

    // A click after the text's end and the typing go into the note.
    click(older, OnPage(kNoteFrame.topLeft() + QPointF(kNoteFrame.width() - 20, 12)));
    key(QStringLiteral("ctrl+End"));
    const QDateTime beforeTyping = QFileInfo(path).lastModified();
    type(kTyped);
    const QImage typed = screenshot(older);
    const std::string typedPath = Kept(typed, "typed");
    EXPECT_GT(DarkPixels(typed), DarkPixels(opened)) << "nothing typed shows; see " << typedPath;
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(ended()) << "quitting with the key";
    EXPECT_GT(QFileInfo(path).lastModified(), beforeTyping) << "nothing was written at the quit";

    // Started again, the note shows as typed.
    ASSERT_NO_FATAL_FAILURE(start({path}));
    older = waitForWindow(QStringLiteral("^Older"));
    ASSERT_FALSE(older.isEmpty()) << "the notebook did not open again";
    focus(older);
    const QImage reopened =
        screenshotOnceShowing(older, [&](const QImage &shot) { return DarkPixels(shot) > DarkPixels(opened); });
    const std::string reopenedPath = Kept(reopened, "reopened");
    EXPECT_GT(DarkPixels(reopened), DarkPixels(opened)) << "see " << reopenedPath;
    EXPECT_GE(PicturePixels(reopened), 30 * 20 / 2) << "the picture is gone; see " << reopenedPath;
    ASSERT_TRUE(terminate());

    // The element now holds the engine's format: the old text with its bold
    // word and its picture, then the typing.
    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
    EXPECT_EQ(notebook->fileController()->elementFormat(textGuid), kQ3FormatLumx);
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
    ASSERT_TRUE(section);
    // The page's text note (below its title note).
    NBTextNote *note = nullptr;
    for (const std::shared_ptr<NBNote> &candidate : section->pages().front()->notes())
        if (candidate->noteType() == kNoteTypeText)
            note = dynamic_cast<NBTextNote *>(candidate.get());
    ASSERT_TRUE(note && note->instantiateDocument());
    EXPECT_TRUE(note->rtf().isEmpty());
    LumaretDoc *doc = note->document()->lumaretDoc();
    const QString text = RawTextString(doc, 0, doc->userLength);
    EXPECT_TRUE(note->plainTextString().startsWith(QStringLiteral("Old bold text"))) << text.toStdString();
    ASSERT_TRUE(text.contains(kTyped)) << text.toStdString();
    PropertyRecord bold;
    FetchCharProps(doc, int32_t(text.indexOf(QStringLiteral("bold"))), nullptr, &bold);
    EXPECT_TRUE(bold.props.charProps.bold);
    PropertyRecord plain;
    FetchCharProps(doc, int32_t(text.indexOf(kTyped) + 2), nullptr, &plain);
    EXPECT_FALSE(plain.props.charProps.bold);
    ASSERT_EQ(doc->pictureInfos->count(), 1u);
    const PictureEntry picture = doc->pictureInfos->valueAt<PictureEntry>(0);
    ASSERT_TRUE(ObjectImage(picture.image));
    EXPECT_EQ(ObjectImage(picture.image)->image().size(), QSize(30, 20));
    manager.closeNotebook(notebook.get(), false);
}

} // namespace NBAppControllerRtfNoteUnderXTests
