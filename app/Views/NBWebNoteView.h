#pragma once

#include "Views/NBNoteView.h"
#include "Views/NBWebView.h"
#include "WebView.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

class NBWebNote;
class NBWebPageContainerView;
class QLineEdit;
class QToolButton;

// The view of a web note: the live page of the note's address with a bar
// above it (back and forward, an address line that shows the loading
// progress or the page's title and address, and a button that stops or
// reloads), in a frame that says so when the page failed to load. It loads
// the address when it is made and shows the page at the note's
// magnification. Without a web engine it draws a message and the address.
class NBWebNoteView : public NBNoteView, public platform::WebNavigationDelegate
{
    Q_OBJECT

public:
    static constexpr double kMinimumSide = 300;
    // The gap a new note without a size leaves to the visible area's edges.
    static constexpr double kEdgeGap = 8;

    // The view of a new or shown web note at the position (see
    // NBNoteView::viewForNote). A note without size takes the default size
    // for web notes, else the room to the visible area's right and bottom
    // edges, at least kMinimumSide each way.
    static NBWebNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);
    ~NBWebNoteView() override;

    QSizeF minimumSize() const override { return QSizeF(kMinimumSide, kMinimumSide); }
    // The page sets its own cursors.
    bool managesCursor() const override { return m_webView != nullptr; }
    void becomeFirstResponder(int32_t mode) override;
    void deleteNoteView() override;
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

    // The folder a local page at the address (its URL) may read: none for an
    // empty address, the URL itself for one ending in "/", the URL's folder
    // for an ".html" file, else the URL itself.
    static std::optional<QUrl> baseUrl(const QString &address, const QUrl &url);

    // The address line shows the address.
    void setData(const QString &url);
    // Loads the note's address; a local one in a fresh web view when asked.
    void goHome(bool freshView);
    void goBack();
    void goForward();
    // Opens the page shown in the desktop's browser; beeps without one.
    void openInBrowser();
    // Stops a page that loads, else loads the page shown again.
    void takeAction();
    // Shows the page at the note's magnification.
    void zoomChanged();

    // The web view; null without a web engine.
    NBWebView *webView() const { return m_webView; }
    const QUrl &currentUrl() const { return m_currentUrl; }
    void setCurrentUrl(const QUrl &url) { m_currentUrl = url; }
    bool loadInProgress() const { return m_loadInProgress; }
    bool loadFailed() const { return m_loadFailed; }
    QString addressText() const;
    // Shows the progress of the page that loads, in whole percents.
    void updateProgress();

    void webViewDidStartNavigation() override;
    void webViewDidFinishNavigation() override;
    void webViewDidFailNavigation() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void layoutContent() override;

private:
    explicit NBWebNoteView(const std::shared_ptr<NBNote> &note);

    NBWebNote &webNote() const;
    // Makes the bar and the frame with a placeholder for the page.
    void loadInterface();
    // Puts a new web view in the frame in place of what it shows.
    bool setupView();
    void finishNavigation();
    void updateHistoryButtons();

    NBWebPageContainerView *m_containerView = nullptr;
    QToolButton *m_goBackButton = nullptr;
    QToolButton *m_goForwardButton = nullptr;
    QToolButton *m_actionButton = nullptr;
    QLineEdit *m_addressField = nullptr;
    QPointer<NBWebView> m_webView;
    QTimer m_progressTimer;
    QUrl m_currentUrl;
    uint64_t m_percentProgress = 0;
    bool m_loadInProgress = false;
    bool m_loadFailed = false;
};
