/*
 * Pins the tables behind the format tabs and their panels. A selection mask and a lock reason give
 * a list of tabs, a tab and a context give a list of panel ids, and an id gives the descriptor
 * that a panel must match; the tests take these stages in turn. Whole lists are compared, so order
 * matters as much as content. LogCapture is made before the calls it watches, so a logged
 * assertion fails a test even if the result is right.
 */
#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "FormatPanelControllers/NBFormatPanelTable.h"
#include "LBDocument.h"
#include "Model/NBLocks.h"
#include "Model/NBNote.h"
#include "Views/NBFormatDomains.h"

#include "LogCapture.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace test_NBFormatDomainsTests {

// The number of tabs is passed with each domain because it decides the wording: three tabs still
// say "Paragraph" and four still say "Section", while five or more use "¶" and "§".
QStringList Titles(const std::vector<uint32_t> &domains)
{
    QStringList titles;
    for (const uint32_t domain : domains)
        titles.append(DomainTitle(domain, domains.size()));
    return titles;
}

// What the text document's mask holds while a note's text is edited, plus
// the note domain the pane adds.
constexpr uint64_t kEditedText = kMaskEditable | kMaskInsertionPoint | kSelectionNoteDomain;
constexpr uint64_t kNotesSelected = kSelectionPageDomains | kSelectionNoteDomain;

