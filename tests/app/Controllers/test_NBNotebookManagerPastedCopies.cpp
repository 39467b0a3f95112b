/*
 * Builds one source page whose notes refer to each other and to a picture, copies it through
 * archives, page duplication and the clipboard format, and compares what each copy refers to with
 * the notes and files beside it. PastedCopiesTest holds the shared steps: makeSourcePage sets up
 * the page, expectOwnReferences judges a page made from it, and reopen with pageOf let the same
 * judgement be repeated on what was stored. Pages are found again by GUID after a reopen, so their
 * GUIDs have to be taken while the first notebook object is still open.
 */
#include "ManagerFixture.h"
#include "TextLinks.h"
#include "TextTyping.h"

#include "BWArray.h"
#include "Core/internalLink.h"
#include "Model/NBFileRef.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"

#include <QMimeData>

// Copies of a page, a section or notes, pasted into another notebook or the same
// one, or a page duplicated, name their own pictures and linked notes, before
// and after the notebook is closed and opened again.

namespace NBNotebookManagerPastedCopiesTests {

namespace {

// What a text note's text refers to: its pictures' GUIDs and the targets of
// its internal links.
struct TextReferences {
    QStringList pictures;
    QStringList linkTargets;
};

// A link that isn't internal comes back as its whole address. That can't equal a note's GUID, so
// the comparison in expectOwnReferences fails and prints the address instead of an empty string.
QString LinkTarget(const QString &url)
{
    InternalLinkInfo info;
    return IdentifyInternalLink(url, info, false) != 0 ? info.targetGuid : url;
}

// A note whose document can't be instantiated gives two empty lists. The caller notices because it
// asserts that there is exactly one picture.
TextReferences ReferencesOf(NBTextNote &note)
{
    TextReferences found;
    NBLumaretDocument *document = note.instantiateDocument();
    if (!document)
        return found;
    LumaretDoc *doc = document->lumaretDoc();
    for (uint64_t i = 0; i < doc->pictureInfos->count(); ++i)
        found.pictures.append(ObjectText(static_cast<PictureEntry *>(doc->pictureInfos->entryAtIndex(i))->name));
    for (const TextLink &link : LinksIn(doc))
        found.linkTargets.append(LinkTarget(link.address));
    return found;
}

class PastedCopiesTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on text
        // without a started engine.
        ASSERT_TRUE(engine.started);
    }

    // Null when the first child isn't a section. The notebook must have a child, since front() on
    // an empty list is undefined.
    static std::shared_ptr<NBSection> firstSection(NBNotebook &notebook)
    {
        return std::dynamic_pointer_cast<NBSection>(notebook.children().front());
    }

    // On a new page of the notebook: a text note "Target", a text note
    // holding a link to it and a picture, and a link note to it. The target's
    // GUID sorts before the picture's, so that a paste meets the link before
    // the picture.
    std::shared_ptr<NBPage> makeSourcePage(NBNotebook &notebook)
    {
        std::shared_ptr<NBPage> page = firstSection(notebook)->createPage(QString(), QStringLiteral("Source"), true);
        page->setReady(true);
        auto target = std::dynamic_pointer_cast<NBTextNote>(
            page->createNote(QStringLiteral("00000000-0000-4000-8000-000000000001"), kNoteTypeText));
        // Typed, as a user's text is, so that it is stored.
        target->setLumx(NBTextNote::lumxFromString(QStringLiteral("Targe")).value());
        target->setReady(true);
        NBLumaretDocument *targetText = OpenForTyping(*target);
        // ASSERT_TRUE can't be used in a function that returns a value, so the failure is recorded
        // with EXPECT_TRUE and the half-made page is returned by hand.
        EXPECT_TRUE(targetText);
        if (!targetText)
            return page;
        // "Targe" and the typed "t" make "Target", the exact text by which expectOwnReferences
        // recognizes this note on every copy.
        TypeAtEnd(*targetText, QStringLiteral("t"));
        target->ensureChangesAreSaved();
        auto text = std::dynamic_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
        text->setLumx(NBTextNote::lumxFromString(QStringLiteral("See ")).value());
        text->setReady(true);
        NBLumaretDocument *document = OpenForTyping(*text);
        EXPECT_TRUE(document);
        if (!document)
            return page;
        const std::optional<QString> link = NewLinkToElement(*target);
        EXPECT_TRUE(link);
        // The link goes in at one position before the document's end, after the "See " set above.
        document->activeEditor().setSelection(document->userLength() - 1, 0);
        document->activeEditor().insertLink(link.value_or(QString()), QStringLiteral("target"));
        // The length is read again because the link has made the text longer; the earlier position
        // would put the picture before the link instead of after it.
        document->activeEditor().setSelection(document->userLength() - 1, 0);
        LumaretObject *picture = NewImageFromData(png, QStringLiteral("png"));
        document->activeEditor().addAndInsertPicture(picture);
        // Balances NewImageFromData, and comes only after the insertion, which still needs the
        // picture.
        ReleaseObject(picture);
        text->ensureChangesAreSaved();
        auto linkNote = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
        linkNote->setUrlOnly(link.value_or(QString()));
        // Every note is handed to the storage as well as the page, because reopen later relies on
        // the file alone.
        for (const std::shared_ptr<NBNote> &note : page->notes())
            notebook.storage()->saveElement(note);
        notebook.storage()->saveElement(page);
        return page;
    }

