/*
 * Decides whether a menu command of the notebook window is enabled, and lets some commands retitle
 * or check their item on the way. NBWindowController::validateMenuItem first deals with states
 * that block everything and with the toolbar commands, then finds the action's rule in a static
 * table, gathers the lock flags and selection into a MenuState and calls the rule. The answer has
 * three values: enabled, disabled, or none for an action the table does not know. Rules keep no
 * state of their own between questions, but they may change the item they are given.
 */
#include "Controllers/NBWindowController.h"

#include "BWPopoverBaseVC.h"
#include "BWToolbarEditView.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBLocks.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateStore.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/noteClipboard.h"
#include "Views/NBContainerViews.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "Views/NBZoomSteps.h"
#include "PasteboardTypes.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>

#include <algorithm>

/*
 * Menu validation of the notebook window. Every rule reads a few flags of the
 * page shown, computed once per question:
 *   P  the page lies under a password not entered (its section's lock status
 *      says the notebook's or the section's password is missing);
 *   N  the notebook is locked;
 *   C  N or P;
 *   L  C, or the page itself is locked;
 *   T  the notebook's type (the scratchpad refuses section commands).
 * "Selected" is the page view's first selected note, "single" its single
 * selected note; both are none on a locked page. A rule may also title or
 * check its item. The rules are rows of one table, read by validateMenuItem.
 */

namespace {

// Lives for one question only. Its references and raw pointers are borrowed from validateMenuItem,
// so a rule must not store them. It is filled by position, so moving a field means moving the
// matching value in that initializer; several neighbours are plain bools, and a swap between them
// would still compile.
struct MenuState {
    NBWindowController &window;
    NBPageView &view;
    NBNotebook &notebook;
    // Null when no page is shown, and the section is then null too. Rules that read either must
    // test it first.
    NBPage *page;
    NBSection *section;
    QAction *item;
    bool P, N, C, L;
    int32_t T;
    std::shared_ptr<NBNote> selected;
    std::shared_ptr<NBNote> single;

