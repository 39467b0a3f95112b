#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

// A live web page in a widget, behind our own small interface: the web
// engine is a library of its own (platform/web, quilo_web) that only the
// program and the web tests link. The program installs it at start; without
// it no web view is made and web notes say so.

// What a web view tells its owner about its navigations, on the main thread.
// A navigation that starts is followed by exactly one finish or failure;
// stopping one finishes it.
class WebNavigationDelegate
{
public:
    virtual ~WebNavigationDelegate() = default;
    virtual void webViewDidStartNavigation() = 0;
    virtual void webViewDidFinishNavigation() = 0;
    virtual void webViewDidFailNavigation() = 0;
};

class WebView
{
public:
    virtual ~WebView() = default;

    // The widget that shows the page; it belongs to this object, which
    // deletes it (the widget's parent must not outlive this object's owner).
    virtual QWidget &widget() = 0;
    // Null detaches the delegate: nothing more reaches it.
    virtual void setNavigationDelegate(WebNavigationDelegate *delegate) = 0;
    // Called when a mouse button goes down in the page, before the page
    // handles the press.
    virtual void setPressHandler(std::function<void()> handler) = 0;

    // Loads a page from the network.
    virtual void load(const QUrl &url) = 0;
    // Loads a local file that may read only the files within readAccess (a
    // folder URL ending in "/", or a single file); an empty readAccess
    // reads nothing local.
    virtual void loadFile(const QUrl &url, const QUrl &readAccess) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // Between 0 and 1 while a page loads.
    virtual double estimatedProgress() const = 0;
    virtual QString title() const = 0;
    virtual QUrl url() const = 0;
    // The page's zoom, 1 for its own size.
    virtual void setMagnification(double magnification) = 0;
    virtual double magnification() const = 0;
    // Copies the page's selection to the clipboard.
    virtual void copy() = 0;
};

using WebViewMaker = std::function<std::unique_ptr<WebView>()>;
// Installs the engine's maker (the program at start, the web tests); an
// empty one removes it.
void SetWebViewMaker(WebViewMaker maker);
// A new web view; null when no engine is installed.
std::unique_ptr<WebView> MakeWebView();

// Whether a page given readAccess (see loadFile) may read the request: any
// request that is not a local file may; a local file only when it is
// readAccess itself or lies within that folder.
bool MayReadLocally(const QUrl &request, const QUrl &readAccess);

} // namespace platform
