/*
 * Exercises the view of a file note on a page shown in a window: its layout, title editing,
 * clicks, icon size, preview, tooltip and type icons. FileOnPageTest uses the application's own
 * views, and a test adds its notes and calls showFocused before it asks viewOf for a view. The
 * view's geometry is in page points but mouse events are in pixels, so click positions go through
 * local. The host records the paths of opened files. The icon is picked when the view paints, so
 * tests call grab before they read iconImage.
 */
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBUndo.h"
#include "OtherSources/desktopIntegration.h"
#include "Views/NBFileNoteView.h"

#include "BWImage.h"
#include "BWUndoManager.h"
#include "FileRefTestHost.h"
#include "PageViewFixture.h"
#include "TestFiles.h"

#include <QAction>
#include <QClipboard>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace test_NBFileNoteViewTests {

// Files on a page shown in its window, in the views the application makes;
// files opened are recorded instead.
class FileOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        // Done after the base fixture's own setup, so that the application's views win over a
        // maker set there. The preferences are fixed too, as the tests rely on their starting
        // values.
        SetNoteViewMaker(nullptr);
        TestPreferences().setClickToSelect(true);
        TestPreferences().setFileIconSize(64);
        ASSERT_TRUE(folder.isValid());
    }
    // A note of the file at the path, or of data kept in the notebook.
    std::shared_ptr<NBFileNote> addFile(const QString &path, QPointF at = QPointF(100, 100))
    {
        auto note = std::dynamic_pointer_cast<NBFileNote>(page->createNote(QString(), kNoteTypeFile));
        // An empty path stands for data kept in the notebook, which has no place on disk to
        // report.
        note->setFileRef(path.isEmpty() ? NBFileRef::fileRefWithNotebook(*notebook, QString())
                                        : NBFileRef::fileRefWithPath(path, *notebook, QString(), QString()));
        note->setFileIconSize(64);
        // The size is left empty on purpose: the note gets its view's best size when the page is
        // shown.
        note->setFrame(QRectF(at, QSizeF(0, 0)));
        return note;
    }
    QString file(const QString &name, const QByteArray &bytes = "some text\n")
    {
        const QString path = folder.filePath(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used
        // in a function that returns one.
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    NBFileNoteView *viewOf(const std::shared_ptr<NBFileNote> &note) const
    {
        return qobject_cast<NBFileNoteView *>(pageView->noteView(note.get()));
    }
    // The view's pixel of a point of the view in page points.
    QPoint local(NBFileNoteView *view, QPointF viewPoint) const
    {
        // At zoom 2 the point (50, 5) becomes the pixel (100, 10).
        return (viewPoint * view->zoom()).toPoint();
    }
    uint32_t steps() const { return notebook->undoManager()->inUseCount(); }

    QTemporaryDir folder;
    FileRefTestHost host;
};

TEST_F(FileOnPageTest, ANewNoteTakesTheSizeOfItsIconAndTitle)
{
    const auto note = addFile(file(QStringLiteral("report.txt")));
    showFocused(page);
    NBFileNoteView *view = viewOf(note);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(note->displayText(), QStringLiteral("report.txt"));
    EXPECT_EQ(note->frame().topLeft(), QPointF(100, 100));
    EXPECT_EQ(note->frame().size(), view->bestSize());
    EXPECT_GE(note->frame().width(), 64);
    // The icon on top, centred; the title below it.
    const QRectF icon = view->iconRect();
    EXPECT_EQ(icon.size(), QSizeF(64, 64));
    EXPECT_EQ(icon.top(), view->subviewFrame().top());
    EXPECT_DOUBLE_EQ(icon.center().x(), view->subviewFrame().center().x());
    // QRectF's bottom is its top plus its height, so the title starts 64 + 4 = 68 below the icon's
    // top.
    EXPECT_EQ(view->titleRect().top(), icon.bottom() + 4);
    ASSERT_NE(view->titleField(), nullptr);
    EXPECT_EQ(view->titleField()->text(), QStringLiteral("report.txt"));
}

TEST_F(FileOnPageTest, PastedLinesKeepTheFirstAndAnEditingIsOneStep)
{
    const auto note = addFile(file(QStringLiteral("report.txt")));
    showFocused(page);
    QLineEdit *field = viewOf(note)->titleField();
    const uint32_t before = steps();
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("First line\nSecond line"));
    // The paste replaces the selected name but keeps only "First line", dropping the text from the
    // line break on. The "!" typed next joins the same undo step.
    field->paste();
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_EQ(field->text(), QStringLiteral("First line!"));
    EXPECT_EQ(note->displayText(), QStringLiteral("First line!"));
    EXPECT_TRUE(storage.saved.contains(note->guid()));
    EXPECT_EQ(steps(), before + 1);
    int32_t action = 0;
    int32_t descriptor = 0;
    notebook->undoManager()->dataForCurrentUndoAction(&action, &descriptor);
    EXPECT_EQ(UndoName(descriptor), QStringLiteral("Display Text"));

    // Longer than the note is wide: cut off with an ellipsis once the
    // editing ends, whole again when it starts.
    QTest::keyClicks(field, QStringLiteral(" and much more text than fits"));
    // Moving the focus away ends the editing. The field then shows a shortened copy while the note
    // keeps the full text, so the field's text can't be taken for the note's until the focus
    // returns.
    pageView->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(note->displayText(), QStringLiteral("First line! and much more text than fits"));
    EXPECT_TRUE(field->text().endsWith(QChar(0x2026))) << field->text().toStdString();
    EXPECT_LT(field->text().size(), note->displayText().size());
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(field->text(), note->displayText());
    pageView->setFocus(Qt::OtherFocusReason);
    // The paste, the "!" and the later typing belong to one editing, and the second visit to the
    // field typed nothing, so a single undo brings back the file's name.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->displayText(), QStringLiteral("report.txt"));
}