    int64_t tag() const { return item ? NBMenuBar::tag(*item) : 0; }
    size_t sectionCount() const { return notebook.children().size(); }
    // Counts 0 without a section, so rules asking for at least two pages turn off by themselves
    // when nothing is shown.
    size_t pageCount() const { return section ? section->children().size() : 0; }
    bool scratchpad() const { return T == kNotebookTypeScratchpad; }
    // A check mark on the item showing the state.
    bool check(bool on, bool enabled) const
    {
        if (item) {
            item->setCheckable(true);
            item->setChecked(on);
        }
        // The enabled state is passed straight through, so a rule can set the mark and answer in
        // one expression. The mark is set even when the item is disabled.
        return enabled;
    }
    // Looks at the first selected note only; other notes in the selection may be locked. The
    // selection is already none on a locked page, so the test of L states the rule rather than
    // adding to it.
    bool selectionMovable() const { return !L && selected && !selected->locked(); }
};

using Rule = bool (*)(const MenuState &);

// The first of the types that the general pasteboard offers, empty for none.
QString OfferedType(const QStringList &types)
{
    // The clipboard may have no data object to give, which counts as offering nothing.
    const QMimeData *pasteboard = QGuiApplication::clipboard()->mimeData();
    if (!pasteboard)
        return QString();
    // Walks the caller's list, not the pasteboard's, so the order of the list sets the priority.
    // If both the first and the third type are offered, the first is returned.
    const auto offered = std::find_if(types.begin(), types.end(), [pasteboard](const QString &type) {
        return platform::PasteboardOffersType(*pasteboard, type);
    });
    return offered == types.end() ? QString() : *offered;
}

// What may be pasted depends on the best type offered. Sections need a notebook that is not locked
// and not a scratchpad, pages need only that no password is missing, and anything else lands on
// the page and so needs it unlocked. With just the page itself locked, copied pages can be pasted
// but text cannot.
bool CanPaste(const MenuState &state)
{
    const QString type = OfferedType(NBPasteboardTypes());
    if (state.P || type.isEmpty())
        return false;
    if (type == QLatin1String(kSectionsPasteboardType))
        return !state.scratchpad() && !state.N;
    if (type == QLatin1String(kPagesPasteboardType))
        return true;
    return !state.L;
}

// Narrows CanPaste to its first two kinds. The type is looked up here and again in CanPaste, both
// times from the same list, so the two agree on which type comes first.
bool CanPastePageOrSection(const MenuState &state)
{
    const QString type = OfferedType(NBPasteboardTypes());
    const bool pageOrSection =
        type == QLatin1String(kSectionsPasteboardType) || type == QLatin1String(kPagesPasteboardType);
    return pageOrSection && CanPaste(state);
}

// Only asks whether some text type is offered, so the order of the list has no effect here, unlike
// in CanPaste.
bool CanPasteAsPlainText(const MenuState &state)
{
    using namespace platform;
    static const QStringList textTypes = {QLatin1String(kPasteboardTypeRtfd), QLatin1String(kPasteboardTypeRtf),
                                          QLatin1String(kPasteboardTypeHtml), QLatin1String(kPasteboardTypeString),
                                          QLatin1String(kPasteboardTypeUtf8Text),
                                          QLatin1String(kPasteboardTypeUtf16Text)};
    return !state.P && !state.L && !OfferedType(textTypes).isEmpty();
}

// The undo manager gives both the answer and a title. The item's text is replaced only when that
// title is not empty; otherwise it keeps the text it had. Without an undo manager the command is
// disabled and the text left alone.
bool CanUndo(const MenuState &state, bool isUndo)
{
    BWUndoManager *undo = state.notebook.undoManager();
    QString title;
    const bool enabled = undo && undo->validateState(isUndo, &title);
    if (state.item && !title.isEmpty())
        state.item->setText(title);
    return enabled;
}

// Tests the class, not the note type. A null note gives false, because a dynamic_cast of a null
// pointer is null.
bool IsTextNote(const std::shared_ptr<NBNote> &note)
{
    return dynamic_cast<const NBTextNote *>(note.get()) != nullptr;
}

// Counts the notes that can take part instead of requiring it of the whole selection. With three
// text notes selected, one of them locked, two remain and the command is enabled; with two
// selected and one locked it is not. It reads the selection from the view, which does not apply
// the page lock, so L is tested as well.
bool CanMergeText(const MenuState &state)
{
    const std::vector<std::shared_ptr<NBNote>> selected = state.view.selectedZidir();
    const auto mergeable = std::count_if(selected.begin(), selected.end(), [](const std::shared_ptr<NBNote> &note) {
        const auto *text = dynamic_cast<const NBTextNote *>(note.get());
        return note->noteType() == kNoteTypeText && !note->locked() && text && text->document();
    });
    return !state.L && mergeable >= 2;
}

// One unlocked text note in the selection is enough, even if the others are locked or of another
// kind.
bool CanChangeFontSize(const MenuState &state)
{
    const std::vector<std::shared_ptr<NBNote>> selected = state.view.selectedZidir();
    return !state.L && std::any_of(selected.begin(), selected.end(), [](const std::shared_ptr<NBNote> &note) {
               return !note->locked() && IsTextNote(note);
           });
}

bool SingleTextUnlocked(const MenuState &state)
{
    return !state.L && state.single && state.single->noteType() == kNoteTypeText && !state.single->locked();
}

// The Insert Table item says what it does wherever it shows.
bool InsertTable(const MenuState &state)
{
    if (state.item)
        state.item->setText(QStringLiteral("Insert Table\u2026"));
    return !state.L;
}

// The new-page items name the template they use: the global default of the
// preferences, or the section's default.
bool TitledNewPage(const MenuState &state, const QString &kind, const QString &templateName)
{
    // Both texts go in through a single call of arg, so a template name that happens to contain
    // "%1" is not itself replaced. An empty name is shown as Blank.
    if (state.item)
        state.item->setText(QStringLiteral("New Page \u2014 %1 Template \"%2\"")
                                .arg(kind, templateName.isEmpty() ? QStringLiteral("Blank") : templateName));
    return !state.C;
}

// A default template without a guid counts as none, so the title shows Blank even if that template
// has a name.
bool NewGlobalTemplatePage(const MenuState &state)
{
    std::optional<NBTemplate> global = NBPrefController::sharedInstance().defaultTemplate();
    return TitledNewPage(state, QStringLiteral("Global"),
                         global && !global->guid().isEmpty() ? global->name() : QString());
}

// Falls back to Blank in three cases: no section, a section without a default, or a guid for which
// no template is found.
bool NewSectionTemplatePage(const MenuState &state)
{
    const std::optional<QString> guid = state.section ? state.section->defaultTemplateGuid() : std::nullopt;
    const NBTemplate *sectionDefault = guid ? TemplateForGuid(*guid) : nullptr;
    return TitledNewPage(state, QStringLiteral("Section"), sectionDefault ? sectionDefault->name() : QString());
}

bool NotP(const MenuState &state)
{
    return !state.P;
}

bool NotC(const MenuState &state)
{
    return !state.C;
}

bool NotL(const MenuState &state)
{
    return !state.L;
}

// The selection is already none when the page is locked, so these commands are off there too,
// although only P is tested.
bool NotPAndSelected(const MenuState &state)
{
    return !state.P && state.selected;
}

bool Movable(const MenuState &state)
{
    return state.selectionMovable();
}

// A second page in the section or a second section is enough. Two sections of one page each
// therefore enable it, while a single section with one page does not.
bool NextPage(const MenuState &state)
{
    return state.pageCount() > 1 || state.sectionCount() >= 2;
}

// Needs a second section to go to, and the current one must be among the notebook's direct
// children. With no section shown, no child matches and the command is disabled.
bool NextSection(const MenuState &state)
{
    const auto &sections = state.notebook.children();
    return sections.size() >= 2 &&
           std::any_of(sections.begin(), sections.end(),
                       [&state](const std::shared_ptr<NBElement> &each) { return each.get() == state.section; });
}

// The table is built on the first call and shared afterwards. Rules are plain function pointers,
// so a lambda added here cannot capture anything and has to take all it needs from the MenuState.
const QHash<QString, Rule> &Rules()
{
    static const QHash<QString, Rule> rules = [] {
        QHash<QString, Rule> table;
        // Registers one rule under several action names. Inserting a name again replaces its
        // earlier rule, so a name listed twice would silently follow the later row.
        const auto add = [&table](std::initializer_list<const char *> actions, Rule rule) {
            for (const char *action : actions)
                table.insert(QLatin1String(action), rule);
        };
        // Passed on to who knows.
        add({"undo"}, [](const MenuState &s) { return CanUndo(s, true); });
        add({"redo"}, [](const MenuState &s) { return CanUndo(s, false); });
        add({"changeSectionColor"}, [](const MenuState &s) { return s.item && s.window.handleSectionColorItem(*s.item); });
        add({"applyDefaultFont"}, [](const MenuState &s) { return s.view.canApplyDefaultFont(); });
        add({"unlockLockedZidir"}, [](const MenuState &s) { return s.view.canUnlockZidir(); });
        // The note's own view answers. Without a single selected note, or without a view for it,
        // the command is disabled.
        add({"openNoteFile"}, [](const MenuState &s) {
            NBNoteView *view = s.single ? s.view.noteView(s.single.get()) : nullptr;
            return view && view->validateMenuItem(QStringLiteral("openNoteFile"), s.item);
        });
        add({"import"}, [](const MenuState &s) { return s.single && s.single->canImportFile(); });
        add({"showConflicts"}, [](const MenuState &) {
            const NBNotebookManager *manager = NBNotebookManager::current();
            return manager && manager->anySharedNotebooks();
        });
        // Enabled by the flags and counts.
        add({"paste"}, CanPaste);
        add({"pastePageOrSection"}, CanPastePageOrSection);
        add({"pasteAsPlainText"}, CanPasteAsPlainText);
        add({"newSection", "renameSection"}, [](const MenuState &s) { return !s.scratchpad() && !s.C; });
        add({"cutSection"}, [](const MenuState &s) { return !s.scratchpad() && !s.C && s.sectionCount() >= 2; });
        // Tests N where the rows above test C, so a missing section password alone does not
        // disable these. At least two sections are needed, so a notebook's only section cannot be
        // deleted.
        add({"deleteSection", "sortNotebookSections"},
            [](const MenuState &s) { return !s.N && !s.scratchpad() && s.sectionCount() >= 2; });
        // Two pages are needed, so these commands cannot take the only page out of a section, and
        // sorting has something to order.
        add({"cutPage", "deletePage", "sortSectionPages"}, [](const MenuState &s) { return !s.C && s.pageCount() >= 2; });
        add({"copyPage", "copySection", "saveAsTemplate", "copyPageLink", "print", "findOnPage", "selectAll"}, NotP);
        add({"duplicatePage", "updatePageNames", "blankPage"}, NotC);
        add({"deleteEntireNote"}, [](const MenuState &s) { return !s.L && s.selected != nullptr; });
        add({"bringZidirHome", "insertAudio", "insertDate", "insertFileIcon", "insertLink", "insertList",
             "insertMovie", "insertPDF", "insertPictureFile", "insertSpecialCharacter", "insertTextFile",
             "insertTextNote", "newPage", "renamePage", "setPageBackgroundColor", "shrinkToFit", "insertWebPage",
             "takeSnapshot"},
            NotL);
        add({"fullSave"}, [](const MenuState &s) { return !s.N; });
        add({"activateBrush"}, [](const MenuState &) { return g_capturedBrush != nullptr; });
        // The comparison is strict: at exactly the largest zoom there is no further step, and only
        // zooming out stays enabled.
        add({"zoomIn"}, [](const MenuState &s) { return !s.P && s.window.baseZoom() < kLargestZoom; });
        add({"zoomOut"}, [](const MenuState &s) { return !s.P && s.window.baseZoom() > kSmallestZoom; });
        // Sync waits for the sharing service: without it nothing syncs or shares.
        add({"syncNotebook", "stopSharingNotebook", "showMaster", "shareNotebook"},
            [](const MenuState &s) { return s.window.validateSharingCommand(NBMenuBar::actionName(*s.item)); });
        add({"convertConflict"}, [](const MenuState &s) { return s.page && s.page->conflict(); });
        add({"printPDFNote"}, [](const MenuState &s) { return s.single && s.single->noteType() == kNoteTypePDF; });
        add({"nextPage", "previousPage"}, NextPage);
        add({"nextSection", "previousSection"}, NextSection);
        add({"copy", "copyNote", "jumpToSelection"}, NotPAndSelected);
        add({"copyNoteLink"}, [](const MenuState &s) { return !s.C && s.single != nullptr; });
        add({"bringForward", "bringToFront", "convertToPicture", "cut", "delete", "sendBackward", "sendToBack"},
            Movable);
        add({"alignZidir"}, [](const MenuState &s) { return !s.L && s.view.selectedZidir().size() >= 2; });
        add({"mergeTextZidir"}, CanMergeText);
        add({"changeFontSize"}, CanChangeFontSize);
        add({"editNoteInFloater"}, SingleTextUnlocked);
        add({"sortText"}, [](const MenuState &s) { return !s.L && s.window.canSortText(); });
        // Reads the action name through the item without a null test. That holds because
        // validateMenuItem supplies an item when the caller has none; a rule called in another way
        // would need its own test.
        add({"convertLinkToText", "convertLinkToWebPage"},
            [](const MenuState &s) { return !s.L && s.window.canConvertLink(NBMenuBar::actionName(*s.item)); });
        add({"findAgain"},
            [](const MenuState &s) { return !s.P && !NBPrefController::sharedInstance().searchString().isEmpty(); });
        add({"decreasePageIndent"}, [](const MenuState &s) { return !s.C && s.page && s.page->indent() != 0; });
        // Together with the row above this keeps the indent between 0 and 9: at 8 one more step is
        // allowed, giving 9, where the command turns off.
        add({"increasePageIndent"}, [](const MenuState &s) { return !s.C && s.page && s.page->indent() < 9; });
        add({"insertVideoLink", "showVideoPage"},
            [](const MenuState &s) { return s.window.validateVideoCommand(NBMenuBar::actionName(*s.item)); });
        // Titles and check marks.
        add({"lockPage"}, [](const MenuState &s) { return s.check(s.page && s.page->locked(), !s.C); });
        add({"newTable"}, InsertTable);
        add({"newGlobalTemplatePage"}, NewGlobalTemplatePage);
        add({"newSectionTemplatePage"}, NewSectionTemplatePage);
        // Uses L, so it is disabled on a locked page. The lockPage row uses C instead, because its
        // command has to stay enabled on a page that is itself locked, or the page could not be
        // unlocked with it.
        add({"snapToGrid"}, [](const MenuState &s) { return s.check(s.page && s.page->snapToGrid(), !s.L); });
        add({"showTitle"}, [](const MenuState &s) { return s.check(s.view.titleNote() != nullptr, !s.L); });
        // This row and those down to toggleNavigator show a setting of the window or the
        // preferences, not of the page, so no lock disables them.
        add({"togglePageBreaks"},
            [](const MenuState &s) { return s.check(NBPrefController::sharedInstance().showPageBreaks(), true); });
        add({"toggleInvisibles"},
            [](const MenuState &s) { return s.check(NBPrefController::sharedInstance().showInvisibles(), true); });
        add({"toggleRuler"}, [](const MenuState &s) { return s.check(s.window.pageContainerView()->isRulerShowing(), true); });
        // The mark means the navigator is open, hence the negation.
        add({"toggleNavigator"}, [](const MenuState &s) { return s.check(!s.window.isNavigatorClosed(), true); });
        add({"assignTag", "applyLastTag"}, [](const MenuState &s) {
            return s.window.validateTagCommand(NBMenuBar::actionName(*s.item), s.item);
        });
        add({"recordAudioVideo"}, [](const MenuState &s) { return s.window.validateRecordCommand(s.item); });
        return table;
    }();
    return rules;
}

} // namespace

