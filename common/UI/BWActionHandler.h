#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The application-level commands that belong to no document: copy or e-mail
// the logs, write to the maker, cycle to the next window, check for updates
// or news, open the maker's site, show the about box. Main thread only.
class BWActionHandler : public QObject
{
    Q_OBJECT

public:
    static BWActionHandler &sharedInstance();

    // Whether the command is one of the handler's.
    static bool handles(const QString &action);
    // Closes the popovers; the web site is always enabled, the other commands
    // only while no modal window runs, anything else never.
    bool validateMenuItem(const QString &action) const;
    void perform(const QString &action);

    void copyLogs();
    void emailLogs();
    void contactHarrowfen(bool problemReport);
    void nextWindow();
    void showAbout();

    // The window nextWindow brings forward from windows in front-to-back order:
    // the backmost one, walking towards the main window, that is neither a
    // panel nor excluded from the Windows menu and that accepted answers yes
    // for; none with no main window or fewer than two windows.
    static QWidget *nextWindowChoice(const QList<QWidget *> &frontToBack, const QWidget *main,
                                     const std::function<bool(QWidget *)> &accepted);
    // Windows whose property kExcludedFromWindowsMenu is true are never chosen.
    static inline constexpr char kExcludedFromWindowsMenu[] = "bwExcludedFromWindowsMenu";
    // The application's windows, front to back, as they were last activated.
    QList<QWidget *> orderedWindows() const;

private:
    BWActionHandler();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<QPointer<QWidget>> m_order;
};

// "mailto:<address>?subject=<subject>&body=<body>", both encoded with the URL
// path's characters and every "&" as "%26".
QString MailtoAddress(const QString &address, const QString &subject, const QString &body);
