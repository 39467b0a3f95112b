/*
 * Decides which format tabs and panels suit the current selection. Notices reach selectionChanged,
 * where hasDomainChanged boils the selection down to a mask. If something relevant changed,
 * installDomains rebuilds the tabs and tabWasSelected works out the view ids and reloads the
 * property view, which calls back for its panels; otherwise the existing panels are only notified.
 * The page, document and mask must therefore be set before the tabs are installed. Which panels
 * are open is remembered by nib name, in this pane and in the preferences.
 */
#include "Views/NBWorkbenchFormatVC.h"

#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "FormatPanelControllers/NBFormatPanelTable.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "OtherSources/colorPanelClient.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchOwner.h"

#include "BWKernel.h"
#include "LBPaneEditor.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwSharedPanels.h"
#include "bwUISupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QScrollArea>

#include <algorithm>

namespace {

// The tab bar's margins in the pane.
constexpr int kTabBarMargin = 8;
constexpr int kTabBarTop = 6;

// Climbs from page to section to notebook; a missing parent on the way, or a null page, gives
// null.
NBNotebook *NotebookOfPage(const NBPage *page)
{
    const NBElement *section = page ? page->parent().get() : nullptr;
    return section ? dynamic_cast<NBNotebook *>(section->parent().get()) : nullptr;
}

} // namespace

NBWorkbenchFormatVC::NBWorkbenchFormatVC(NBWorkbenchOwner *owner, QWidget *parent)
    : QWidget(parent), m_windowController(owner), m_domainControl(new BWToolbarSegments(this)),
      m_scrollArea(new QScrollArea(this)), m_propertyView(new BWPropertyView)
{
    m_domainControl->setDelegate(this);
    m_domainControl->setSelectStyle(BWSegmentStyle::One);
    // Capsule ends draw the titles in the small font: four long ones fit.
    m_domainControl->setRoundEndcaps(true);
    m_domainControl->awakeFromNib();
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the property view's size alone, so resizeEvent has to set its width.
    m_scrollArea->setWidgetResizable(false);
    m_propertyView->setDelegate(this);
    m_propertyView->setWindowController(dynamic_cast<QObject *>(owner));
    m_scrollArea->setWidget(m_propertyView);

    platform::NotificationCenter &center = platform::Center();
    const auto readSelection = [this](const platform::Notification &notice) { selectionChanged(&notice); };
    center.addObserver(this, QStringLiteral("lmb.selectionPriorityChange"), nullptr, readSelection);
    // Without an owner there is no window to filter by, so these two observers are left out.
    if (owner) {
        center.addObserver(this, QStringLiteral("hfquilo.selectedZidir"), windowNotice(), readSelection);
        // Once the owner is forgotten, selectionChanged returns at once and windowNotice gives
        // null.
        center.addObserver(this, QStringLiteral("hfquilo.closeWindow"), windowNotice(),
                           [this](const platform::Notification &) { m_windowController = nullptr; });
    }
    center.addObserver(this, QStringLiteral("lmb.docClosing"), nullptr,
                       [this](const platform::Notification &notice) { shutDown(notice); });
    center.addObserver(this, QStringLiteral("hfquilo.undo"), nullptr,
                       [this](const platform::Notification &notice) { invalidate(notice); });
    // A well that just took the colour panel names itself: only others let go.
    center.addObserver(this, QStringLiteral("hfquilo.deactColor"), nullptr,
                       [this](const platform::Notification &notice) {
                           QObject *active = ActiveColorWell(m_propertyView);
                           // A notice without an object makes the active well let go in any case.
                           if (!notice.object || notice.object != static_cast<void *>(active))
                               deactivateColorWells();
                       });
}

NBWorkbenchFormatVC::~NBWorkbenchFormatVC()
{
    // The observers capture this pane. The delegates are cleared as well, because child widgets
    // are destroyed only after this body has run and must not call back into it.
    platform::Center().removeObserver(this);
    m_propertyView->setDelegate(nullptr);
    m_domainControl->setDelegate(nullptr);
}

// The object that identifies this window in notices, used both to filter those observed and to
// mark those posted.
void *NBWorkbenchFormatVC::windowNotice() const
{
    return m_windowController ? m_windowController->notebookWindow() : nullptr;
}

