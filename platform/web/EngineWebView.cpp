#include "web/EngineWebView.h"

#include <QEvent>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <utility>

namespace platform {

namespace {

// Refuses the local files a page was not granted, its own document included:
// the engine itself has no notion of one readable folder.
class ReadGuard : public QWebEngineUrlRequestInterceptor
{
public:
    void setReadAccess(const QUrl &readAccess) { m_readAccess = readAccess; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!MayReadLocally(info.requestUrl(), m_readAccess))
            info.block(true);
    }

private:
    QUrl m_readAccess;
};

// Hears a mouse press in the page before the page does. The engine draws
// into a child widget of its view, made when the page first shows, so the
// watcher follows the children as they come.
class PressWatcher : public QObject
{
public:
    explicit PressWatcher(QWidget &view) { watch(view); }

    std::function<void()> handler;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(*child);
        } else if (event->type() == QEvent::MouseButtonPress && handler) {
            handler();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget &widget)
    {
        widget.installEventFilter(this);
        for (QWidget *child : widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            watch(*child);
    }
};

// The title the engine gives a page without one is its address.
bool TitleIsAddress(const QString &title, const QUrl &url)
{
    return title == url.toString() || title == url.toDisplayString() ||
           title == url.toString(QUrl::RemoveScheme).mid(2) || title == url.fileName();
}

class EngineWebView final : public WebView
{
public:
    explicit EngineWebView(QWebEngineProfile &profile)
    {
        m_view = new QWebEngineView;
        auto *page = new QWebEnginePage(&profile, m_view);
        QWebEngineSettings *settings = page->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        page->setUrlRequestInterceptor(&m_guard);
        m_view->setPage(page);
        m_presses = std::make_unique<PressWatcher>(*m_view);
        QObject::connect(page, &QWebEnginePage::loadingChanged, m_view,
                         [this](const QWebEngineLoadingInfo &info) { loadingChanged(info); });
        QObject::connect(page, &QWebEnginePage::loadProgress, m_view, [this](int percent) { m_progress = percent; });
        QObject::connect(page, &QWebEnginePage::urlChanged, m_view, [this](const QUrl &url) { m_url = url; });
    }

    ~EngineWebView() override
    {
        m_delegate = nullptr;
        if (m_view) {
            // Nothing the page does on its way out reaches this object,
            // which is going.
            m_view->page()->disconnect(m_view);
            m_view->page()->setUrlRequestInterceptor(nullptr);
            delete m_view;
        }
    }

    QWidget &widget() override { return *m_view; }
    void setNavigationDelegate(WebNavigationDelegate *delegate) override { m_delegate = delegate; }
    void setPressHandler(std::function<void()> handler) override { m_presses->handler = std::move(handler); }

    void load(const QUrl &url) override
    {
        m_guard.setReadAccess(QUrl());
        m_view->load(url);
    }

    void loadFile(const QUrl &url, const QUrl &readAccess) override
    {
        m_guard.setReadAccess(readAccess);
        m_view->load(url);
    }

    void goBack() override { m_view->back(); }
    void goForward() override { m_view->forward(); }
    void stopLoading() override { m_view->stop(); }
    void reload() override { m_view->reload(); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view->history()->canGoForward(); }
    double estimatedProgress() const override { return m_progress / 100.0; }

    QString title() const override
    {
        const QString title = m_view->title();
        return m_failed || TitleIsAddress(title, m_url) ? QString() : title;
    }

    QUrl url() const override { return m_url; }
    void setMagnification(double magnification) override { m_view->setZoomFactor(magnification); }
    double magnification() const override { return m_view->zoomFactor(); }
    void copy() override { m_view->triggerPageAction(QWebEnginePage::Copy); }

private:
    void loadingChanged(const QWebEngineLoadingInfo &info)
    {
        const QWebEngineLoadingInfo::LoadStatus status = info.status();
        if (status == QWebEngineLoadingInfo::LoadStartedStatus) {
            // The address being loaded, before the engine commits to it.
            m_url = info.url();
            m_progress = 0;
            m_failed = false;
            if (m_delegate)
                m_delegate->webViewDidStartNavigation();
            return;
        }
        m_failed = status == QWebEngineLoadingInfo::LoadFailedStatus || info.isErrorPage();
        if (!m_delegate)
            return;
        if (m_failed)
            m_delegate->webViewDidFailNavigation();
        else
            m_delegate->webViewDidFinishNavigation();
    }

    QPointer<QWebEngineView> m_view;
    ReadGuard m_guard;
    std::unique_ptr<PressWatcher> m_presses;
    WebNavigationDelegate *m_delegate = nullptr;
    // The page's address, the one being loaded from the start of its load.
    QUrl m_url;
    int m_progress = 0;
    // The engine shows its own page for a failed load, with a title of its own.
    bool m_failed = false;
};

} // namespace

std::unique_ptr<WebView> MakeEngineWebView(QWebEngineProfile &profile)
{
    return std::make_unique<EngineWebView>(profile);
}

} // namespace platform
