#include "Core/internalLink.h"

#include "ManagerFixture.h"
#include "Model/NBEngineHost.h"
#include "ModelTestElements.h"
#include "Model/NBLinkNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "SystemBeep.h"
#include "Workspace.h"

namespace {

// What following links asked of the shell and of the desktop, and the beeps.
class RecordingLinkShell : public NBLinkShell
{
public:
    void bringToFront(NBNotebook &notebook) override { fronts.append(notebook.guid()); }
    void selectNotebook(NBNotebook &notebook) override { selected.append(notebook.guid()); }
    bool selectPage(NBNotebook &, const QString &pageGuid) override
    {
        selected.append(pageGuid);
        return !pageGuid.isEmpty();
    }
    void selectText(NBNotebook &, const QVariantMap &userInfo) override { texts.append(userInfo); }
    void contactMaker() override { ++contacts; }

    QStringList fronts;
    QStringList selected;
    QList<QVariantMap> texts;
    int contacts = 0;
};

class FollowLinkTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        SetLinkShell(&shell);
        platform::SetBeepHandler([this] { ++beeps; });
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
        notebook = makeNotebook(notebookPath(QStringLiteral("Links")));
        ASSERT_TRUE(notebook);
        first = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
        second = notebook->createSection(QString(), QStringLiteral("Second"));
        page = second->createPage(QString(), QStringLiteral("Monday"), true);
        text = page->createNote(QString(), kNoteTypeText);
        audio = page->createNote(QString(), kNoteTypeAudio);
    }
    void TearDown() override
    {
        platform::SetDesktopOpener({});
        platform::SetBeepHandler({});
        SetLinkShell(nullptr);
        ManagerTest::TearDown();
    }

    QString linkTo(const NBElement &element) { return NewLinkToElement(element).value_or(QString()); }

    RecordingLinkShell shell;
    int beeps = 0;
    QStringList opened;
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBSection> first, second;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBNote> text, audio;
};

} // namespace

// Each kind of link shows its element; a note link asks the window for the
// note, at its bookmark or, in seconds, its play position.
TEST_F(FollowLinkTest, LinksShowTheirElements)
{
    FollowLink(linkTo(*notebook), nullptr, false);
    FollowLink(linkTo(*second), nullptr, false);
    FollowLink(linkTo(*page), nullptr, false);
    EXPECT_EQ(shell.selected, (QStringList{notebook->guid(), page->guid(), page->guid()}));
    EXPECT_EQ(shell.fronts.size(), 3);

    // A link clicked in a note's text goes the same way.
    NBEngineHost host;
    host.FollowLink(linkTo(*page), false);
    EXPECT_EQ(shell.selected.size(), 4);
    EXPECT_EQ(shell.selected.last(), page->guid());

    FollowLink(linkTo(*text) + QStringLiteral("/Agenda=%2A"), nullptr, false);
    FollowLink(linkTo(*audio) + QStringLiteral("/1250=%2A"), nullptr, false);
    ASSERT_EQ(shell.texts.size(), 2);
    EXPECT_EQ(shell.texts[0].value(QStringLiteral("text_note")), text->guid());
    EXPECT_EQ(shell.texts[0].value(QStringLiteral("jump")), true);
    EXPECT_EQ(shell.texts[0].value(QStringLiteral("bookmark")), QStringLiteral("Agenda"));
    EXPECT_FALSE(shell.texts[0].contains(QStringLiteral("play_pos")));
    EXPECT_DOUBLE_EQ(shell.texts[1].value(QStringLiteral("play_pos")).toDouble(), 12.5);
    EXPECT_FALSE(shell.texts[1].contains(QStringLiteral("bookmark")));
    EXPECT_EQ(beeps, 0);
}