TEST(FormatDomains, EachSelectionOffersItsTabs)
{
    // The four locked-container cases share one mask, so the lock reason alone picks their tabs: a
    // missing password or permission leaves just "Locked", the other two keep "Notebook". Among
    // the text cases, the line editor's bit takes the Paragraph tab away from a title, and the
    // picture's bit puts Picture in place of Text.
    struct Case
    {
        const char *name;
        uint64_t mask;
        int32_t lockReason;
        QStringList tabs;
    } cases[] = {
        {"a locked page", kSelectionPageDomains, kLockReasonPageLocked, {"Page", "Section", "Notebook"}},
        {"the notebook's Locked option", kSelectionLockedContainer, kLockReasonUserLocked, {"Notebook"}},
        {"a section with its own lock", kSelectionLockedContainer, kLockReasonSectionLocked, {"Section", "Notebook"}},
        {"a notebook without its password", kSelectionLockedContainer, kLockReasonPassword, {"Locked"}},
        {"a read-only notebook", kSelectionLockedContainer, kLockReasonNoPermission, {"Locked"}},
        {"text in a list inside a table", kEditedText | kMaskInList | kMaskTable, 0,
         {"Text", "\u00B6", "List", "Table", "Note"}},
        {"a picture in text", kMaskEditable | kMaskRange | kMaskPicture | kSelectionNoteDomain, 0,
         {"Picture", "Paragraph", "Note"}},
        {"plain text", kEditedText, 0, {"Text", "Paragraph", "Note"}},
        {"a title being edited", kSelectionTitleNote | kEditedText | kMaskLineEditor, 0, {"Text", "Note"}},
        {"selected notes", kNotesSelected | SelectionNoteTypeBit(kNoteTypeImage), 0,
         {"Note", "Page", "Section", "Notebook"}},
        {"nothing selected", kSelectionPageDomains, 0, {"Page", "Section", "Notebook"}},
        {"five tabs use the short titles", kEditedText | kMaskTable | kSelectionPageDomains, 0,
         {"Text", "\u00B6", "Table", "Note", "Page", "\u00A7", "\u273D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Titles(DomainsForSelection(c.mask, c.lockReason)), c.tabs);
    }
}

TEST(FormatDomains, EachDomainShowsItsPanels)
{
    // Starts from a default context and applies one change, so a case names just what sets it
    // apart from plain. The context is returned by value, so cases don't affect each other.
    const auto with = [](auto change) {
        FormatPanelContext context;
        change(context);
        return context;
    };
    const FormatPanelContext plain;
    struct Case
    {
        const char *name;
        uint32_t domain;
        FormatPanelContext context;
        // Panel ids in the order they must appear. Each note case contains 13, 11, 14, 3 in that
        // order; ids for the note's type come before them, and an advanced user gets 21 after
        // them.
        std::vector<uint32_t> views;
    } cases[] = {
        {"a page", kFormatDomainPage, plain, {23, 22, 24, 35}},
        {"a locked page shows its first panel", kFormatDomainPage, with([](auto &c) { c.pageLocked = true; }), {23}},
        {"a section locked by the user", kFormatDomainSection, with([](auto &c) { c.sectionUserLocked = true; }),
         {31}},
        {"a notebook locked by the user", kFormatDomainNotebook,
         with([](auto &c) { c.notebookUserLocked = true; }), {18}},
        {"a notebook not shared has no sync panel", kFormatDomainNotebook, plain, {18, 19, 35}},
        {"a shared notebook", kFormatDomainNotebook, with([](auto &c) { c.sharedNotebook = true; }),
         {18, 20, 19, 35}},
        {"text outside a link", kFormatDomainText, plain, {43, 42, 45, 34}},
        {"text in a link", kFormatDomainText, with([](auto &c) { c.mask = kSelectionLink; }), {43, 42, 45, 44, 34}},
        {"text for an advanced user", kFormatDomainText, with([](auto &c) { c.advancedUser = true; }),
         {43, 42, 45, 34, 46}},
        {"Locked has no panels", kFormatDomainLocked, plain, {}},
        {"Locked for an advanced user", kFormatDomainLocked, with([](auto &c) { c.advancedUser = true; }), {21}},
        {"a table", kFormatDomainTable, plain, {39, 40, 37, 38, 36, 41, 34}},
        {"none", kFormatDomainNone, plain, {}},
        {"a drawing among several notes", kFormatDomainNote,
         with([](auto &c) { c.mask = SelectionNoteTypeBit(kNoteTypeDrawing) | SelectionNoteTypeBit(kNoteTypeText); }),
         {4, 5, 6, 13, 11, 14, 3}},
        {"texts among several notes", kFormatDomainNote,
         with([](auto &c) { c.mask = SelectionNoteTypeBit(kNoteTypeTitle) | SelectionNoteTypeBit(kNoteTypeImage); }),
         {15, 13, 11, 14, 3}},
        {"an image", kFormatDomainNote, with([](auto &c) { c.singleNoteType = kNoteTypeImage; }),
         {9, 7, 13, 11, 14, 3}},
        {"a web note", kFormatDomainNote, with([](auto &c) { c.singleNoteType = kNoteTypeWeb; }),
         {17, 13, 11, 14, 3}},
        {"an audio note with checkpoints", kFormatDomainNote, with([](auto &c) {
             c.singleNoteType = kNoteTypeAudio;
             c.noteHasCheckpoints = true;
         }),
         {2, 16, 7, 13, 11, 14, 3}},
        {"an audio note being recorded shows the common panels only", kFormatDomainNote, with([](auto &c) {
             // The checkpoints stay set here on purpose: recording overrides them and drops 2, 16
             // and 7, leaving the four common ids.
             c.singleNoteType = kNoteTypeAudio;
             c.noteHasCheckpoints = true;
             c.noteRecording = true;
         }),
         {13, 11, 14, 3}},
        {"a video note", kFormatDomainNote, with([](auto &c) { c.singleNoteType = kNoteTypeVideo; }),
         {7, 13, 11, 14, 3}},
        {"a note for an advanced user", kFormatDomainNote, with([](auto &c) {
             c.singleNoteType = kNoteTypeLink;
             c.advancedUser = true;
         }),
         {10, 13, 11, 14, 3, 21}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(ViewIdsForDomain(c.domain, c.context), c.views);
        EXPECT_TRUE(log.assertions().isEmpty()) << log.assertions().join(", ").toStdString();
    }
}

// The two file panels keep one open state through their one nib.
TEST(FormatDomains, ThePictureAndNoteFilePanelsShareTheirNib)
{
    // The ids 7 and 30 are two separate rows. Their names are compared by content, so the rows
    // needn't point to the same string.
    const NBFormatViewDescriptor *noteFile = FormatViewDescriptor(7);
    const NBFormatViewDescriptor *pictureFile = FormatViewDescriptor(30);
    ASSERT_TRUE(noteFile && pictureFile);
    EXPECT_STREQ(noteFile->nibName, "FormatNoteFile");
    EXPECT_STREQ(pictureFile->nibName, noteFile->nibName);
    // The none value has no row and yields null, so a caller must check before it reads a
    // descriptor.
    EXPECT_EQ(FormatViewDescriptor(kFormatViewNone), nullptr);
}

// Every row makes a panel of the class it names, without complaint.
TEST(FormatDomains, EveryViewMakesThePanelItNames)
{
    // Ids run from 0 to kFormatViewCount - 1 without gaps: an id with no descriptor stops the test
    // at the first assertion.
    for (uint32_t view = 0; view < kFormatViewCount; ++view) {
        LogCapture log;
        const NBFormatViewDescriptor *descriptor = FormatViewDescriptor(view);
        ASSERT_TRUE(descriptor);
        SCOPED_TRACE(descriptor->className);
        const std::unique_ptr<NBFormatBaseVC> panel = MakeFormatPanel(view, nullptr, nullptr);
        ASSERT_TRUE(panel);
        // The meta-object belongs to the object actually made, so this catches a row that names
        // one class and builds another. A panel class without Q_OBJECT would report its base's
        // name and fail as well.
        EXPECT_STREQ(panel->metaObject()->className(), descriptor->className);
        EXPECT_EQ(panel->nibName(), QString::fromLatin1(descriptor->nibName));
        EXPECT_TRUE(log.assertions().isEmpty()) << log.assertions().join(", ").toStdString();
    }
}

} // namespace test_NBFormatDomainsTests