void NBWorkbenchFormatVC::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A pane 294 wide leaves the bar 294 - 2 * 8 = 278.
    const int barWidth = std::max(0, width() - 2 * kTabBarMargin);
    // A change of height alone does not reload the tabs. After a reload the current domain's tab
    // is selected again, unless the domain has none.
    if (m_domainControl->width() != barWidth) {
        m_domainControl->setGeometry(kTabBarMargin, kTabBarTop, barWidth, kTabBarHeight);
        m_domainControl->reloadTabs();
        if (const int64_t index = m_domainMap.value(m_domain, -1); index >= 0)
            m_domainControl->selectTab(index);
    }
    const int top = kTabBarTop + kTabBarHeight + kTabBarTop;
    m_scrollArea->setGeometry(0, top, width(), std::max(0, height() - top));
    // Only the width follows the viewport; the height stays as the property view has it.
    m_propertyView->resize(m_scrollArea->viewport()->width(), m_propertyView->height());
}

// The colour panel taking the focus leaves its well active.
void NBWorkbenchFormatVC::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    if (SharedColorPanelExists() && QApplication::activeWindow() == SharedColorPanel())
        return;
    deactivateColorWells();
}

// ---- The selection ----

void NBWorkbenchFormatVC::selectionChanged(const platform::Notification *notice)
{
    // Ignores what arrives while notifyPanels is running, since panels may answer with notices of
    // their own, and does nothing while the pane is outside a window or its owner is gone.
    if (m_notifyingPanels || !m_inWindow || !m_windowController)
        return;
    NBPageView *pageView = m_windowController->pageView();
    const std::shared_ptr<NBPage> page = pageView ? pageView->page() : nullptr;
    // A notice that names another notebook is ignored, while one that names none is followed. A
    // null notice is a direct request to refresh.
    if (notice) {
        NBNotebook *named = NotebookOfNotice(notice->userInfo);
        if (named && named != NotebookOfPage(page.get()))
            return;
    }
    // Released before panels are rebuilt or notified, so that they do not go on using properties
    // gathered for the earlier selection.
    NBPropertyCache::sharedInstance().releaseProperties();
    const size_t selectedCount = pageView ? pageView->selectedZidir().size() : 0;
    NBLumaretDocument *newDocument = nullptr;
    if (hasDomainChanged(page, selectedCount, newDocument)) {
        // Stored only now because hasDomainChanged compares against the old values. The other
        // branch needs no update: a different page or document always counts as a change.
        m_page = page;
        m_document = newDocument;
        installDomains();
    } else {
        notifyPanels();
    }
    // The property cache is shared, so only the active window's pane points it at a document.
    if (isActiveWindow())
        NBPropertyCache::sharedInstance().updatePanelsForDocument(m_document);
}

