/*
 * Runs the window's commands on the shown page and on the section that is its parent. Most results
 * pass through two helpers: saveElement writes an element to the notebook's storage, and
 * postUpdateNavigator announces the change by notification. Where an undo step is opened here it
 * comes before the change, and duplicating a page or updating page names pops it again if nothing
 * came of it. Deleting a page or section notes its index beforehand and uses it afterwards to
 * choose what to show next.
 */
#include "Controllers/NBWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "DialogControllers/NBNewTemplateDialog.h"
#include "Model/NBElementNames.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBSection.h"
#include "Model/NBTemplateStore.h"
#include "Model/NBTextNote.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNavigationBar.h"
#include "Views/NBContainerViews.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBPageView.h"
#include "Views/NBTemplateLibrary.h"

#include "BWAlertService.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <algorithm>

// What the window's commands on pages and sections do. The model makes each
// change and its undo step; the controller chooses the operation, opens the
// step where the model leaves that to its caller, says what to select
// afterwards and tells the navigator.

namespace {

// What sync puts between a page's name and the other copy's description.
const QString &ConflictMarker()
{
    static const QString marker = QStringLiteral(" \u2014 Conflict With ");
    return marker;
}

// The name "<Locked>" stands for a page whose text is hidden by a password.
const QString &LockedName()
{
    static const QString name = QStringLiteral("<Locked>");
    return name;
}

// Compares addresses, not names or GUIDs, so elements with equal names are told apart. An empty
// result means that the element is not in the list.
template <typename Element>
std::optional<size_t> IndexByIdentity(const std::vector<std::shared_ptr<Element>> &list, const void *element)
{
    const auto found = std::find_if(list.begin(), list.end(),
                                    [element](const auto &each) { return each.get() == element; });
    if (found == list.end())
        return std::nullopt;
    return size_t(found - list.begin());
}

void SelectPage(const std::shared_ptr<NBPage> &page)
{
    // Null is accepted, so newPage and blankPage can pass on the result of a cast without testing
    // it.
    if (page)
        NBNotebookManager::sharedInstance().selectPage(page);
}

// A new page in the section from the global default template of the
// preferences, or blank without one. A global template that cannot be
// loaded is dropped from the preferences, and the page is blank.
int64_t MakeNewPage(NBSection &section)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    std::optional<NBTemplate> global = preferences.defaultTemplate();
    if (global && !global->guid().isEmpty()) {
        // A negative index is the sign of failure, here as in newPage. The preference is cleared
        // after the alert, so the next new page does not run into the same template.
        const int64_t index = section.makeNewPageFromTemplate(*global);
        if (index >= 0)
            return index;
        GiveAlert(QStringLiteral("Global template can't be used."),
                  QStringLiteral("The template \"%1\" had been set as the default for all new pages, but it can't "
                                 "be loaded. Change the global template in the New Pages pane of Preferences.")
                      .arg(global->name()));
        preferences.setDefaultTemplate(std::nullopt);
    }
    return section.makeNewBlankPage();
}

// Sorts the children of the container by name, stably.
void SortChildrenByName(NBElement &container)
{
    // A name is reached only through NBContainerElement, and one element goes before another only
    // when both casts succeed and its name compares lower. Elements with equal names keep the
    // order they had.
    std::stable_sort(container.children().begin(), container.children().end(),
                     [](const std::shared_ptr<NBElement> &a, const std::shared_ptr<NBElement> &b) {
                         const auto *left = dynamic_cast<const NBContainerElement *>(a.get());
                         const auto *right = dynamic_cast<const NBContainerElement *>(b.get());
                         return left && right && CompareElementNames(left->name(), right->name()) < 0;
                     });
}

} // namespace

void NBWindowController::saveElement(const std::shared_ptr<NBElement> &element)
{
    // Does nothing for a null element, without a notebook, or for a notebook without storage, so
    // callers need not test these first.
    if (element && m_notebook && m_notebook->storage())
        m_notebook->storage()->saveElement(element);
}

