/*
 * Checks the format panels for pictures, files, links and file icons by working their controls and
 * reading back the notes, the undo steps and what was saved. The panel tests put notes on a page,
 * show it so that views exist, then make a panel and select notes, whose values the panel shows
 * and changes. Files are made in a temporary folder, so moved and missing ones can be set up with
 * real paths. Questions to the user go to a scripted service put in place of the shared one. The
 * file filter is tested alone, without page or panel.
 */
#include "NotePanelFixture.h"

#include "Core/internalLink.h"
#include "FormatPanelControllers/NBFormatNoteFileVC.h"
#include "FormatPanelControllers/NBFormatNoteIconVC.h"
#include "FormatPanelControllers/NBFormatNoteLinkVC.h"
#include "FormatPanelControllers/NBFormatNotePictureVC.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBUndo.h"
#include "Views/NBImageNoteView.h"

#include "BWAlertService.h"
#include "BWImage.h"
#include "NoticeRecorder.h"
#include "bwMeasureControl.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace test_NBFormatNoteContentVCsTests {

// A percentage is held in the same fixed-point unit as a point, so 100 percent reads as 100 *
// kEmuPerPoint. Degrees use that unit too.
constexpr measure kPercent = kEmuPerPoint;

// Answers every question with the scripted button and keeps what it was asked.
class ScriptedAlerts : public BWAlertService
{
public:
    // Stands in as the shared service for as long as it lives. The destructor sets none rather
    // than an earlier one, so it has to outlive the call that asks, and two must not overlap.
    ScriptedAlerts() { BWAlertService::setSharedService(this); }
    ~ScriptedAlerts() override { BWAlertService::setSharedService(nullptr); }
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &, bool *) override
    {
        // Title and detail are joined with a bar, so one comparison can cover both. In the tests
        // below the default answer of 0 accepts the offer and 1 declines it.
        asked.append(message + u'|' + moreInfo);
        return answer;
    }
    QStringList asked;
    int32_t answer = 0;
};

// The notes on the page in the views the application makes.
class ContentPanelTest : public NotePanelTest
{
protected:
    void SetUp() override
    {
        NotePanelTest::SetUp();
        SetNoteViewMaker(nullptr);
        ASSERT_TRUE(folder.isValid());
    }
    std::shared_ptr<NBImageNote> addPicture(QSize natural, const QRectF &frame)
    {
        QImage pixels(natural, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(QColor(40, 90, 200));
        auto note = std::dynamic_pointer_cast<NBImageNote>(page->createNote(QString(), kNoteTypeImage));
        note->setFileRef(NBFileRef::fileRefWithImage(
            std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(natural))), *notebook, QString()));
        note->setFrame(frame);
        return note;
    }
    // A note of the kind on the outside file at the path (which need not
    // exist). Recordings are shown without their files; file notes are
    // shown only with theirs.
    std::shared_ptr<NBNote> addFileNote(const QString &path, QPointF at, int32_t type = kNoteTypeFile)
    {
        auto note = page->createNote(QString(), type);
        note->setFileRef(NBFileRef::fileRefWithPath(path, *notebook, QString(), QString()));
        note->setFrame(QRectF(at, QSizeF(80, 80)));
        return note;
    }
    QString makeFile(const QString &relative)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // ASSERT needs a function that returns nothing, so a file that fails to open is reported
        // here but the path is still returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(ContentPanelTest, PictureScaleShowsOnlyForAnUnturnedEvenScale)
{
    // The turned picture has an even scale of 100 percent, so the turn alone blanks and disables
    // the scale field. The stretched one is 200 / 100 = 200 percent wide but 100 / 100 = 100
    // percent high: there is no single value to show, yet the field stays open for a new one.
    auto turned = addPicture(QSize(100, 50), QRectF(20, 40, 100, 50));
    auto stretched = addPicture(QSize(100, 100), QRectF(200, 40, 200, 100));
    showFocused(page);
    auto panel = makePanel<NBFormatNotePictureVC>();
    auto *view = qobject_cast<NBImageNoteView *>(pageView->noteView(turned.get()));
    ASSERT_TRUE(view);
    view->setRotation(30 * kEmuPerPoint);
    select({turned});
    EXPECT_EQ(measureValue(panel->scalingField()), kNoMeasure);
    EXPECT_FALSE(panel->scalingField()->isEnabled());
    EXPECT_EQ(measureValue(panel->rotationField()), 30 * kEmuPerPoint);

    panel->resetButton()->click();
    EXPECT_EQ(measureValue(panel->scalingField()), 100 * kPercent);
    EXPECT_TRUE(panel->scalingField()->isEnabled());

    select({stretched});
    EXPECT_EQ(measureValue(panel->scalingField()), kNoMeasure);
    EXPECT_TRUE(panel->scalingField()->isEnabled());
}

