#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class BWWindowTabBar;
class QWidget;

// Window tabs, which Linux desktops do not offer to programs, built in the
// application: the windows of a tab group share one frame, only the selected
// one shows, and each shows the group's tab bar above its content.
//
// Policy. A group exists only while it holds two or more windows; the last
// one left stands alone again and loses its bar. Showing a window of a group
// selects it (the selected one takes the group's frame and the others hide);
// hiding it or destroying it takes it out of the group, and a selected window
// that leaves hands its frame to its neighbour (the next tab, else the one
// before). Minimising is not leaving. A window whose tabbing mode is
// Preferred joins, when it is first shown alone, the group of the frontmost
// window of the same tabbing identifier; no desktop setting exists here, so
// the Automatic mode joins nothing by itself (it behaves as "Manual").
//
// Only windows that can show a bar (BWTabbedWindowHost) take part. Main
// thread only.

// A window that can show a tab group's bar above its content.
class BWTabbedWindowHost
{
public:
    virtual ~BWTabbedWindowHost() = default;
    // Shows the bar (the window takes ownership) or, for null, no bar.
    virtual void setWindowTabBar(BWWindowTabBar *bar) = 0;
    virtual BWWindowTabBar *windowTabBar() const = 0;
};

enum class BWTabbingMode { Automatic, Preferred, Disallowed };

class BWWindowTabGroup : public QObject
{
    Q_OBJECT

public:
    // The group of the window; null when it stands alone.
    static BWWindowTabGroup *groupOf(const QWidget *window);
    // The windows of the window's group in tab order; empty when it stands alone.
    static QList<QWidget *> tabbedWindows(const QWidget *window);
    // The host's group (made when the host stands alone) takes the window as
    // the tab right after the host (above) or right before it (below); a
    // window in another group leaves that one first. Nothing for a window
    // that can't show a bar.
    static void addTabbedWindow(QWidget *host, QWidget *window, bool above);

    // Windows of the same identifier may share a group: by default the
    // window's class name.
    static QString tabbingIdentifier(const QWidget *window);
    static void setTabbingIdentifier(QWidget *window, const QString &identifier);
    static BWTabbingMode tabbingMode(const QWidget *window);
    static void setTabbingMode(QWidget *window, BWTabbingMode mode);

    // The window's frame without the tab bar, in screen coordinates.
    static QRect contentRect(const QWidget *window);
    // The height of the bar.
    static int tabBarHeight();

    QList<QWidget *> windows() const;
    QWidget *selectedWindow() const { return m_selected; }
    // Shows the window in the group's frame and hides the others.
    void selectWindow(QWidget *window);
    // Moves the tab at the index to the other index.
    void moveTab(int from, int to);
    // Takes the window out of the group.
    void removeWindow(QWidget *window);

private:
    class PreferredJoinWatch;
    explicit BWWindowTabGroup(QWidget *first);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void insertWindow(QWidget *window, int index);
    void showBars();
    void dissolveIfAlone();

    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_selected;
    // Set while the group itself shows and hides its windows.
    bool m_switching = false;
};