    // Every picture of the text notes is a file reference of the page's
    // notebook holding the picture, and every link, in a text or a link note,
    // leads to the page's own "Target" note.
    void expectOwnReferences(NBPage &page)
    {
        // Names the page in each failure message, which tells the copies apart once the test has
        // renamed them.
        SCOPED_TRACE(page.name().toStdString());
        auto *notebook = dynamic_cast<NBNotebook *>(page.notebook());
        ASSERT_TRUE(notebook);
        QString target;
        std::vector<NBTextNote *> texts;
        std::vector<NBLinkNote *> links;
        for (const std::shared_ptr<NBNote> &note : page.notes()) {
            // Titles are left out so that one that is also an NBTextNote doesn't count as a second
            // text and break the count of one below.
            if (note->noteType() == kNoteTypeTitle)
                continue;
            if (auto *text = dynamic_cast<NBTextNote *>(note.get())) {
                if (text->plainTextString() == QLatin1String("Target"))
                    target = text->guid();
                else
                    texts.push_back(text);
            } else if (auto *link = dynamic_cast<NBLinkNote *>(note.get())) {
                links.push_back(link);
            }
        }
        // These counts guard the front() calls below. A failed assertion leaves only this helper,
        // and the calling test goes on to its next page.
        ASSERT_FALSE(target.isEmpty());
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_EQ(links.size(), 1u);
        const TextReferences references = ReferencesOf(*texts.front());
        ASSERT_EQ(references.pictures.size(), 1);
        const auto file = std::dynamic_pointer_cast<NBFileRef>(
            notebook->elementForGuid(references.pictures.front(), kElementFileRef));
        ASSERT_TRUE(file) << references.pictures.front().toStdString();
        EXPECT_EQ(file->copyFileContents(nullptr).value_or(QByteArray()), png);
        // Comparing whole lists also checks the number of links: a text with two links to the
        // target would give two entries and fail against the one expected.
        EXPECT_EQ(references.linkTargets, QStringList{target});
        EXPECT_EQ(LinkTarget(links.front()->url()), target);
    }

    // The notebook closed and opened again from its file.
    std::shared_ptr<NBNotebook> reopen(std::shared_ptr<NBNotebook> &notebook)
    {
        // Pending idle work runs before the save, so that changes it makes reach the file.
        runIdle();
        manager.saveNotebook(notebook.get());
        // The path is read before the notebook is closed and the caller's own pointer is cleared,
        // which is why the parameter is a reference.
        const QString path = notebook->notebookPath();
        manager.closeNotebook(notebook.get(), true);
        notebook.reset();
        return manager.openNotebook(path, kNotebookTypeUser, true);
    }

    static std::shared_ptr<NBPage> pageOf(NBNotebook &notebook, const QString &guid)
    {
        auto page = std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(guid, kElementPage));
        if (page)
            page->setReady(true);
        return page;
    }

    TextEngine engine;
    // Serves both as the picture inserted and as the bytes expected back, so a copy must hold the
    // file unchanged.
    const QByteArray png = SmallPng(0xFF336699);
};

} // namespace