void NBWindowController::postUpdateNavigator(bool strong)
{
    QVariantMap info;
    // The key is put in only for a strong update; for an ordinary one it is absent rather than
    // false.
    if (strong)
        info.insert(QStringLiteral("strong"), true);
    platform::Center().postNotification(QStringLiteral("hfquilo.updateNavigator"), notice(), info);
}

// ---- New pages and sections ----

void NBWindowController::newPage(bool fromMenu)
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!section)
        return;
    // A command from a menu or button makes the page from the section's
    // default template; a default that can no longer be loaded is dropped.
    NBTemplate *sectionDefault = fromMenu ? TemplateForGuid(section->defaultTemplateGuid().value_or(QString())) : nullptr;
    int64_t index = -1;
    if (sectionDefault) {
        // A copy is handed over, so whatever the section does with its argument does not reach the
        // template that was found by GUID.
        NBTemplate used = *sectionDefault;
        index = section->makeNewPageFromTemplate(used);
        if (index < 0) {
            GiveAlert(QStringLiteral("Default template can't be used."),
                      QStringLiteral("The template \"%1\" had been set as the default for this section, but it can't "
                                     "be loaded. Change the default template in the format panel or with "
                                     "Page\u2192Templates.")
                          .arg(used.name()));
            section->setDefaultTemplateGuid(QString());
            saveElement(section);
        }
    }
    // The index is still negative when the command did not ask for the section's default, when no
    // such template was found, or when it failed to load. All three cases go on to the global
    // default and, failing that, to a blank page.
    if (index < 0)
        index = MakeNewPage(*section);
    if (index < 0)
        return;
    const auto made = std::dynamic_pointer_cast<NBPage>(section->children().at(size_t(index)));
    saveElement(made);
    SelectPage(made);
}

void NBWindowController::applyRecentTemplate(size_t index, bool toPage)
{
    NBTemplateLists &lists = NBTemplateLists::shared();
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    NBTemplateLibrary *library = TemplateLibrary();
    // The index must lie within the list as it is now: with 3 recent templates, 0 to 2 are
    // accepted and 3 does nothing.
    if (!section || !library || index >= lists.recentTemplates().size())
        return;
    // The template is copied out of the list, so it stays valid if noting it as recent rearranges
    // that list.
    const NBTemplate chosen = lists.recentTemplates()[index];
    // A template counts as recently used only if the library reports that it was applied or that
    // the page was made.
    if (toPage ? library->applyTemplate(*page, &chosen) : library->makeNewPageFromTemplate(*section, chosen))
        lists.noteRecentTemplate(chosen);
}

void NBWindowController::saveAsTemplate()
{
    NBNewTemplateDialog::createNewTemplate(QString(), true);
}

void NBWindowController::newGlobalTemplatePage()
{
    // newPage(false) passes over the section's own default and goes straight to the global one,
    // whereas newSectionTemplatePage calls newPage(true) to try the section's default first.
    if (NBPrefController::sharedInstance().defaultTemplate())
        newPage(false);
    else
        blankPage();
}

void NBWindowController::newSectionTemplatePage()
{
    const std::shared_ptr<NBPage> page = shownPage();
    NBSection *section = page ? page->section() : nullptr;
    if (section && section->defaultTemplateGuid())
        newPage(true);
    else
        blankPage();
}

void NBWindowController::blankPage()
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!section)
        return;
    const int64_t index = section->makeNewBlankPage();
    if (index < 1)
        return;
    const auto made = std::dynamic_pointer_cast<NBPage>(section->children().at(size_t(index)));
    SelectPage(made);
    saveElement(made);
}