// An empty result means the action is not known here, which is different from false, a known
// command that is disabled now. Callers have to keep the two apart. The order of the tests
// matters, as the early ones answer even for actions the table does not hold.
std::optional<bool> NBWindowController::validateMenuItem(const QString &action, QAction *item)
{
    // Asking is not free of side effects: popovers are closed on every question, whatever the
    // answer turns out to be.
    BWPopoverBaseVC::closePopovers();
    // While the file status shows or the toolbar is being customized, every action gets false,
    // including unknown ones that would otherwise get an empty result.
    if (fileStatusShowing() || BWToolbarEditView::isCustomizingOver(window()))
        return false;
    // The toolbar view answers these two and needs a real item, so a question without one gets
    // false. They come before the notebook test and do not depend on a notebook being open.
    if (action == QLatin1String("toggleToolbar") || action == QLatin1String("customizeToolbar"))
        return item && toolbarView()->validateMenuItem(action, *item, NBMenuBar::tag(*item));
    const auto rule = Rules().constFind(action);
    if (rule == Rules().constEnd())
        return std::nullopt;
    // Comes after the lookup, so an unknown action still gives an empty result without a notebook.
    // The rules hold the notebook by reference and could not be called without one.
    if (!m_notebook)
        return false;
    NBPageView &view = *pageView();
    // Held as a shared pointer until the rule has returned, since MenuState carries only the raw
    // page pointer.
    const std::shared_ptr<NBPage> page = shownPage();
    NBSection *section = page ? page->section() : nullptr;
    const int32_t lockStatus = section ? section->lockStatus() : kLockStatusNone;
    const bool passwordMissing = lockStatus == kLockStatusNotebookLocked || lockStatus == kLockStatusSectionLocked;
    const bool notebookLocked = m_notebook->isLocked();
    const bool containerLocked = passwordMissing || notebookLocked;
    // Rules that read the action's name find it on the item: one is made
    // for a question asked without.
    QAction named;
    if (!item) {
        named.setData(action);
        item = &named;
    }
    // With no page shown, the container's flags alone decide, so L can be false even though there
    // is no page.
    const bool locked = containerLocked || (page && page->locked());
    // Nothing counts as selected on a locked page.
    const MenuState state{*this,
                          view,
                          *m_notebook,
                          page.get(),
                          section,
                          item,
                          passwordMissing,
                          notebookLocked,
                          containerLocked,
                          locked,
                          m_notebook->notebookType(),
                          locked ? nullptr : view.firstSelectedNote(),
                          locked ? nullptr : view.singleSelectedNote()};
    return (*rule)(state);
}
