#include "TextNoteFixture.h"

#include "Core/fileSupport.h"
#include "Model/NBTagManager.h"
#include "TestDocuments.h"
#include "document/document.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"

using EngineHostTest = TextNoteTest;

namespace {

constexpr Kolor kPageKolor{0x64102030u};
constexpr Kolor kBackKolor{0x64405060u};
constexpr Kolor kWhite{0x64FFFFFFu};

} // namespace

// The colour behind a note's text: a title's grey, the note's border
// background when it has a border record, else its page's; a white note
// shows the dark screen, but prints white.
TEST_F(EngineHostTest, TheBackgroundOfANoteComesFromItsKindBorderAndPage)
{
    page->setBackgroundKolor(kPageKolor);
    const struct {
        const char *name;
        int32_t type;
        int32_t border;
        Kolor back;
        bool dark;
        bool printing;
        bool floater;
        Kolor expected;
    } cases[] = {
        {"title", kNoteTypeTitle, kBorderSpecSingle, kBackKolor, false, false, false, Kolor(0x64E0E0E0u)},
        {"no border record", kNoteTypeText, kBorderSpecNoneGiven, kBackKolor, false, false, false, kPageKolor},
        {"border none", kNoteTypeText, kBorderSpecNone, kBackKolor, false, false, false, kBackKolor},
        {"no back colour", kNoteTypeText, kBorderSpecSingle, kNoKolor, false, false, false, kPageKolor},
        {"white in the dark", kNoteTypeText, kBorderSpecSingle, kWhite, true, false, false, kNoKolor},
        {"white printed", kNoteTypeText, kBorderSpecSingle, kWhite, true, true, false, kWhite},
        {"floating window", kNoteTypeText, kBorderSpecSingle, kBackKolor, false, false, true, Kolor(0x64F0E0D0u)},
    };
    settings.allowDark = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.dark = c.dark;
        std::shared_ptr<NBTextNote> note = makeNote(page, c.type);
        note->setLumx(NewTitleLumx(QStringLiteral("x")).value());
        BorderSpec border = note->borderSpec();
        border.borderType = c.border;
        border.backKolor = c.back;
        note->setBorderSpec(border);
        NBLumaretDocument *document = openForTyping(*note);
        Pane *pane = &document->lumaretDoc()->panes[0];
        pane->printing = c.printing;
        pane->floater = c.floater;
        EXPECT_EQ(host.DocumentBackgroundKolor(document->lumaretDoc(), pane), c.expected);
    }
    EXPECT_EQ(host.DocumentBackgroundKolor(nullptr, nullptr), kNoKolor);
}

// A note's text is locked with its note, its page, section or notebook, and
// when it is on no page; a missing document counts as locked.
TEST_F(EngineHostTest, ANoteTextIsLockedWithItsContainers)
{
    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setLumx(NewTitleLumx(QStringLiteral("x")).value());
    LumaretDoc *doc = note->instantiateDocument()->lumaretDoc();
    EXPECT_FALSE(host.IsDocumentLocked(doc));
    EXPECT_FALSE(note->document()->isLocked());
    page->setLocked(true);
    EXPECT_TRUE(host.IsDocumentLocked(doc));
    EXPECT_TRUE(note->document()->isLocked());
    page->setLocked(false);
    section->setUserLocked(true);
    EXPECT_TRUE(host.IsDocumentLocked(doc));
    section->setUserLocked(false);
    note->setLocked(true);
    EXPECT_TRUE(host.IsDocumentLocked(doc));
    EXPECT_TRUE(note->document()->isLocked());
    EXPECT_TRUE(host.IsDocumentLocked(nullptr));
}

