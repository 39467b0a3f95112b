#pragma once

#include "FormatPanelControllers/NBFormatBaseVC.h"

class QMimeData;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The favourite links of the workbench's favourites pane: eight groups of
// saved links (notebooks, sections, pages, notes, bookmarks, play positions,
// files and web pages), which the user follows, copies, renames and removes.
// The lists and which groups are open are the preferences', shared by every
// window's pane: a change in one reaches the others through
// "hfquilo.favoriteLinks".
class NBFavoriteLinksVC : public NBFormatBaseVC
{
    Q_OBJECT

public:
    // The groups by number; kNoGroup takes no link.
    enum Group : int32_t {
        kNotebookGroup = 0,
        kSectionGroup = 1,
        kPageGroup = 2,
        kNoteGroup = 3,
        kBookmarkGroup = 4,
        kPositionGroup = 5,
        kFileGroup = 6,
        kWebGroup = 7,
        kNoGroup = 8,
    };
    enum Segment { kRemove = 0, kFollow = 1 };
    // The commands of the outline's menu.
    enum class Command { AddLink, CopyLink, PasteLink };

    using NBFormatBaseVC::NBFormatBaseVC;

    static QString groupTitle(int32_t group);
    // The group of an outside address: files and web pages, named by the
    // given name or else after the address; kNoGroup for anything else.
    static int32_t linkTypeFromString(const QString &url, const QString &givenName, QString *name);
    // The link to a play position of the note: whole seconds, in hundredths.
    static QString positionLink(const QString &noteLink, double elapsedSeconds);

    // The pane follows no selection.
    void selectionChanged(const platform::Notification *) override {}
    void domainChanged(const platform::Notification *notice) override;
    void updateList(const platform::Notification *notice);

    // A link to what the window shows, by the menu item's tag (a group
    // number up to the play position); a beep when there is nothing to link.
    void addLink(int32_t tag);
    void addLink(const QString &link, const QString &name, int32_t group);
    void copyLink();
    // The pasteboard's internal link, file or web address joins its group;
    // a beep when it holds none.
    void pasteLink(const QMimeData &pasteboard);
    void followLink();
    void editLink(Segment segment);
    bool validateCommand(Command command, int32_t tag) const;

    QTreeWidget *linkOutline() const { return m_linkOutline; }
    QPushButton *segmentButton(Segment segment) const { return segment == kRemove ? m_removeButton : m_followButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void reload();
    void updateSegments();
    void showOpenGroups();
    void groupExpanded(QTreeWidgetItem *item, bool expanded);
    void renamed(QTreeWidgetItem *item);
    void showMenu(const QPoint &position);
    // The group and place of the selected link; false when none is selected.
    bool selectedLink(int32_t *group, int *index) const;
    std::optional<QString> linkForTag(int32_t tag) const;

    bool m_updating = false;
    QTreeWidget *m_linkOutline = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_followButton = nullptr;
};