// More than a question: it also stores the new mask, selection count and single note, so asking
// twice about one change can answer false the second time. The first case that applies wins:
// locked notebook or section, locked page, text note with the focus, then the selected notes. The
// page and document are left for the caller to store.
bool NBWorkbenchFormatVC::hasDomainChanged(const std::shared_ptr<NBPage> &page, size_t selectedCount,
                                           NBLumaretDocument *&newDocument)
{
    bool changed = false;
    if (page != m_page) {
        changed = true;
        m_singleNoteGuid.clear();
    }
    NBPageView *pageView = m_windowController->pageView();
    const auto *section = page ? dynamic_cast<const NBSection *>(page->parent().get()) : nullptr;
    const NBNotebook *notebook = NotebookOfPage(page.get());
    uint64_t mask = 0;
    if ((notebook && notebook->isLocked()) || (section && section->isLocked())) {
        mask = kSelectionLockedContainer;
    } else if (page && page->locked()) {
        mask = kSelectionPageDomains;
    } else if (auto *textView = pageView ? qobject_cast<NBLumaretView *>(pageView->window()->focusWidget()) : nullptr;
               textView && textView->note()) {
        // focusWidget gives the window's own last focus, so the note being edited still counts
        // while another window is active.
        NBTextNote *note = textView->note();
        newDocument = note->document();
        m_singleNoteType = note->noteType();
        m_singleNoteGuid = note->guid();
        if (!newDocument || newDocument->isLocked()) {
            mask = kSelectionPageDomains;
        } else {
            // A document still loading is made active before its editor is asked for the selection
            // mask.
            if (newDocument->isLoading())
                newDocument->setActive(true);
            mask = newDocument->activeEditor().selectionMask() | kSelectionNoteDomain;
            const std::shared_ptr<NBNote> typing = pageView->typingNote();
            if (typing && typing->noteType() == kNoteTypeTitle)
                mask |= kSelectionTitleNote;
        }
    }
    if (newDocument != m_document)
        changed = true;
    // Going from two selected notes to three counts as a change even if the kind of selection
    // stays the same.
    if (selectedCount != m_selectionCount) {
        changed = true;
        m_selectionCount = selectedCount;
    }
    // Still zero means that no lock applied and no text note has the focus, so the selected notes
    // decide. An empty selection leaves just the page domains.
    if (mask == 0) {
        mask = kSelectionPageDomains;
        const std::vector<std::shared_ptr<NBNote>> selected =
            pageView ? pageView->selectedZidir() : std::vector<std::shared_ptr<NBNote>>();
        if (!selected.empty()) {
            mask |= kSelectionNoteDomain;
            for (const std::shared_ptr<NBNote> &note : selected)
                mask |= SelectionNoteTypeBit(note->noteType());
        }
        // These describe exactly one note; with none or several they become 0 and an empty guid.
        m_singleNoteType = selected.size() == 1 ? selected.front()->noteType() : 0;
        m_singleNoteGuid = selected.size() == 1 ? selected.front()->guid() : QString();
    }
    // Only the kind is compared, so a finer difference in the mask is stored but does not rebuild
    // the tabs by itself.
    if (SelectionKind(mask) != SelectionKind(m_selectionMask))
        changed = true;
    m_selectionMask = mask;
    return changed;
}

// Rebuilds the tabs for the stored page and mask, then selects one and loads its panels. Without a
// page there are no domains.
void NBWorkbenchFormatVC::installDomains()
{
    const std::vector<uint32_t> domains =
        m_page ? DomainsForSelection(m_selectionMask, m_page->lockReason()) : std::vector<uint32_t>();
    // Prefers the domain last used with this kind of selection, then the current one. If the
    // wanted domain is third in the list the index is 2; if it is not offered, the first tab is
    // taken.
    const uint32_t wanted = m_selectedDomains.value(SelectionKind(m_selectionMask), m_domain);
    const auto found = std::find(domains.begin(), domains.end(), wanted);
    const int64_t index = found == domains.end() ? 0 : found - domains.begin();

    m_domainNames.clear();
    m_domainMap.clear();
    // The list and the map are inverses: m_domainNumbers turns a tab index into a domain,
    // m_domainMap a domain into its index. They and the names are filled before reloadTabs, which
    // needs the titles from tabsForSegments.
    m_domainNumbers = domains;
    for (size_t i = 0; i < domains.size(); ++i) {
        m_domainNames.append(DomainTitle(domains[i], domains.size()));
        m_domainMap.insert(domains[i], int64_t(i));
    }
    m_domainControl->reloadTabs();
    if (domains.empty()) {
        m_domainControl->selectTab(-1);
        // Index 0 lies outside the empty list, so the domain becomes kFormatDomainNone and the old
        // panels are cleared by the same route.
        tabWasSelected(0, *m_domainControl);
        return;
    }
    m_domainControl->selectTab(index);
    tabWasSelected(uint64_t(index), *m_domainControl);
}

QList<BWSegmentContent> NBWorkbenchFormatVC::tabsForSegments(BWToolbarSegments &)
{
    QList<BWSegmentContent> tabs;
    for (const QString &name : m_domainNames)
        tabs.append(name);
    return tabs;
}