void NBWindowController::duplicatePage()
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!section || !m_notebook)
        return;
    pageView()->setFocus(Qt::OtherFocusReason);
    // The archive is made before the step is opened and the copy created, so a failure here leaves
    // nothing to clean up.
    const std::optional<QString> archive = page->archive();
    if (!archive) {
        platform::SystemBeep();
        return;
    }
    // The result tells whether a step was really opened. Popping without asking would take off an
    // earlier, unrelated step when setUndo has returned false.
    const bool undoable = m_notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddPage, {section->guid()});
    const std::shared_ptr<NBPage> copy = section->createPage(QString(), QString(), false);
    // Read as from the clipboard: new GUIDs, dated now.
    if (!copy->loadArchive(*archive, nullptr, kArchiveSourceClipboard)) {
        // The copy is already in the section at this point, so it has to be taken out again before
        // the step is dropped.
        section->deletePage(copy);
        if (undoable)
            m_notebook->popUndo();
        platform::SystemBeep();
        return;
    }
    // The step was opened with the section's GUID alone, as the copy did not exist yet; the copy
    // is registered once its contents are loaded.
    if (undoable)
        NBSection::registerPageForUndo(*m_notebook, *copy);
    for (const std::shared_ptr<NBNote> &note : copy->notes())
        saveElement(note);
    saveElement(copy);
    saveElement(section);
    m_notebook->updateNavigator();
    SelectPage(copy);
}

void NBWindowController::newSection()
{
    if (!m_notebook)
        return;
    const size_t index = m_notebook->makeNewSection();
    // A position at or past the end of the children is treated as a failure, and the page shown
    // stays as it is.
    if (index >= m_notebook->children().size())
        return;
    const auto section = std::dynamic_pointer_cast<NBSection>(m_notebook->children().at(index));
    const std::vector<std::shared_ptr<NBPage>> pages = section ? section->pages() : std::vector<std::shared_ptr<NBPage>>();
    if (!pages.empty())
        SelectPage(pages.front());
}

// ---- Removing, copying and pasting ----

void NBWindowController::copyPage()
{
    pageView()->setFocus(Qt::OtherFocusReason);
    if (const std::shared_ptr<NBPage> page = shownPage())
        CopyPage(*page);
}

void NBWindowController::cutPage()
{
    // The copy is made first and stays on the clipboard even when deletePage then refuses, as it
    // does for the only page of a section.
    copyPage();
    deletePage();
}

void NBWindowController::deletePage()
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page)
        return;
    NormalizeUIState(page.get(), true);
    const auto section = std::dynamic_pointer_cast<NBSection>(page->parent());
    // The position is taken now because it can no longer be looked up once the page has left the
    // section.
    const std::optional<size_t> index = section ? IndexByIdentity(section->children(), page.get()) : std::nullopt;
    // A section keeps at least one page: the navigator has no place for an
    // empty one, and the window would have nothing to show.
    if (!index || section->children().size() < 2) {
        platform::SystemBeep();
        return;
    }
    section->deletePageWithUndo(page);
    postUpdateNavigator(true);
    const std::vector<std::shared_ptr<NBPage>> pages = section->pages();
    // Selects the page that moved into the freed place, or the new last page. Deleting index 1 of
    // 3 selects index 1, formerly the third page; deleting index 2 gives min(2, 1) = 1. An empty
    // list would make size() - 1 wrap around, which is why the test for two children has to come
    // first.
    SelectPage(pages.at(std::min(*index, pages.size() - 1)));
}

void NBWindowController::copySection()
{
    pageView()->setFocus(Qt::OtherFocusReason);
    const std::shared_ptr<NBPage> page = shownPage();
    if (const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr)
        CopySection(*section);
}

void NBWindowController::cutSection()
{
    // The copy is made before the question is asked, so cancelling keeps the section while the
    // copy stays on the clipboard. The argument true only changes the wording from "delete" to
    // "cut".
    copySection();
    deleteSection(true);
}

void NBWindowController::deleteSection(bool cutting)
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!section || !m_notebook)
        return;
    NormalizeUIState(section.get(), true);
    const QString verb = cutting ? QStringLiteral("cut") : QStringLiteral("delete");
    if (!OkToProceed(QStringLiteral("OK to %1 section?").arg(verb),
                     QStringLiteral("Are you sure you want to %1 the section \"%2\"? Click Cancel to keep the section.")
                         .arg(verb, section->safeName())))
        return;
    // As with a page, the position is needed after the deletion and can only be found before it.
    const std::optional<size_t> index = IndexByIdentity(m_notebook->children(), section.get());
    if (!index) {
        platform::SystemBeep();
        return;
    }
    m_notebook->deleteSection(section);
    postUpdateNavigator(true);
    const auto &sections = m_notebook->children();
    // Unlike the last page of a section, the last section of a notebook may be deleted; nothing is
    // selected then.
    if (sections.empty())
        return;
    // With 4 sections and the last one removed, min(3, 2) picks index 2. Removing index 0 picks
    // the section that moved up into its place.
    const auto shown = std::dynamic_pointer_cast<NBSection>(sections.at(std::min(*index, sections.size() - 1)));
    const std::vector<std::shared_ptr<NBPage>> pages = shown ? shown->pages() : std::vector<std::shared_ptr<NBPage>>();
    if (!pages.empty())
        SelectPage(pages.front());
}

