#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;

// Who answers the commands of a menu bar. An item names its command by its
// data (the action's name) and may carry a tag (its "tag" property) that
// chooses a variant of the command.
class NBMenuCommands
{
public:
    virtual ~NBMenuCommands() = default;
    // Whether the item's command may run now; may retitle or check the item.
    virtual bool validateMenuItem(const QString &action, QAction *item) = 0;
    virtual void performMenuAction(const QString &action, QAction *item) = 0;
    // A menu whose items are made at run time (its object name says which)
    // is about to show.
    virtual void menuNeedsUpdate(QMenu &menu) = 0;
};

// A view that the items of a context menu are aimed at while the menu shows
// for it: it validates and runs their commands in place of the menu's own.
class NBMenuTarget
{
public:
    virtual ~NBMenuTarget() = default;
    virtual bool validateMenuItem(const QString &action, QAction *item) = 0;
    // The item (null when none sent the command) carries the tag and title.
    virtual void performAction(const QString &action, QAction *item) = 0;
};

// The application's menus in a notebook window: File, Edit, Notebook, Window
// and Help with their submenus, from one table. Every item is checked with
// the commands before it runs, from the menu or from its key; while a menu
// shows, its items are enabled, titled and checked as the commands say.
class NBMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    explicit NBMenuBar(std::unique_ptr<NBMenuCommands> commands, QWidget *parent = nullptr);
    ~NBMenuBar() override;

    // The first item of the command, in any menu; null when there is none.
    QAction *item(const QString &action) const;
    // The menu of the name ("file", "recentPages", "favorites", ...); null when none.
    QMenu *menuNamed(const QString &name) const;
    NBMenuCommands &commands() const { return *m_commands; }

    // A menu of the tables that no menu bar holds, named by its object name:
    // the tray's menu ("widget": the scratchpad, the help notebook and new
    // notebook, followed by the open notebooks when they are listed), the
    // page's context menu ("page") and the note context menus ("textNote",
    // "fileNote", ...). Its commands go to the commands given, which must
    // outlive it. Null for an unknown name.
    static QMenu *makeMenu(NBMenuCommands &commands, const QString &name, QWidget *parent = nullptr);
    // An item's command and tag.
    static QString actionName(const QAction &item);
    static int64_t tag(const QAction &item);
    static void setTag(QAction &item, int64_t tag);
    // Where a context menu's row sends its item when a text note's menu is
    // aimed: "note" (the note's view), "text" (the text view), or empty (the
    // window, like any menu's item).
    static QString aim(const QAction &item);
    // Aims the item at a view that is an NBMenuTarget (null: back at the
    // menu's commands); the aim ends with the view.
    static void setTarget(QAction &item, QObject *target);
    static NBMenuTarget *target(const QAction &item);
    // An item of the command, tag and title, aimed at the commands.
    static QAction *makeItem(NBMenuCommands &commands, const QString &title, const QString &action, int64_t tag,
                             QObject *parent);
    // Validates the menu's items before it shows (and updates it first when
    // its items are made at run time); after it closes every item is enabled
    // again, so that a key still reaches its command, which checks itself.
    static void hookUpMenu(NBMenuCommands &commands, QMenu &menu);

    // The widget the window's commands are meant for: its focus widget, or,
    // while a menu bar of the window has taken the keys (Alt opens its
    // menus by keyboard), the widget that had the focus before.
    static QWidget *commandFocus(const QWidget &window);

private:
    std::unique_ptr<NBMenuCommands> m_commands;
    QPointer<QWidget> m_keysTakenFrom;
};