TEST_F(FileOnPageTest, ClicksOnTheIconSelectOrOpen)
{
    const QString path = file(QStringLiteral("report.txt"));
    const auto note = addFile(path);
    const auto other = addNote(page, QRectF(300, 300, 100, 40));
    showFocused(page);
    NBFileNoteView *view = viewOf(note);
    const QPoint icon = local(view, view->iconRect().center());

    // The other note starts out selected each time. With the preference off the click leaves the
    // selection there; with it on the selection moves to the file note. Neither click opens the
    // file.
    for (const bool clickToSelect : {false, true}) {
        SCOPED_TRACE(clickToSelect);
        TestPreferences().setClickToSelect(clickToSelect);
        pageView->unselectAll();
        other->setSelected(true);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, icon);
        EXPECT_EQ(note->isSelected(), clickToSelect);
        EXPECT_NE(other->isSelected(), clickToSelect);
    }
    EXPECT_TRUE(host.opened.isEmpty());

    // A double click opens the file, whatever the preference.
    TestPreferences().setClickToSelect(false);
    // The window delivers a double click as a click, then the second press
    // as a double click and its release.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, icon);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, icon);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, icon);
    // There is one entry although a plain click came before the double click, so the file isn't
    // opened twice.
    EXPECT_EQ(host.opened, QStringList{path});

    // The move strip is the page's: a click there selects the note.
    TestPreferences().setClickToSelect(true);
    pageView->unselectAll();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, local(view, QPointF(view->iconRect().center().x(), 5)));
    EXPECT_TRUE(note->isSelected());
    EXPECT_EQ(host.opened.size(), 1);

    // While the page inserts space, a click on the icon is the page's: it
    // ends the insertion.
    pageView->insertSpace();
    ASSERT_TRUE(pageView->insertingSpace());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, icon);
    EXPECT_FALSE(pageView->insertingSpace());
    EXPECT_EQ(host.opened.size(), 1);
}

TEST_F(FileOnPageTest, TheIconSizeItemResizesTheNoteAndSetsTheDefault)
{
    const auto note = addFile(file(QStringLiteral("report.txt")));
    showFocused(page);
    NBFileNoteView *view = viewOf(note);
    QAction large;
    NBMenuBar::setTag(large, 128);
    // Validating does two things: it returns whether the item is enabled and it sets the check
    // mark. The mark is therefore out of date after performAction until the item, whose tag holds
    // the icon size, is validated again.
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("setSize"), &large));
    EXPECT_FALSE(large.isChecked());
    view->performAction(QStringLiteral("setSize"), &large);
    EXPECT_EQ(note->fileIconSize(), 128u);
    EXPECT_EQ(TestPreferences().fileIconSize(), 128u);
    // The note keeps its origin and takes the best size for the larger icon, though the test set
    // no frame.
    EXPECT_EQ(note->frame(), QRectF(QPointF(100, 100), view->bestSize()));
    EXPECT_EQ(view->iconRect().size(), QSizeF(128, 128));
    view->validateMenuItem(QStringLiteral("setSize"), &large);
    EXPECT_TRUE(large.isChecked());
    page->setLocked(true);
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("setSize"), &large));
}