// Returns true when the clipboard held one of the two kinds and the matching paste was called,
// which does not tell whether that paste succeeded. False means that nothing was done.
bool NBWindowController::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!data || !section || !m_notebook)
        return false;
    // The clipboard holds one of the two kinds alone (CopyPage, CopySection);
    // the page comes first as in the application's list of types.
    if (data->hasFormat(QLatin1String(kPagesPasteboardType))) {
        PastePage(QString::fromUtf8(data->data(QLatin1String(kPagesPasteboardType))));
        return true;
    }
    if (data->hasFormat(QLatin1String(kSectionsPasteboardType))) {
        PasteSection(QString::fromUtf8(data->data(QLatin1String(kSectionsPasteboardType))));
        return true;
    }
    return false;
}

// ---- Order, names and indentation ----

void NBWindowController::sortNotebookSections()
{
    if (!m_notebook)
        return;
    NormalizeUIState(shownPage().get(), false);
    // The step has to be opened while the sections are still in their old order, since that is the
    // order undo must bring back.
    m_notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameSortSections, {m_notebook->guid()});
    SortChildrenByName(*m_notebook);
    m_notebook->setDirty(true);
    postUpdateNavigator(true);
    NBNotebookManager::sharedInstance().forceElementLoad(m_notebook->guid());
}

void NBWindowController::sortSectionPages()
{
    const std::shared_ptr<NBPage> page = shownPage();
    const std::shared_ptr<NBElement> section = page ? page->parent() : nullptr;
    if (!section || !m_notebook)
        return;
    NormalizeUIState(page.get(), false);
    m_notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameSortPages, {section->guid()});
    SortChildrenByName(*section);
    // The sort rearranges the children directly and sets no flag itself, so the section is marked
    // dirty by hand before it is saved.
    section->setDirty(true);
    saveElement(section);
    postUpdateNavigator(true);
    NBNotebookManager::sharedInstance().forceElementLoad(section->guid());
}

void NBWindowController::renamePage()
{
    window()->navigatorView()->renamePage();
}

void NBWindowController::renameSection()
{
    window()->navigatorView()->renameSection();
}

void NBWindowController::cancelNavigatorOperation()
{
    window()->navigatorView()->cancelOperation();
}

void NBWindowController::updatePageNames()
{
    const std::shared_ptr<NBPage> shown = shownPage();
    const auto section = shown ? std::dynamic_pointer_cast<NBSection>(shown->parent()) : nullptr;
    if (!section || !m_notebook)
        return;
    const bool undoable = m_notebook->setUndo(NIL_UNDO_ID, kUndoWithChildren, kUndoNamePageTitle, {section->guid()});
    bool changed = false;
    for (const std::shared_ptr<NBPage> &page : section->pages()) {
        // The name is chosen in three stages: the title's text, then the present name, then
        // "Untitled". A title for which copyLumx() gives nothing counts as missing. A page called
        // "<Locked>" without title text therefore becomes "Untitled", and so does one whose title
        // reads exactly "<Locked>".
        QString name;
        if (const auto title = std::dynamic_pointer_cast<NBTextNote>(page->titleNote()); title && title->copyLumx())
            name = title->plainTextString();
        if (name.isEmpty())
            name = page->name();
        if (name.isEmpty() || name == LockedName())
            name = QStringLiteral("Untitled");
        // Pages whose name already matches are neither written nor counted, so running the command
        // a second time ends in the beep below.
        if (name != page->name()) {
            page->setName(name);
            saveElement(page);
            changed = true;
        }
    }
    if (!changed) {
        // Nothing renamed (a section without pages among them): no step stays.
        if (undoable)
            m_notebook->popUndo();
        platform::SystemBeep();
        return;
    }
    postUpdateNavigator(true);
}