// A picture registered by one note is found by GUID by another note of the
// same notebook, and not from another notebook.
TEST_F(EngineHostTest, PicturesByGuidAreFoundOnlyInTheirNotebook)
{
    const QByteArray png = SmallPng(0xFF00FF00);
    std::shared_ptr<NBFileRef> picture = NBFileRef::fileRefWithData(png, *notebook, QString(), QStringLiteral("png"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(storedBytes(picture->guid()), png);
    const QString lumx = LumxNamingPicture(picture->guid(), png);

    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setLumx(lumx);
    NBLumaretDocument *document = note->instantiateDocument();
    ASSERT_TRUE(document);
    ASSERT_EQ(document->lumaretDoc()->pictureInfos->count(), 1u);
    PictureEntry entry{};
    document->lumaretDoc()->pictureInfos->getEntry(&entry, 0);
    ASSERT_TRUE(ObjectImage(entry.image));
    EXPECT_EQ(ObjectImage(entry.image)->data(), png);

    auto other = std::make_shared<NBNotebook>();
    {
        const NBImageSourceScope scope(other.get());
        EXPECT_EQ(host.CreateImageFromGuid(picture->guid()), nullptr);
    }
    const NBImageSourceScope scope(notebook.get());
    LumaretObject *found = host.CreateImageFromGuid(picture->guid());
    ASSERT_TRUE(ObjectImage(found));
    EXPECT_EQ(ObjectImage(found)->data(), png);
    ReleaseObject(found);
}

// Resolving a picture's file: a name that begins with "." is a resource of
// the application and registers nothing (never a path out of the resources
// folder); any other names a file reference of the source notebook, made
// when missing with the name's extension.
TEST_F(EngineHostTest, PictureFilesResolveToResourcesOrFileReferences)
{
    const NBImageSourceScope scope(notebook.get());
    const size_t before = notebook->repository().size();
    const QString resource = host.PathToResourceFile(QStringLiteral(".MissingImage.png"), QString());
    EXPECT_TRUE(resource.endsWith(QLatin1String("/MissingImage.png"))) << resource.toStdString();
    EXPECT_EQ(host.PathToResourceFile(QStringLiteral("./../../etc/passwd"), QString()), QString());
    EXPECT_EQ(host.PathToResourceFile(QStringLiteral("..png"), QString()), QString());
    EXPECT_EQ(notebook->repository().size(), before);

    const QString guid = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000F1");
    EXPECT_EQ(host.PathToResourceFile(guid + QStringLiteral(".jpg"), QString()), QString());
    const auto made = std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(guid, kElementFileRef));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->extension(), QStringLiteral("jpg"));
    host.PathToResourceFile(guid + QStringLiteral(".png"), QString());
    EXPECT_EQ(notebook->elementForGuid(guid, kElementFileRef), made);
    EXPECT_EQ(made->extension(), QStringLiteral("jpg"));
}

// The writers name a picture among the application's resources with a
// leading "."; a picture kept in the notebook, an outside file, another kind
// of element and a GUID that no open notebook holds are none.
TEST_F(EngineHostTest, OnlyAFileReferenceToAResourceIsOne)
{
    struct OneOpenNotebook : NBOpenNotebooks
    {
        NBNotebook *notebook = nullptr;
        NBNotebookRegistry *notebookForElementGuid(const QString &guid) override
        {
            return notebook->elementForGuid(guid, 0) ? notebook : nullptr;
        }
    } open;
    open.notebook = notebook.get();
    const std::shared_ptr<NBFileRef> resource = NBFileRef::fileRefWithPath(
        PathToAppResources() + QStringLiteral("/MissingImage.png"), *notebook, QString(), QString());
    const std::shared_ptr<NBFileRef> stored =
        NBFileRef::fileRefWithData(SmallPng(0xFF00FF00), *notebook, QString(), QStringLiteral("png"));
    const std::shared_ptr<NBFileRef> outside =
        NBFileRef::fileRefWithPath(folder.filePath(QStringLiteral("photo.png")), *notebook, QString(), QString());
    ASSERT_TRUE(resource && stored && outside);
    ASSERT_EQ(resource->domain(), kFileDomainResource);

    EXPECT_FALSE(host.IsResourceFileRef(resource->guid())) << "no notebook is open";
    SetOpenNotebooks(&open);
    EXPECT_TRUE(host.IsResourceFileRef(resource->guid()));
    for (const QString &guid : {stored->guid(), outside->guid(), page->guid(), QStringLiteral("NO-SUCH-GUID")})
        EXPECT_FALSE(host.IsResourceFileRef(guid)) << guid.toStdString();
    SetOpenNotebooks(nullptr);
}