// Makes the tab's domain current and remembers it for this kind of selection, whether the user or
// installDomains chose it. The panels are reloaded even if the domain is unchanged, because the
// selection behind them may differ.
void NBWorkbenchFormatVC::tabWasSelected(uint64_t index, BWToolbarSegments &)
{
    const uint32_t previous = m_domain;
    m_domain = index < m_domainNumbers.size() ? m_domainNumbers[index] : kFormatDomainNone;
    m_selectedDomains.insert(SelectionKind(m_selectionMask), m_domain);
    if (m_domain != previous)
        platform::Center().postNotification(QStringLiteral("hfquilo.domainChange"), windowNotice());
    // The ids come first, since the reload asks for the number of levels and their controllers
    // from them.
    setViewIds();
    m_propertyView->reloadProperties();
    notifyPanels();
}

void NBWorkbenchFormatVC::notifyPanels()
{
    // Keeps selectionChanged from being entered again by notices that come back during this call.
    m_notifyingPanels = true;
    NotifyNotebookChange(NotebookOfPage(m_page.get()), static_cast<LBDocument *>(m_document),
                         QStringLiteral("lmb.selectionChange"), false);
    m_notifyingPanels = false;
}

// ---- The panels ----

FormatPanelContext NBWorkbenchFormatVC::panelContext() const
{
    FormatPanelContext context;
    context.mask = m_selectionMask;
    context.singleNoteType = m_singleNoteType;
    context.advancedUser = g_advancedUser;
    // Without a page the lock, sharing and recording fields keep their defaults.
    if (!m_page)
        return context;
    context.pageLocked = m_page->locked();
    if (const auto *section = dynamic_cast<const NBSection *>(m_page->parent().get()))
        context.sectionUserLocked = section->userLocked();
    if (const NBNotebook *notebook = NotebookOfPage(m_page.get())) {
        context.sharedNotebook = notebook->masterLocator().has_value();
        context.notebookUserLocked = notebook->userLocked();
    }
    if (m_singleNoteType == kNoteTypeAudio || m_singleNoteType == kNoteTypeVideo) {
        // The empty guid is ruled out so that a missing single note cannot match a recorder that
        // reports an empty guid too.
        const NBRecordingHost *recorder = RecordingHost();
        context.noteRecording = recorder && !m_singleNoteGuid.isEmpty()
                                && recorder->recordingNoteGuid() == m_singleNoteGuid;
        const NBNotebook *notebook = NotebookOfPage(m_page.get());
        const auto note = notebook ? std::dynamic_pointer_cast<NBVideoNote>(
                                         notebook->elementForGuid(m_singleNoteGuid, kElementNote))
                                   : nullptr;
        context.noteHasCheckpoints = note && !note->checkpoints().empty();
    }
    return context;
}

// Fixes the panels of the current domain. A level is an index into this list until it is set
// again.
void NBWorkbenchFormatVC::setViewIds()
{
    m_viewIds = ViewIdsForDomain(m_domain, panelContext());
}

uint64_t NBWorkbenchFormatVC::numberOfLevelsInPropertyView(BWPropertyView &)
{
    return m_viewIds.size();
}

BWViewController *NBWorkbenchFormatVC::controllerForLevel(BWPropertyView &, uint64_t level)
{
    if (level >= m_viewIds.size())
        return nullptr;
    // The raw pointer hands the panel over to the caller; this pane keeps no reference to it.
    return MakeFormatPanel(m_viewIds[level], m_page, m_document).release();
}

// The nib name is the key for the open state, so the state follows a panel even when its level
// changes. It is empty for a level or view without a descriptor.
QString NBWorkbenchFormatVC::nibOfLevel(uint64_t level) const
{
    const NBFormatViewDescriptor *descriptor =
        level < m_viewIds.size() ? FormatViewDescriptor(m_viewIds[level]) : nullptr;
    return descriptor ? QString::fromLatin1(descriptor->nibName) : QString();
}

// Asks this pane's own record first, then the preferences, then the descriptor's default, so an
// earlier choice here outweighs one made in another window. The level must be one that
// numberOfLevelsInPropertyView covers.
bool NBWorkbenchFormatVC::shouldOpenLevel(BWPropertyView &, uint64_t level)
{
    const QString nib = nibOfLevel(level);
    if (const auto found = m_openStatus.constFind(nib); found != m_openStatus.cend())
        return found->toBool();
    const QVariantMap &remembered = NBPrefController::sharedInstance().formatOpenStatus();
    if (const auto found = remembered.constFind(nib); found != remembered.cend())
        return found->toBool();
    const NBFormatViewDescriptor *descriptor = FormatViewDescriptor(m_viewIds[level]);
    return descriptor && descriptor->openByDefault;
}