TEST_F(ContentPanelTest, PictureValuesAreStoredInTheNotesScale)
{
    auto note = addPicture(QSize(200, 100), QRectF(20, 40, 200, 100));
    showFocused(page);
    auto panel = makePanel<NBFormatNotePictureVC>();
    select({note});
    // Stored 0 means fully opaque; the other opacities are stored one higher than their value, so
    // that a typed 0 becomes 1 and is not taken for opaque. 50 becomes 50 * kPercent + 1.
    struct Case {
        const char *typed;
        int32_t stored;
    } opacities[] = {{"100", 0}, {"0", 1}, {"50", 50 * kPercent + 1}};
    for (const Case &c : opacities) {
        SCOPED_TRACE(c.typed);
        typeInto(panel->opacityField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(note->opacity(), c.stored);
    }
    EXPECT_EQ(currentUndoName(), QStringLiteral("Opacity"));
    // A negative angle is stored as the matching positive one: -90 + 360 = 270.
    typeInto(panel->rotationField(), QStringLiteral("-90"));
    EXPECT_EQ(note->rotation(), 270 * kEmuPerPoint);
}

// Two scalings in a row are one step; each counts from the picture's own size.
TEST_F(ContentPanelTest, PictureScalingRunsAsOneStep)
{
    auto note = addPicture(QSize(200, 100), QRectF(20, 40, 200, 100));
    showFocused(page);
    auto panel = makePanel<NBFormatNotePictureVC>();
    select({note});
    const uint32_t before = steps();
    typeInto(panel->scalingField(), QStringLiteral("50"));
    EXPECT_EQ(note->frame(), QRectF(20, 40, 100, 50));
    // 1000 on the slider is 100 percent of the natural 200 by 100. Were it taken of the current
    // frame, the picture would stay at 100 by 50. The count rises by one in all, so a single undo
    // covers both scalings.
    panel->scalingSlider()->setValue(1000);
    EXPECT_EQ(note->frame(), QRectF(20, 40, 200, 100));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Resize Note"));
}

// A picture whose file is missing has no size to scale from: its frame stays.
TEST_F(ContentPanelTest, APictureWithoutSizeIsNotScaled)
{
    auto note = std::dynamic_pointer_cast<NBImageNote>(page->createNote(QString(), kNoteTypeImage));
    auto ref = NBFileRef::fileRefWithImage(std::make_shared<BWImage>(), *notebook, QString());
    note->setFileRef(ref);
    note->setFrame(QRectF(20, 40, 120, 80));
    showFocused(page);
    auto *view = qobject_cast<NBImageNoteView *>(pageView->noteView(note.get()));
    if (!view)
        GTEST_SKIP() << "an image note without a picture gets no view here";
    ASSERT_TRUE(view->bestSize().isEmpty());
    auto panel = makePanel<NBFormatNotePictureVC>();
    select({note});
    EXPECT_FALSE(panel->scalingField()->isEnabled());
    // Called directly because the scale field is disabled: the method itself has to leave the
    // frame alone when there is no natural size, whatever the controls allow.
    panel->setScaling(panel->scalingSlider());
    EXPECT_EQ(note->frame(), QRectF(20, 40, 120, 80));
}

TEST_F(ContentPanelTest, TheFilePanelTellsWhereTheFileIs)
{
    const QString present = makeFile(QStringLiteral("X/here.txt"));
    auto missing = addFileNote(folder.filePath(QStringLiteral("X/gone.txt")), QPointF(20, 40), kNoteTypeAudio);
    auto found = addFileNote(present, QPointF(200, 40));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteFileVC>();

    select({missing});
    // isVisibleTo tells whether a control would show if the panel's view did, so these checks do
    // not depend on the panel being on the screen.
    EXPECT_TRUE(panel->findFileButton()->isVisibleTo(panel->view()));
    EXPECT_FALSE(panel->pathControl()->isVisibleTo(panel->view()));
    EXPECT_FALSE(panel->openFileButton()->isVisibleTo(panel->view()));
    EXPECT_EQ(panel->inNotebookMessage()->text(), QStringLiteral("\"gone.txt\" not found"));
    EXPECT_EQ(panel->inNotebookMessage()->toolTip(), QStringLiteral("\"gone.txt\" not found"));
    EXPECT_EQ(panel->dateField()->text(), QStringLiteral("<No file>"));

    select({found});
    EXPECT_FALSE(panel->findFileButton()->isVisibleTo(panel->view()));
    EXPECT_TRUE(panel->pathControl()->isVisibleTo(panel->view()));
    // The path is shown as marked-up text; the angle brackets make the match cover a whole piece
    // of it, not the end of a longer name.
    EXPECT_TRUE(panel->pathControl()->text().contains(QStringLiteral(">here.txt<")));
    EXPECT_TRUE(panel->openFileButton()->isVisibleTo(panel->view()));
    EXPECT_NE(panel->dateField()->text(), QStringLiteral("<No file>"));
}

TEST(FindFileFilter, EnablesFoldersAndFilesOfTheRequiredName)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    for (const char *name : {"Report.TXT", "other.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder is enabled whatever its name, so that the user can walk into it. File names match
    // without regard to case: Report.TXT fits report.txt. An empty required name does not let the
    // file through.
    struct Case {
        const char *item;
        const char *required;
        bool enabled;
    } cases[] = {
        {"sub", "report.txt", true},        {"Report.TXT", "report.txt", true},
        {"other.txt", "report.txt", false}, {"Report.TXT", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(FindFileEnables(QFileInfo(folder.filePath(QString::fromLatin1(c.item))),
                                  QString::fromLatin1(c.required)),
                  c.enabled);
    }
}

// A moved from X to Y, where Y also holds B that another note misses in X:
// the panel asks once and relinks B. C, still found in X, is not offered.
TEST_F(ContentPanelTest, FindingAMovedFileOffersTheOthersOfItsFolder)
{
    makeFile(QStringLiteral("Y/a.txt"));
    makeFile(QStringLiteral("Y/b.txt"));
    makeFile(QStringLiteral("X/c.txt"));
    makeFile(QStringLiteral("Y/c.txt"));
    makeFile(QStringLiteral("X2/d.txt"));
    makeFile(QStringLiteral("Y/d.txt"));
    auto a = addFileNote(folder.filePath(QStringLiteral("X/a.txt")), QPointF(20, 40), kNoteTypeAudio);
    auto b = addFileNote(folder.filePath(QStringLiteral("X/b.txt")), QPointF(120, 40), kNoteTypeAudio);
    auto c = addFileNote(folder.filePath(QStringLiteral("X/c.txt")), QPointF(220, 40), kNoteTypeAudio);
    // D is missing too and Y holds a d.txt, but its lost path lies in X2/gone, not in X, so it
    // must be left out although the name fits. That keeps the question to one other missing file.
    auto d = addFileNote(folder.filePath(QStringLiteral("X2/gone/d.txt")), QPointF(320, 40), kNoteTypeAudio);
    showFocused(page);
    auto panel = makePanel<NBFormatNoteFileVC>();
    select({a});
    ScriptedAlerts alerts;

    // The call takes the note, its old path and its new one: the old folder tells which files may
    // have moved along, the new one where to look for them.
    panel->fileWasFound(a, folder.filePath(QStringLiteral("X/a.txt")), folder.filePath(QStringLiteral("Y/a.txt")));

    const auto pathOf = [](const std::shared_ptr<NBNote> &note) {
        return std::dynamic_pointer_cast<NBFileRef>(note->fileRef())->path();
    };
    EXPECT_EQ(pathOf(a), folder.filePath(QStringLiteral("Y/a.txt")));
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_TRUE(alerts.asked.first().startsWith(QStringLiteral("Fix other files from the same folder?|There is "
                                                               "another missing file used by this notebook")));
    EXPECT_TRUE(alerts.asked.first().contains(QStringLiteral("I can fix it if")));
    EXPECT_EQ(pathOf(b), folder.filePath(QStringLiteral("Y/b.txt")));
    EXPECT_EQ(pathOf(c), folder.filePath(QStringLiteral("X/c.txt")));
    EXPECT_EQ(pathOf(d), folder.filePath(QStringLiteral("X2/gone/d.txt")));
    // B is not selected, yet its new path has to reach storage as well.
    EXPECT_TRUE(storage.saved.contains(b->guid()));
}

TEST_F(ContentPanelTest, DecliningLeavesTheOtherFilesAlone)
{
    makeFile(QStringLiteral("Y/a.txt"));
    makeFile(QStringLiteral("Y/b.txt"));
    auto a = addFileNote(folder.filePath(QStringLiteral("X/a.txt")), QPointF(20, 40), kNoteTypeAudio);
    auto b = addFileNote(folder.filePath(QStringLiteral("X/b.txt")), QPointF(120, 40), kNoteTypeAudio);
    showFocused(page);
    auto panel = makePanel<NBFormatNoteFileVC>();
    ScriptedAlerts alerts;
    // B could be relinked, as Y/b.txt is there, so the question still comes up; after the refusal
    // its path must stay in X.
    alerts.answer = 1;
    panel->fileWasFound(a, folder.filePath(QStringLiteral("X/a.txt")), folder.filePath(QStringLiteral("Y/a.txt")));
    EXPECT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<NBFileRef>(b->fileRef())->path(), folder.filePath(QStringLiteral("X/b.txt")));
}

TEST_F(ContentPanelTest, LinkAddressesAndTexts)
{
    auto internal = page->createNote(QString(), kNoteTypeLink);
    // Built from this notebook's and this page's own guids, so the link points inside. For such an
    // address the panel shows a display text and locks the field against typing.
    const QString internalUrl = QStringLiteral("hfquilo://") + notebook->guid() + u'/' + page->guid();
    static_cast<NBLinkNote &>(*internal).setUrl(internalUrl);
    internal->setFrame(QRectF(20, 40, 100, 20));
    auto web = page->createNote(QString(), kNoteTypeLink);
    static_cast<NBLinkNote &>(*web).setUrl(QStringLiteral("https://example.org/"));
    web->setFrame(QRectF(20, 100, 100, 20));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteLinkVC>();

    select({internal});
    EXPECT_FALSE(panel->addressField()->isEnabled());
    EXPECT_EQ(panel->addressField()->text(), DisplayTextForInternalLink(internalUrl));

    select({web});
    ASSERT_TRUE(panel->addressField()->isEnabled());
    const uint32_t before = steps();
    typeInto(panel->addressField(), QStringLiteral("www.example.com"));
    EXPECT_EQ(static_cast<NBLinkNote &>(*web).url(), QStringLiteral("http://www.example.com"));
    typeInto(panel->displayTextField(), QStringLiteral("Example"));
    EXPECT_EQ(static_cast<NBLinkNote &>(*web).displayText(), QStringLiteral("Example"));
    // Address and text were edited one after the other on the same note, so they join into one
    // undo step.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Edit Link"));
    typeInto(panel->addressField(), QStringLiteral("mailto:someone@example.org"));
    EXPECT_EQ(static_cast<NBLinkNote &>(*web).url(), QStringLiteral("mailto:someone@example.org"));
}

TEST_F(ContentPanelTest, FileIconLabelAndImport)
{
    const QString outside = makeFile(QStringLiteral("doc.txt"));
    auto note = addFileNote(outside, QPointF(20, 40));
    showFocused(page);
    auto panel = makePanel<NBFormatNoteIconVC>();
    select({note});
    EXPECT_TRUE(panel->importButton()->isVisibleTo(panel->view()));
    // Starts after the selection, so notices from building the page and the panel are not counted.
    // One edit must give one notice, one undo step and a saved note.
    NoticeRecorder labels(QStringLiteral("hfquilo.displayText"));
    const uint32_t before = steps();

    typeInto(panel->displayTextField(), QStringLiteral("Minutes"));

    EXPECT_EQ(static_cast<NBFileNote &>(*note).displayText(), QStringLiteral("Minutes"));
    EXPECT_EQ(labels.posted(), QStringList{QStringLiteral("hfquilo.displayText")});
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(currentUndoName(), QStringLiteral("Display Text"));
    EXPECT_TRUE(storage.saved.contains(note->guid()));
}

} // namespace test_NBFormatNoteContentVCsTests
