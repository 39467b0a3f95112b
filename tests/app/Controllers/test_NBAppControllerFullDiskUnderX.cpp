#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "ProgramUnderXFixture.h"
#include "Screenshots.h"
#include "SkipReport.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

// A notebook on a small disk that fills while a person types, beside a
// notebook on a roomy one, in the program under Xvfb: the failing saves are
// told once, in an alert on the notebook's own window that leaves the other
// window typing; once the disk has room again the next save writes, and
// nothing typed is lost.

namespace NBAppControllerFullDiskUnderXTests {

// Where notes go on a new notebook's page, and an empty place to click.
const QPoint kNoteAt(300, 250);
const QPoint kEmptyAt(300, 650);
// Where the note's first line shows.
const QRect kNoteLine(250, 225, 400, 50);

const QString kBeforeFull = QStringLiteral("Written while there was room");
const QString kWhileFull = QStringLiteral(" and more on a full disk");
const QString kElsewhere = QStringLiteral("Typed while the alert is up");

// The plain text of every text note of the notebook's pages, each trimmed.
QStringList TextsOf(const NBNotebook &notebook)
{
    QStringList texts;
    for (const std::shared_ptr<NBElement> &child : notebook.children()) {
        const auto section = std::dynamic_pointer_cast<NBSection>(child);
        if (!section)
            continue;
        for (const std::shared_ptr<NBPage> &page : section->pages())
            for (const std::shared_ptr<NBNote> &note : page->notes()) {
                auto *text = dynamic_cast<NBTextNote *>(note.get());
                if (text && note->noteType() == kNoteTypeText && text->instantiateDocument())
                    texts.append(text->plainTextString().trimmed());
            }
    }
    return texts;
}

TEST_F(WholeRoadUnderXTest, AFullDiskIsToldOnceOnItsWindowAndNothingTypedIsLost)
{
    if (geteuid() != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "mounting a small disk needs the superuser";
    QTemporaryDir small;
    ASSERT_TRUE(small.isValid());
    const QByteArray mountPoint = QFile::encodeName(small.path());
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=400k") != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
    struct Unmount {
        QByteArray point;
        ~Unmount() { umount2(point.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    const QString fullPath = small.filePath(QStringLiteral("Full.HFquilo3"));
    const QString roomyPath = notebookPath(QStringLiteral("Roomy"));

    ASSERT_NO_FATAL_FAILURE(start());
    QString full = makeNotebook(fullPath, QStringLiteral("Full"));
    ASSERT_FALSE(full.isEmpty()) << "no window of the notebook on the small disk";
    const QString roomy = makeNotebook(roomyPath, QStringLiteral("Roomy"));
    ASSERT_FALSE(roomy.isEmpty()) << "no window of the notebook on the roomy disk";

    // A note saved while the small disk has room.
    focus(full);
    click(full, kNoteAt);
    type(kBeforeFull);
    click(full, kEmptyAt);
    const QDateTime beforeSave = QFileInfo(fullPath).lastModified();
    QTest::qWait(1100);
    key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(waitForCommit(fullPath, beforeSave)) << "nothing was committed while there was room";

    // The disk fills; the words added to the note can't be saved.
    const QString filler = small.filePath(QStringLiteral("filler"));
    ASSERT_TRUE(FillDisk(filler));
    click(full, kNoteAt + QPoint(20, 0));
    key(QStringLiteral("End"));
    type(kWhileFull);
    click(full, kEmptyAt);
    ASSERT_TRUE(waitForAlerts(1)) << "no alert for the save that failed";

    // The alert holds its own window only: the other notebook takes keys.
    focus(roomy);
    const QImage untyped = screenshot(roomy).copy(kNoteLine);
    click(roomy, kNoteAt);
    type(kElsewhere);
    click(roomy, kEmptyAt);
    const double typed = DifferingShare(screenshot(roomy).copy(kNoteLine), untyped) * kNoteLine.width() * kNoteLine.height();
    EXPECT_GT(typed, 100.0) << "the keys typed did not reach the other window";
    EXPECT_EQ(windows(kAlertTitle).size(), 1) << "the alert went while typing elsewhere";

    // Answered, it does not come back while the saves go on failing.
    answerAlert();
    EXPECT_TRUE(waitForAlerts(0));
    QTest::qWait(5000);
    EXPECT_TRUE(windows(kAlertTitle).isEmpty()) << "a second alert for the same failures";

    // With room again, the next save writes the notebook.
    const QDateTime roomAgain = QDateTime::currentDateTime();
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(waitForCommit(fullPath, roomAgain)) << "no save once the disk had room";
    full = waitForWindow(QStringLiteral("^Full"));
    ASSERT_FALSE(full.isEmpty());
    focus(full);
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(ended()) << "quitting";

    // The model reads everything typed, on both disks.
    TextEngine engine;
    ASSERT_TRUE(engine.started);
    for (const auto &[path, expected] : {std::pair{fullPath, kBeforeFull + kWhileFull}, std::pair{roomyPath, kElsewhere}}) {
        SCOPED_TRACE(path.toStdString());
        const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
        ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
        EXPECT_EQ(TextsOf(*notebook), QStringList{expected});
        manager.closeNotebook(notebook.get(), false);
    }
}

} // namespace NBAppControllerFullDiskUnderXTests