void NBWindowController::changePageIndent(bool increase)
{
    const std::shared_ptr<NBPage> page = shownPage();
    // An indent of 0 cannot be reduced, and the test comes before the step is opened, so a refused
    // command leaves nothing to undo. No upper limit is set here.
    if (!page || !m_notebook || (!increase && page->indent() == 0))
        return;
    m_notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNamePageIndentation, {page->guid()});
    page->setIndent(increase ? page->indent() + 1 : page->indent() - 1);
    saveElement(page);
    postUpdateNavigator(false);
}

void NBWindowController::lockPage()
{
    // Only toggles the lock through setLockedForUI; this method opens no undo step and saves
    // nothing itself.
    if (const std::shared_ptr<NBPage> page = shownPage())
        page->setLockedForUI(!page->locked());
}

void NBWindowController::convertConflict()
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    m_notebook->setUndo(NIL_UNDO_ID, kUndoWithParentAndTree, kUndoNameConvertConflictPage, {page->guid()});
    page->setConflict(false);
    if (const qsizetype at = page->name().indexOf(ConflictMarker()); at > 0)
        page->setName(page->name().left(at));
    platform::Center().postNotification(QStringLiteral("hfquilo.externalRename"), notice(),
                                        {{QStringLiteral("renamedItem"), page->guid()}, {QStringLiteral("block"), true}});
    postUpdateNavigator(false);
    pageView()->unselectAll();
    // Only zidir that carry the conflict flag are changed and saved; the page follows last, with
    // its own flag cleared and its name shortened.
    for (const std::shared_ptr<NBNote> &note : page->notes()) {
        if (note->conflict()) {
            note->setConflict(false);
            saveElement(note);
        }
    }
    saveElement(page);
}

// ---- Page settings ----

void NBWindowController::snapToGrid()
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    m_notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameSnapToGrid, {page->guid()});
    page->setSnapToGrid(!page->snapToGrid());
    saveElement(page);
    // Posted after the page has its new setting, so a receiver that asks the page reads the new
    // value.
    platform::Center().postNotification(QStringLiteral("hfquilo.snapLineHeight"), page.get());
    updateToolbar();
}

void NBWindowController::setRuleLines(int32_t kind)
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page || !m_notebook)
        return;
    NormalizeUIState(page.get(), false);
    m_notebook->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameRuleLines, {page->guid()});
    page->setRuleLine(kind);
    saveElement(page);
    platform::Center().postNotification(QStringLiteral("hfquilo.snapLineHeight"), page.get());
    pageView()->update();
    NotifyNotebookChange(m_notebook, nullptr, QStringLiteral("hfquilo.ruleLines"), false);
}

void NBWindowController::insertSpace()
{
    pageView()->insertSpace();
}

void NBWindowController::insertInstantSpace(bool downward)
{
    pageView()->addInstantSpace(downward);
}

// Tells whether a command may be used. Actions without a rule here count as valid; only
// copySectionLink and the four caret styles can give false.
bool NBWindowController::validatePageCommand(const QString &action, QAction *item)
{
    NBPageView *view = pageView();
    if (action == QLatin1String("editTags"))
        return true;
    if (action == QLatin1String("copySectionLink"))
        return shownPage() != nullptr;
    // The insertion point's styles; a text being typed shows its own.
    static const QStringList caretFormats = {QStringLiteral("setBold"), QStringLiteral("setItalic"),
                                             QStringLiteral("setUnderline"), QStringLiteral("setStrike")};
    // While a note is being typed in, this branch is skipped: the command is valid and the item's
    // check mark is not touched.
    if (caretFormats.contains(action) && !view->typingNote()) {
        // The item may be null, in which case only the answer is given and no check mark is set.
        if (item) {
            item->setCheckable(true);
            item->setChecked(view->caretStyleChecked(NBMenuBar::tag(*item)));
        }
        return view->caretFormatsApply();
    }
    return true;
}
