#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "ProgramUnderXFixture.h"

#include "document/LumaretDoc.h"
#include "document/document.h"
#include "rtf/rtfReader.h"
#include "text/visibleText.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <memory>
#include <string>

// A text note typed into in the program and saved with its menu's "Save as
// File…" as Rich Text Format under a name typed without an extension, as a
// person does it: the file on disk has the format's extension and is RTF
// that reads back as the note's text.

namespace NBAppControllerSaveAsRtfUnderXTests {

// The note's frame on its page, and its text before and after the typing.
const QRectF kNoteFrame(60, 140, 360, 80);
const QString kStored = QStringLiteral("Shopping:");
const QString kTyped = QStringLiteral(" apples and pears");
const QString kPanelTitle = QStringLiteral("^Select a location, a name, and a format for the file$");

// Keeps the picture in the build's test output, to be looked at; its path.
std::string Kept(const QImage &shot, const char *name)
{
    const QString path = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/save_as_rtf_%1.png").arg(QLatin1String(name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    shot.save(path);
    return path.toStdString();
}

// The pixels of the note's area in a picture of the window dark enough to be text.
int NoteTextPixels(const QImage &window)
{
    const QRect area = QRectF(QPointF(kPageOrigin) + kNoteFrame.topLeft(), kNoteFrame.size()).toRect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < window.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < window.width(); ++x)
            count += QColor(window.pixel(x, y)).lightness() < 100 ? 1 : 0;
    return count;
}

TEST_F(WholeRoadUnderXTest, ATextNoteSavedAsRichTextUnderABareNameIsAnRtfFile)
{
    // The notebook: one text note on its first page.
    const QString path = notebookPath(QStringLiteral("Lists"));
    ASSERT_NO_FATAL_FAILURE(makeNotebookWithTextNote(path, kNoteFrame, kStored));
    const QString saved = folders.home.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(saved));

    ASSERT_NO_FATAL_FAILURE(start({path}));
    const QString lists = waitForWindow(QStringLiteral("^Lists"));
    ASSERT_FALSE(lists.isEmpty()) << "the notebook did not open";
    focus(lists);
    // A settled picture may come while the program is still busy opening.
    const QImage opened = screenshotOnceShowing(lists, [](const QImage &shot) { return NoteTextPixels(shot) > 20; });
    ASSERT_GT(NoteTextPixels(opened), 20) << "the note's text does not show; see " << Kept(opened, "opened");
    // The typing goes after the note's text.
    click(lists, kPageOrigin + (kNoteFrame.topLeft() + QPointF(kNoteFrame.width() - 20, 12)).toPoint());
    key(QStringLiteral("ctrl+End"));
    type(kTyped);
    const std::string typedPath = Kept(screenshot(lists), "typed");

    // The note's context menu, opened with the right button on its text;
    // "Save as File…" is its fourth row from the end.
    const QPoint menuAt = windowGeometry(lists).topLeft() + kPageOrigin + (kNoteFrame.topLeft() + QPointF(20, 12)).toPoint();
    xdo({QStringLiteral("mousemove"), QString::number(menuAt.x()), QString::number(menuAt.y()), QStringLiteral("click"),
         QStringLiteral("3")});
    QTest::qWait(500);
    for (int row = 0; row < 4; ++row)
        key(QStringLiteral("Up"));
    key(QStringLiteral("Return"));
    const QString panel = waitForWindow(kPanelTitle);
    ASSERT_FALSE(panel.isEmpty()) << "no save panel; see " << typedPath;
    focus(panel);
    // The format pop-up spans the panel's foot: "R" picks Rich Text Format.
    const QRect frame = windowGeometry(panel);
    click(panel, QPoint(frame.width() / 2, frame.height() - 23));
    key(QStringLiteral("R"));
    key(QStringLiteral("Return"));
    // Into the test's folder: its path typed in the name field and Return.
    key(QStringLiteral("alt+n"));
    key(QStringLiteral("ctrl+a"));
    type(saved);
    const std::string folderPath = Kept(screenshot(panel), "folder");
    key(QStringLiteral("Return"));
    // The panel stays, showing the folder.
    ASSERT_TRUE(waitForWindows(kPanelTitle, 1)) << "the panel did not stay to enter the folder; see " << folderPath;
    // The bare name, typed into the field that has the focus, and Return.
    key(QStringLiteral("alt+n"));
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("x"));
    const std::string panelPath = Kept(screenshot(panel), "panel");
    key(QStringLiteral("Return"));

    const QString file = QDir(saved).filePath(QStringLiteral("x.rtf"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, kWaitMilliseconds))
        << "no x.rtf; the folder holds " << QDir(saved).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u' ').toStdString()
        << "; see " << panelPath;
    EXPECT_FALSE(QFileInfo::exists(QDir(saved).filePath(QStringLiteral("x")))) << "the bare name was written";
    EXPECT_TRUE(waitForWindows(kPanelTitle, 0));
    EXPECT_TRUE(windows(kAlertTitle).isEmpty()) << "the save failed";
    ASSERT_TRUE(terminate());

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray rtf = written.readAll();
    ASSERT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(200).toStdString();
    TextEngine engine;
    ASSERT_TRUE(engine.started);
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    QString error;
    ASSERT_TRUE(ImportRtf(document.get(), QString::fromLatin1(rtf), 0, false, QString(), &error)) << error.toStdString();
    EXPECT_EQ(ExtractPlainText({document.get(), 0, document->userLength}, false).trimmed(), kStored + kTyped);
}

} // namespace NBAppControllerSaveAsRtfUnderXTests
