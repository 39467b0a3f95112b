#pragma once

#include "BWUpdateFetch.h"

#include <QDialog>

#include <memory>

class QLabel;
class QSettings;
class QStackedWidget;
class QTimer;

// The shared preference domain of the maker's applications
// ("com.harrowfen.shared": switches, the news dates and the page addresses)
// and the application's own user defaults.
std::unique_ptr<QSettings> SharedDomainSettings();
std::unique_ptr<QSettings> ApplicationUserDefaults();

// The window of a checker: panes shown one at a time, a repeating automatic
// timer and one page fetch. The window is application-modal but never blocks
// in a nested event loop, so that checks run while it is up.
class BWCheckDialog : public QDialog
{
    Q_OBJECT

public:
    int currentPane() const;
    // How long a page request may take; 30 s unless a test shortens it.
    void setPageTimeout(int milliseconds) { m_fetch.setTimeout(milliseconds); }

protected:
    BWCheckDialog(const QString &title, int timerSeconds);

    // A pane of a text (its "***" made the application's name) and buttons;
    // answers the pane's index.
    int addPane(QWidget *pane);
    QLabel *addLabel(QWidget *pane, const QString &text);
    void addButtons(QWidget *pane, bool withCancel, const QString &proceedTitle);
    void setPane(int pane);
    // Shows the pane; a window not yet visible is centred and opened.
    void presentPane(int pane);

    // With automatic checks off stops the timer; with them on and no timer
    // running starts it and fires it once at once.
    void startTimer(bool on);
    virtual void autoCheckTimerFired() = 0;
    virtual void proceed() = 0;
    virtual void cancelCheck();

    BWUpdateFetch m_fetch;
    bool m_reportFailure = false;

private:
    QStackedWidget *m_panes;
    QTimer *m_timer;
};