// A picture entry whose file reference has no extension names it with "tiff".
TEST_F(EngineHostTest, APictureEntryTakesItsFileReferenceName)
{
    std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithNotebook(*notebook, QString());
    PictureEntry entry{};
    entry.name = NewTextObject(fileRef->guid());
    EXPECT_EQ(FileRefForPictureEntry(*notebook, entry), fileRef);
    EXPECT_EQ(entry.source, 1u);
    EXPECT_EQ(ObjectText(entry.path), fileRef->guid() + QStringLiteral(".tiff"));
    EXPECT_EQ(fileRef->extension(), QStringLiteral("tiff"));
    EXPECT_TRUE(fileRef->embeddedInText());
    ReleaseObject(entry.name);
    ReleaseObject(entry.path);

    // Neither a reference, a file nor an image: none, but the entry is named.
    PictureEntry bare{};
    EXPECT_EQ(FileRefForPictureEntry(*notebook, bare), nullptr);
    EXPECT_TRUE(ObjectText(bare.path).endsWith(QLatin1String(".tiff")));
    ReleaseObject(bare.name);
    ReleaseObject(bare.path);
}

// Tags met while a text is written are gathered, built-in tags left out.
TEST_F(EngineHostTest, CustomTagsInTheTextAreGatheredWhenItIsWritten)
{
    const QString custom = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000F2");
    const QString builtIn = NBTagManager::defaultTagForIndex(0).value();
    LumaretDocPtr document = DocumentFromMarkup(
        (QStringLiteral("[tag]") + custom + QStringLiteral("[/tag] and [tag]") + builtIn + QStringLiteral("[/tag]\n"))
            .toStdU16String());
    const NBEmbeddedTagScope tags;
    for (int32_t cp = kBodyStart; cp < document->userLength; ++cp) {
        KnotInfo knot{};
        if (FetchKnot(document.get(), cp, &knot, kKnotTag) && knot.firstCp == cp)
            host.RecordTagFromRtf(knot);
    }
    EXPECT_EQ(tags.tagGuids(), QSet<QString>{custom});
}

// Change notices nest; an unbalanced one asserts. Function keys insert their
// text; undo IDs come from the notebook.
TEST_F(EngineHostTest, TheNoteDocumentAnswersFromItsNoteAndThePreferences)
{
    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setLumx(NewTitleLumx(QStringLiteral("F")).value());
    NBLumaretDocument *document = openForTyping(*note);
    document->documentWillChange();
    document->documentWillChange();
    document->documentDidChange();
    EXPECT_FALSE(document->everEdited());
    document->documentDidChange();
    EXPECT_TRUE(document->everEdited());
    EXPECT_FALSE(log.hasAssertion(QStringLiteral("Lock mismatch")));
    document->documentDidChange();
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Lock mismatch")));
    EXPECT_EQ(document->changeLockCount(), 0u);

    settings.shortcuts[0] = QStringLiteral("one");
    LBPaneEditor editor = document->activeEditor();
    editor.setSelection(KnotLimitCp(document->lumaretDoc(), 0) + 1, 0);
    for (const uint64_t key : {0u, 2u, 13u, 1u})
        document->handleFkey(editor, key, 0);
    EXPECT_EQ(note->plainTextString(), QStringLiteral("Fone"));

    const uint32_t undoID = notebook->currentUndoID();
    EXPECT_EQ(document->newUndoID(), undoID + 1);
    EXPECT_EQ(notebook->currentUndoID(), undoID + 1);
}
