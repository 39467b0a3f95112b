#pragma once

#include "Views/NBMenuBar.h"
#include "WebView.h"

#include <QWidget>

#include <memory>

// The page of a web note: the web engine's view (platform/WebView.h) in a
// widget that knows the GUID of its note. A press into the page first makes
// that note the only selected one and gives the page the focus, so that one
// click both selects the note and reaches the page. Copy from the note's
// menu copies the page's selection.
class NBWebView : public QWidget, public NBMenuTarget
{
    Q_OBJECT

public:
    // Null when the program runs without a web engine.
    static NBWebView *create(const QString &noteGuid);
    ~NBWebView() override;

    platform::WebView &page() const { return *m_page; }
    const QString &noteGuid() const { return m_noteGuid; }
    void setNoteGuid(const QString &guid) { m_noteGuid = guid; }

    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    NBWebView(std::unique_ptr<platform::WebView> page, const QString &noteGuid);
    void mouseDown();

    std::unique_ptr<platform::WebView> m_page;
    QString m_noteGuid;
};
