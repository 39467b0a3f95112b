#pragma once

#include "BWPropertyView.h"
#include "BWToolbarSegments.h"
#include "Views/NBFormatDomains.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class NBLumaretDocument;
class NBPage;
class NBWorkbenchOwner;
class QScrollArea;

namespace platform {
struct Notification;
}

// The workbench's format pane, the inspector of a notebook window: a bar of
// domain tabs for what is selected in the window (text, paragraph, list,
// table, picture, note, page, section, notebook, or "Locked") above the
// panels of the chosen domain, each open or closed as the user left it.
//
// It reads the window's selection on "lmb.selectionPriorityChange" (any
// object) and "hfquilo.selectedZidir" (its window), rebuilds the tabs when
// the kind of selection changed and otherwise tells the panels shown to
// refresh by posting "lmb.selectionChange" for the page's notebook with the
// text document as object. Notices it causes itself while posting are
// ignored. The domain chosen is remembered for each kind of selection, and
// the open state of each panel (by nib name) for the window and, through the
// "formatOpenStatus" preference, for every later window.
//
// Main thread only.
class NBWorkbenchFormatVC : public QWidget, public BWPropertyViewDelegate, public BWToolbarSegmentsDelegate
{
    Q_OBJECT

public:
    static constexpr int kTabBarHeight = 21;

    explicit NBWorkbenchFormatVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchFormatVC() override;

    // The domain shown (kFormatDomainNone for none).
    uint32_t domain() const { return m_domain; }
    const std::shared_ptr<NBPage> &page() const { return m_page; }
    NBLumaretDocument *document() const { return m_document; }
    NBWorkbenchOwner *windowController() const { return m_windowController; }
    uint64_t selectionMask() const { return m_selectionMask; }
    const QStringList &domainNames() const { return m_domainNames; }
    const std::vector<uint32_t> &domainNumbers() const { return m_domainNumbers; }
    const std::vector<uint32_t> &viewIds() const { return m_viewIds; }
    BWToolbarSegments *domainControl() const { return m_domainControl; }
    BWPropertyView *propertyView() const { return m_propertyView; }

    // Shows the domain's tab with the view's panel open (kFormatViewNone: no
    // particular panel); a panel not among the domain's does nothing more.
    void selectDomain(uint32_t domain, uint32_t view);
    // Reads the window's selection; the notice is none when asked directly.
    void selectionChanged(const platform::Notification *notice);
    // Whether a colour well of the panels is the colour panel's.
    bool isColorWellActive() const;
    void deactivateColorWells();

    // BWPropertyViewDelegate.
    uint64_t numberOfLevelsInPropertyView(BWPropertyView &view) override;
    BWViewController *controllerForLevel(BWPropertyView &view, uint64_t level) override;
    std::optional<QString> nameForLevel(BWPropertyView &, uint64_t) override { return std::nullopt; }
    bool propertyViewShouldDrawTopLine(BWPropertyView &) override { return false; }
    bool shouldOpenLevel(BWPropertyView &view, uint64_t level) override;
    void didOpenLevel(BWPropertyView &view, uint64_t level) override;
    void didCloseLevel(BWPropertyView &view, uint64_t level) override;
    void didMoveToWindow(BWPropertyView &view, QWidget *window) override;

    // BWToolbarSegmentsDelegate.
    QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &bar) override;
    void tabWasSelected(uint64_t index, BWToolbarSegments &bar) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Whether the domains must be rebuilt for the selection; stores the new
    // mask and single note, and the new document in newDocument.
    bool hasDomainChanged(const std::shared_ptr<NBPage> &page, size_t selectedCount,
                          NBLumaretDocument *&newDocument);
    void installDomains();
    void setViewIds();
    FormatPanelContext panelContext() const;
    QString nibOfLevel(uint64_t level) const;
    void storeOpenState(const QString &nibName, bool open);
    // Tells the panels shown to refresh, ignoring the notice on its way back.
    void notifyPanels();
    // An undo of the page's notebook (or any, with no page) reads the
    // selection anew.
    void invalidate(const platform::Notification &notice);
    void shutDown(const platform::Notification &notice);
    void *windowNotice() const;

    NBWorkbenchOwner *m_windowController;
    BWToolbarSegments *m_domainControl;
    QScrollArea *m_scrollArea;
    BWPropertyView *m_propertyView;
    NBLumaretDocument *m_document = nullptr;
    std::shared_ptr<NBPage> m_page;
    uint64_t m_selectionMask = 0;
    size_t m_selectionCount = 0;
    uint32_t m_domain = kFormatDomainNone;
    int32_t m_singleNoteType = 0;
    QString m_singleNoteGuid;
    std::vector<uint32_t> m_viewIds;
    QVariantMap m_openStatus;
    QHash<uint64_t, uint32_t> m_selectedDomains;
    QStringList m_domainNames;
    std::vector<uint32_t> m_domainNumbers;
    QHash<uint32_t, int64_t> m_domainMap;
    bool m_notifyingPanels = false;
    bool m_inWindow = false;
};
