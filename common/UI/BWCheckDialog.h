#pragma once

#include "BWUpdateFetch.h"

#include <QDialog>

#include <memory>

class QCheckBox;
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
//
// Every checker's first panes are its main pane, whose proceed button checks
// now, and the pane shown while that check runs, whose button cancels it;
// the proceed button of any later pane closes the window.
class BWCheckDialog : public QDialog
{
    Q_OBJECT

public:
    enum SharedPane { MainPane, CheckingPane, FirstOwnPane };

    int currentPane() const;
    // How long a page request may take; 30 s unless a test shortens it.
    void setPageTimeout(int milliseconds) { m_fetch.setTimeout(milliseconds); }
    // With automatic checks off stops the timer; with them on and no timer
    // running starts it and fires it once at once.
    void startAutoCheck();

protected:
    BWCheckDialog(const QString &title, int timerSeconds);

    // Keeps the automatic-check switch in the shared domain whenever the
    // window closes, and starts or stops the timer to match.
    void done(int result) override;

    // A pane of a text (its "***" made the application's name) and buttons;
    // answers the pane's index.
    int addPane(QWidget *pane);
    QLabel *addLabel(QWidget *pane, const QString &text);
    void addButtons(QWidget *pane, bool withCancel, const QString &proceedTitle);
    // The main pane's switch of automatic checks, kept under the shared key.
    void addAutoCheckBox(QWidget *pane, const QString &title, const QString &key);
    // The pane after the main one: the text over a busy bar, and Cancel.
    void addCheckingPane(const QString &text);
    void setPane(int pane);
    // Shows the pane; a window not yet visible is centred and opened.
    void presentPane(int pane);

    // Starts a fetch of the page whose address the shared key holds; false
    // when there is none to fetch or a fetch runs.
    bool startFetch(const QString &pageKey);

    virtual void autoCheckTimerFired() = 0;
    // The main pane's proceed button, with the checking pane shown.
    virtual void checkNow() = 0;

    BWUpdateFetch m_fetch;
    bool m_reportFailure = false;

private:
    void proceed();

    QStackedWidget *m_panes;
    QTimer *m_timer;
    QCheckBox *m_autoCheck = nullptr;
    QString m_autoCheckKey;
};