// A deleted page beeps; a deleted section beeps and shows the first
// section's first page; an unknown notebook or a text naming none beeps.
TEST_F(FollowLinkTest, LinksToWhatIsGoneBeep)
{
    const QString pageLink = linkTo(*page);
    const QString sectionLink = linkTo(*second);
    notebook->deleteSection(second);

    FollowLink(pageLink, nullptr, false);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(shell.selected.isEmpty());

    FollowLink(sectionLink, nullptr, false);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(shell.selected, QStringList{notebook->firstPageGuid()});

    FollowLink(QStringLiteral("hfquilo://0A1B2C3D-0000-4000-8000-0000000000FF=Elsewhere"), nullptr, false);
    FollowLink(QStringLiteral("hfquilo://nothing"), nullptr, false);
    EXPECT_EQ(beeps, 4);
}

// Outside links: the maker's address runs the contact action, a file
// address is shown in its folder (or opened), and a locator's file is found
// where it is, never by mounting a volume.
TEST_F(FollowLinkTest, OutsideLinksGoToTheDesktop)
{
    FollowLink(QStringLiteral("mailto:harrowfen"), nullptr, false);
    EXPECT_EQ(shell.contacts, 1);
    EXPECT_TRUE(opened.isEmpty());

    const QString file = folders.home.filePath(QStringLiteral("Docs/plan.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    FollowLink(QStringLiteral("file:~/Docs/plan.pdf"), nullptr, false);
    FollowLink(QStringLiteral("https://example.org/"), nullptr, false);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/Docs"))) << opened[0].toStdString();
    EXPECT_EQ(opened[1], QStringLiteral("https://example.org/"));

    const BWFileLocator away(QStringLiteral("/media/nobody/stick/plan.pdf"), kLocatorLocal);
    FollowLink(QStringLiteral("file:///ignored"), &away, true);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], QStringLiteral("file:///media/nobody/stick/plan.pdf"));
    EXPECT_EQ(beeps, 0);
}

// A notebook saved as another file names its elements by new GUIDs there: a
// link note's link into the notebook follows them, one into another
// notebook stays; saved in place, the links stay as they are.
TEST_F(FollowLinkTest, SaveAsPointsLinksIntoTheNewFile)
{
    const QString inside = linkTo(*text);
    const QString outside = QStringLiteral("hfquilo://0A1B2C3D-0000-4000-8000-0000000000AA=Other/"
                                           "0A1B2C3D-0000-4000-8000-0000000000BB=Plans");
    for (const QString &url : {inside, outside}) {
        auto note = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
        ASSERT_TRUE(note);
        note->setUrlOnly(url);
    }
    const QString target = notebookPath(QStringLiteral("Links copy"));
    ASSERT_TRUE(notebook->saveTo(target, false)) << log.records().join(u'\n').toStdString();
    const std::optional<QString> copyGuid = NotebookGuidFromPath(target);
    ASSERT_TRUE(copyGuid);
    ASSERT_NE(*copyGuid, notebook->guid());

    const QString copy = QString::fromUtf8(ReadWholeFile(target));
    const qsizetype start = copy.indexOf(QStringLiteral("hfquilo://") + *copyGuid + u'=');
    ASSERT_GE(start, 0);
    const QString rewritten = copy.mid(start, copy.indexOf(u'"', start) - start);
    InternalLinkInfo info;
    ASSERT_EQ(IdentifyInternalLink(rewritten, info, false), kElementNote) << rewritten.toStdString();
    for (const NBElement *original : {static_cast<const NBElement *>(notebook.get()),
                                      static_cast<const NBElement *>(second.get()),
                                      static_cast<const NBElement *>(page.get()), static_cast<const NBElement *>(text.get())})
        EXPECT_FALSE(rewritten.contains(original->guid())) << rewritten.toStdString();
    EXPECT_TRUE(rewritten.endsWith(QStringLiteral("=%5Btext%5D")));
    EXPECT_TRUE(copy.contains(outside));
    EXPECT_FALSE(copy.contains(inside));

    ASSERT_TRUE(notebook->saveTo(QString(), false));
    const QString again = QString::fromUtf8(ReadWholeFile(notebook->notebookPath()));
    EXPECT_TRUE(again.contains(inside));
    EXPECT_TRUE(again.contains(outside));
}