TEST_F(FileOnPageTest, RemovingThePreviewShowsTheIconAtOnce)
{
    const auto note = addFile(file(QStringLiteral("report.txt")));
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    const std::shared_ptr<BWImage> preview(BWImage::initWithCGImage(green, QSizeF(40, 30)));
    note->setPreviewFileRef(NBFileRef::fileRefWithImage(preview, *notebook, QString()));
    TestPreferences().setUseFilePreview(true);
    showFocused(page);
    NBFileNoteView *view = viewOf(note);
    // Painting chooses the picture, so the grab must come before the check. The comparison is by
    // pointer: the view holds the very image given to the preview, not a copy.
    view->grab();
    EXPECT_EQ(view->iconImage(), preview);
    QAction item;
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("useFilePreview"), &item));
    EXPECT_TRUE(item.isChecked());

    // With a preview in use the item takes it away: the note loses its reference and the
    // preference goes off.
    view->useFilePreview();
    EXPECT_EQ(note->previewFileRef(), nullptr);
    EXPECT_FALSE(TestPreferences().useFilePreview());
    view->grab();
    ASSERT_NE(view->iconImage(), nullptr);
    EXPECT_NE(view->iconImage(), preview);

    // A new preview from the model replaces the picture shown.
    note->setPreviewFileRef(NBFileRef::fileRefWithImage(preview, *notebook, QString()));
    // The call drops the picture held, leaving null until the next paint. The preview then appears
    // although the preference has been off since the removal above, so the note's own reference is
    // enough.
    pageView->previewWasUpdated(*note);
    EXPECT_EQ(view->iconImage(), nullptr);
    view->grab();
    EXPECT_EQ(view->iconImage(), preview);
}

TEST_F(FileOnPageTest, TooltipsTellWhereTheFileIsAndWhenItChanged)
{
    const QString path = file(QStringLiteral("report.txt"));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));
    {
        // The time can be set only while the file is open, and the block closes it before a view
        // asks for it.
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // A file that exists, a path where nothing was written, and data without a path. The last two
    // have no date to show.
    const auto outside = addFile(path);
    const auto gone = addFile(folder.filePath(QStringLiteral("gone.txt")), QPointF(300, 100));
    const auto stored = addFile(QString(), QPointF(100, 300));
    showFocused(page);
    // The expected text is formatted with the default locale, so the test isn't tied to one
    // language's date format.
    const QLocale locale;
    EXPECT_EQ(viewOf(outside)->toolTipText(QPointF()),
              path + QStringLiteral("\nModified: ") + locale.toString(when.date(), QLocale::LongFormat) + u' ' +
                  locale.toString(when.time(), QLocale::ShortFormat));
    EXPECT_EQ(viewOf(gone)->toolTipText(QPointF()),
              folder.filePath(QStringLiteral("gone.txt")) + QStringLiteral("\nModified: <Unknown>"));
    EXPECT_EQ(viewOf(stored)->toolTipText(QPointF()), QStringLiteral("<In notebook>\nModified: <Unknown>"));
}

// Each kind of file shows the desktop theme's icon of its type.
TEST_F(FileOnPageTest, FilesShowTheirTypesIcons)
{
    UseSystemIconTheme();
    // Without theme icons the files might share one picture, and the comparison below would say
    // nothing about their types.
    if (QIcon::fromTheme(QStringLiteral("text-x-generic")).isNull())
        GTEST_SKIP() << "no icon theme with file type icons";
    QDir(folder.path()).mkdir(QStringLiteral("Folder"));
    QImage pixels(32, 32, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(pixels.save(png));
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    {
        // The painter and then the writer are destroyed at the end of the block, which completes
        // the PDF before a note refers to it.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("sheet"));
    }
    const QStringList paths = {png, pdf, folder.filePath(QStringLiteral("Folder")),
                               file(QStringLiteral("notes.txt"))};
    std::vector<std::shared_ptr<NBFileNote>> notes;
    for (const QString &path : paths)
        notes.push_back(addFile(path, QPointF(40 + 120 * double(notes.size()), 60)));
    showFocused(page);
    QList<QImage> icons;
    for (const auto &note : notes) {
        NBFileNoteView *view = viewOf(note);
        ASSERT_NE(view, nullptr);
        view->grab();
        ASSERT_NE(view->iconImage(), nullptr);
        icons.append(view->iconImage()->bitmap());
    }
    // Compares each pair once, 4 × 3 / 2 = 6 in all. QImage compares contents, so two separate
    // images with the same pixels would count as equal and fail.
    for (int first = 0; first < icons.size(); ++first)
        for (int second = first + 1; second < icons.size(); ++second)
            EXPECT_NE(icons[first], icons[second]) << paths[first].toStdString() << " " << paths[second].toStdString();
}

} // namespace test_NBFileNoteViewTests
