#pragma once

#include "LBTextServices.h"

#include <functional>

// The text services of the engine itself: the find code's state and
// searches, and the panes' display. They answer while no other services are
// installed.
class LBEngineTextServices : public LBTextServices
{
public:
    LBFindKind lastFindKind() override;
    QString findString() override;
    QString replacementString() override;
    uint32_t findOptions() override;
    bool findNext(LBDocument *document, Pane *pane, uint32_t extraOptions) override;
    bool findPrevious(LBDocument *document, Pane *pane, uint32_t extraOptions) override;
    void setFindTextOnly(bool textOnly) override { m_findTextOnly = textOnly; }
    void showSelection(LBDocument *document, Pane *pane) override;
    void beep() override;
    void closeAllPanes(LBDocument *document) override;
    void redrawAfterEdit(LBDocument *document) override;
    bool findBrokenLink(LBDocument *document, Pane *pane, bool forward) override;
    void setLastFind(LBFindKind kind, uint32_t knotIndex) override;
    void restartLinkScan(LBDocument *document) override;
    void startBackgroundSpellCheck(LBDocument *document) override;
    std::unique_ptr<LBBackgroundOperation> wordCountOperation(LBDocument *document, int32_t start, int32_t end,
                                                              QObject *context,
                                                              std::function<void(const QVariantMap &)> report) override;
    void clearSpelling(LBDocument *document) override;
    // The spelling panel, once made, shows the interactive check's words.
    void showBadWord(const QString &word) override;
    void setBadWordPanel(std::function<void(const QString &)> panel) { m_badWordPanel = std::move(panel); }
    // The application's inspector, once installed, shows format domains.
    void selectFormatDomain(int32_t domain) override;
    void setFormatDomainHandler(std::function<void(int32_t)> handler) { m_formatDomainHandler = std::move(handler); }

private:
    bool m_findTextOnly = false;
    std::function<void(const QString &)> m_badWordPanel;
    std::function<void(int32_t)> m_formatDomainHandler;
};

// The one instance.
LBEngineTextServices *EngineTextServices();