TEST_F(PastedCopiesTest, PastedAndDuplicatedPagesReferToTheirOwnNotesAndPictures)
{
    std::shared_ptr<NBNotebook> first = makeNotebook(notebookPath(QStringLiteral("First")));
    std::shared_ptr<NBNotebook> second = makeNotebook(notebookPath(QStringLiteral("Second")));
    ASSERT_TRUE(first && second);
    const std::shared_ptr<NBPage> source = makeSourcePage(*first);
    const std::optional<QString> archive = source->archive();
    ASSERT_TRUE(archive);

    // One archive is loaded twice: into a notebook that lacks the source's notes, and into the one
    // where they still exist under their own GUIDs.
    const std::shared_ptr<NBPage> intoSecond =
        firstSection(*second)->loadPageFromArchive(*archive, kArchiveSourceClipboard);
    const std::shared_ptr<NBPage> intoFirst =
        firstSection(*first)->loadPageFromArchive(*archive, kArchiveSourceClipboard);
    const std::shared_ptr<NBPage> duplicate = firstSection(*first)->copyPage(source, 0, true);
    // Taken after the paste and the duplication, so the section's archive holds those pages
    // besides the source.
    const std::optional<QString> sectionArchive = firstSection(*first)->archive();
    ASSERT_TRUE(sectionArchive);
    const std::shared_ptr<NBSection> pastedSection = second->loadSectionFromArchive(*sectionArchive);
    ASSERT_TRUE(intoSecond && intoFirst && duplicate && pastedSection);
    for (const std::shared_ptr<NBPage> &page : pastedSection->pages())
        if (page->name() == QLatin1String("Source")) {
            page->setReady(true);
            expectOwnReferences(*page);
        }
    // Renamed only after the section was archived, so the archive keeps the names the copies were
    // given when made.
    intoSecond->setName(QStringLiteral("Pasted elsewhere"));
    intoFirst->setName(QStringLiteral("Pasted here"));
    duplicate->setName(QStringLiteral("Duplicate"));
    for (const auto &page : {source, intoSecond, intoFirst, duplicate})
        expectOwnReferences(*page);

    const QStringList firstPages{source->guid(), intoFirst->guid(), duplicate->guid()};
    const QString secondPage = intoSecond->guid();
    std::shared_ptr<NBNotebook> firstAgain = reopen(first);
    std::shared_ptr<NBNotebook> secondAgain = reopen(second);
    ASSERT_TRUE(firstAgain && secondAgain);
    for (const QString &guid : firstPages) {
        const std::shared_ptr<NBPage> page = pageOf(*firstAgain, guid);
        ASSERT_TRUE(page);
        expectOwnReferences(*page);
    }
    const std::shared_ptr<NBPage> page = pageOf(*secondAgain, secondPage);
    ASSERT_TRUE(page);
    expectOwnReferences(*page);
}

TEST_F(PastedCopiesTest, PastedNotesReferToTheirOwnNotesAndPictures)
{
    std::shared_ptr<NBNotebook> first = makeNotebook(notebookPath(QStringLiteral("First")));
    std::shared_ptr<NBNotebook> second = makeNotebook(notebookPath(QStringLiteral("Second")));
    ASSERT_TRUE(first && second);
    const std::shared_ptr<NBPage> source = makeSourcePage(*first);
    QStringList guids;
    // The page pasted into is created separately, so the source's title isn't copied along with
    // its notes.
    for (const std::shared_ptr<NBNote> &note : source->notes())
        if (note->noteType() != kNoteTypeTitle)
            guids.append(note->guid());
    QMimeData copied;
    ASSERT_TRUE(CopyZidir(guids, &copied, false));
    const QString archive = QString::fromUtf8(copied.data(QLatin1String(kZidirPasteboardType)));

    // Each pair points at the local variable first or second, not at a copy, so that reopen can
    // clear that variable itself.
    std::vector<std::pair<std::shared_ptr<NBNotebook> *, QString>> pasted;
    for (std::shared_ptr<NBNotebook> *notebook : {&first, &second}) {
        std::shared_ptr<NBPage> page =
            firstSection(**notebook)->createPage(QString(), QStringLiteral("Pasted notes"), true);
        page->setReady(true);
        ASSERT_TRUE(page->loadZidirFromArchive(archive, nullptr));
        (*notebook)->storage()->saveElement(firstSection(**notebook));
        expectOwnReferences(*page);
        pasted.emplace_back(notebook, page->guid());
    }
    // Reopening waits until both pastes are done, since the clipboard data came from a page of the
    // first notebook.
    for (auto &[notebook, guid] : pasted) {
        std::shared_ptr<NBNotebook> again = reopen(*notebook);
        ASSERT_TRUE(again);
        const std::shared_ptr<NBPage> page = pageOf(*again, guid);
        ASSERT_TRUE(page);
        expectOwnReferences(*page);
    }
}

} // namespace NBNotebookManagerPastedCopiesTests