void NBWorkbenchFormatVC::storeOpenState(const QString &nibName, bool open)
{
    // Panels without a name would all share one entry, so they are not recorded.
    if (nibName.isEmpty())
        return;
    m_openStatus.insert(nibName, open);
    NBPrefController::sharedInstance().formatOpenStatus().insert(nibName, open);
}

void NBWorkbenchFormatVC::didOpenLevel(BWPropertyView &, uint64_t level)
{
    storeOpenState(nibOfLevel(level), true);
}

void NBWorkbenchFormatVC::didCloseLevel(BWPropertyView &, uint64_t level)
{
    storeOpenState(nibOfLevel(level), false);
}

// Entering a window reads the selection afresh, as notices were ignored until then. Leaving drops
// the page and document, so on return the page counts as new and the tabs are rebuilt.
void NBWorkbenchFormatVC::didMoveToWindow(BWPropertyView &, QWidget *window)
{
    m_inWindow = window != nullptr;
    if (window) {
        selectionChanged(nullptr);
        return;
    }
    m_page.reset();
    m_document = nullptr;
    platform::Center().postNotification(QStringLiteral("hfquilo.domainChange"), windowNotice());
}

// Brings a domain to the front with the given view open. Without a page the selection is read
// first, so that the tabs exist to choose from.
void NBWorkbenchFormatVC::selectDomain(uint32_t domain, uint32_t view)
{
    if (!m_page)
        selectionChanged(nullptr);
    const NBFormatViewDescriptor *descriptor = FormatViewDescriptor(view);
    if (domain == m_domain) {
        if (!descriptor)
            return;
        const auto found = std::find(m_viewIds.begin(), m_viewIds.end(), view);
        if (found == m_viewIds.end())
            return;
        const uint64_t level = uint64_t(found - m_viewIds.begin());
        // The toggle would close an open level, so it is used only on a closed one.
        if (!m_propertyView->isLevelOpen(level)) {
            storeOpenState(QString::fromLatin1(descriptor->nibName), true);
            m_propertyView->toggleLevelOpen(level);
        }
        return;
    }
    // The panel is not built yet, so it is only marked open; shouldOpenLevel finds the mark during
    // the reload that tabWasSelected starts. The preferences are not touched here.
    if (descriptor)
        m_openStatus.insert(QString::fromLatin1(descriptor->nibName), true);
    const int64_t index = m_domainMap.value(domain, -1);
    if (index < 0)
        return;
    m_domainControl->selectTab(index);
    tabWasSelected(uint64_t(index), *m_domainControl);
}

// ---- Colour wells, undo and closing ----

bool NBWorkbenchFormatVC::isColorWellActive() const
{
    return ActiveColorWell(m_propertyView) != nullptr;
}

void NBWorkbenchFormatVC::deactivateColorWells()
{
    // Goes on until no well is active. If the same well is still active after the panel was
    // dismissed, the loop stops rather than run forever.
    while (QWidget *well = ActiveColorWell(m_propertyView)) {
        DismissColorPanel();
        if (ActiveColorWell(m_propertyView) == well) {
            BW_ASSERT_FAILED("Deactivate failed");
            break;
        }
    }
}

void NBWorkbenchFormatVC::invalidate(const platform::Notification &notice)
{
    if (!m_inWindow)
        return;
    // An undo in another notebook is ignored; while no page is held, every undo leads to a new
    // reading.
    if (m_page && notice.object != static_cast<void *>(NotebookOfPage(m_page.get())))
        return;
    // Forgetting the page makes it count as changed, so the panels are rebuilt from the state
    // after the undo instead of only being notified.
    m_document = nullptr;
    m_page.reset();
    selectionChanged(nullptr);
}

void NBWorkbenchFormatVC::shutDown(const platform::Notification &notice)
{
    // Compared as an LBDocument address, because a base class pointer can differ from the derived
    // one once both are void pointers. The document is not owned here, so the pointer is dropped
    // when it closes.
    if (m_document && notice.object == static_cast<void *>(static_cast<LBDocument *>(m_document)))
        m_document = nullptr;
}
