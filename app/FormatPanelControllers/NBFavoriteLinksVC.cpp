/*
 * Shows the saved links as a tree of eight groups and edits them in place in the preferences,
 * which hold both the lists and a bit mask of open groups. Menu, buttons, double clicks and inline
 * renaming all work on those lists; adding, removing and opening or closing a group then post a
 * notice, on which updateList rebuilds the tree. A row keeps only its index within its group, so a
 * change of order must be followed by a rebuild before rows are used again. m_updating and signal
 * blockers separate the program's own changes to the tree from the user's.
 */
#include "FormatPanelControllers/NBFavoriteLinksVC.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBVideoController.h"
#include "Core/internalLink.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "NotificationCenter.h"
#include "PasteboardTypes.h"
#include "SystemBeep.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"
#include "bwPasteboard.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The position is the group number, so the order must match the Group enum.
constexpr std::array<const char *, kFavoriteLinkGroups> kGroupTitles = {
    "Notebook", "Section", "Page", "Note", "Bookmark", "A/V position", "File", "Web",
};

const QString kLinkKey = QStringLiteral("link");
const QString kNameKey = QStringLiteral("name");
// Where a link row keeps its place in its group.
constexpr int kLinkIndexRole = Qt::UserRole;

// The reference leads into the preferences themselves, so callers edit the stored list directly.
// The group isn't checked here and must lie between 0 and kFavoriteLinkGroups - 1.
QVariantList &LinksOfGroup(int32_t group)
{
    return NBPrefController::sharedInstance().favoriteLinks()[size_t(group)];
}

// An unnamed link sorts by its stored address, not by the text DisplayText may make of it.
QString SortKey(const QVariantMap &link)
{
    const QString name = link.value(kNameKey).toString();
    return name.isEmpty() ? link.value(kLinkKey).toString() : name;
}

// Case is ignored and the sort is stable, so links with equal keys keep their order: beta, Alpha,
// alpha becomes Alpha, alpha, beta.
void SortGroup(QVariantList &links)
{
    std::stable_sort(links.begin(), links.end(), [](const QVariant &a, const QVariant &b) {
        return SortKey(a.toMap()).compare(SortKey(b.toMap()), Qt::CaseInsensitive) < 0;
    });
}

QString DisplayText(const QVariantMap &link)
{
    const QString name = link.value(kNameKey).toString();
    if (!name.isEmpty())
        return name;
    const QString address = link.value(kLinkKey).toString();
    if (address.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive))
        return DisplayTextForInternalLink(address);
    return address;
}

// The sender decides who rebuilds: updateList skips a notice whose object is its own pane, so a
// null sender reaches the changing pane too.
void PostLinksChanged(void *sender)
{
    platform::Center().postNotification(QStringLiteral("hfquilo.favoriteLinks"), sender);
}

bool IsOutsideAddress(const QString &text)
{
    return text.startsWith(QLatin1String("file:/")) || text.startsWith(QLatin1String("http://")) ||
           text.startsWith(QLatin1String("https://"));
}

} // namespace

QString NBFavoriteLinksVC::groupTitle(int32_t group)
{
    return group >= 0 && group < kFavoriteLinkGroups ? QString::fromLatin1(kGroupTitles[size_t(group)]) : QString();
}

// A file is named by its base name, so one ending in "My%20Page.html" becomes "My Page"; a web
// page by all that follows the first "//". A given name wins over both, and name may be null when
// only the group matters.
int32_t NBFavoriteLinksVC::linkTypeFromString(const QString &url, const QString &givenName, QString *name)
{
    int32_t group = kNoGroup;
    QString made;
    if (url.startsWith(QLatin1String("file:/"))) {
        group = kFileGroup;
        made = QFileInfo(QUrl::fromPercentEncoding(url.toUtf8())).completeBaseName();
    } else if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"))) {
        group = kWebGroup;
        const QString unescaped = QUrl::fromPercentEncoding(url.toUtf8());
        const qsizetype slashes = unescaped.indexOf(QLatin1String("//"));
        made = slashes < 0 ? unescaped : unescaped.mid(slashes + 2);
    }
    if (name)
        *name = givenName.isEmpty() ? made : givenName;
    return group;
}

QString NBFavoriteLinksVC::positionLink(const QString &noteLink, double elapsedSeconds)
{
    // The cast cuts the fraction off before scaling: 83.7 seconds become 83, then 8300. The added
    // slash starts a further field of the link.
    return noteLink + u'/' + QString::number(int64_t(elapsedSeconds) * 100) + QStringLiteral("=%2A");
}

QWidget *NBFavoriteLinksVC::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    m_linkOutline = new QTreeWidget(view);
    m_linkOutline->setHeaderHidden(true);
    m_linkOutline->setMinimumHeight(160);
    // Double click is not an edit trigger, which leaves it free for following the link.
    m_linkOutline->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_linkOutline->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *segments = new QHBoxLayout;
    m_removeButton = new QPushButton(QStringLiteral("−"), view);
    m_removeButton->setToolTip(QStringLiteral("Remove the link"));
    m_followButton = new QPushButton(QStringLiteral("Go"), view);
    m_followButton->setToolTip(QStringLiteral("Follow the link"));
    segments->addWidget(m_removeButton);
    segments->addWidget(m_followButton);
    segments->addStretch();
    column->addWidget(m_linkOutline);
    column->addLayout(segments);
    view->setToolTip(QStringLiteral("Favorite Links"));
    return view;
}

void NBFavoriteLinksVC::awakeFromNib()
{
    NBFormatBaseVC::awakeFromNib();
    connect(m_linkOutline, &QTreeWidget::itemSelectionChanged, this, &NBFavoriteLinksVC::updateSegments);
    connect(m_linkOutline, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item->parent())
            followLink();
    });
    connect(m_linkOutline, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { groupExpanded(item, true); });
    connect(m_linkOutline, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) { groupExpanded(item, false); });
    connect(m_linkOutline, &QTreeWidget::itemChanged, this, &NBFavoriteLinksVC::renamed);
    connect(m_linkOutline, &QTreeWidget::customContextMenuRequested, this, &NBFavoriteLinksVC::showMenu);
    connect(m_removeButton, &QPushButton::clicked, this, [this] { editLink(kRemove); });
    connect(m_followButton, &QPushButton::clicked, this, [this] { editLink(kFollow); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.favoriteLinks"), nullptr,
                                   [this](const platform::Notification &notice) { updateList(&notice); });
    updateList(nullptr);
}

void NBFavoriteLinksVC::domainChanged(const platform::Notification *)
{
    disconnect(m_linkOutline, nullptr, this, nullptr);
}

void NBFavoriteLinksVC::reload()
{
    // Filling the tree would otherwise send itemChanged for the new rows and land in renamed.
    // clear() deletes the old items, so no item pointer may be kept across this call, and new
    // groups start closed until showOpenGroups runs.
    const QSignalBlocker quiet(m_linkOutline);
    m_linkOutline->clear();
    for (int32_t group = 0; group < kFavoriteLinkGroups; ++group) {
        auto *groupItem = new QTreeWidgetItem(m_linkOutline, {groupTitle(group)});
        groupItem->setFlags(Qt::ItemIsEnabled);
        const QVariantList &links = LinksOfGroup(group);
        for (int index = 0; index < links.size(); ++index) {
            auto *item = new QTreeWidgetItem(groupItem, {DisplayText(links[index].toMap())});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            item->setData(0, kLinkIndexRole, index);
        }
    }
}

// A change in another window's pane shows here; this pane's own notices
// come back to it only when it changed what every pane shows.
void NBFavoriteLinksVC::updateList(const platform::Notification *notice)
{
    if (m_updating || (notice && notice->object == this))
        return;
    reload();
    m_linkOutline->clearSelection();
    updateSegments();
    showOpenGroups();
}

void NBFavoriteLinksVC::showOpenGroups()
{
    // setExpanded sends the same signals as a user's click; the flag keeps groupExpanded from
    // writing them back to the mask. Bit n stands for group n, so a mask of 5 opens groups 0 and
    // 2.
    m_updating = true;
    const uint64_t mask = NBPrefController::sharedInstance().favoriteLinkOpenMask();
    for (int group = 0; group < m_linkOutline->topLevelItemCount(); ++group)
        m_linkOutline->topLevelItem(group)->setExpanded(mask & (uint64_t(1) << group));
    m_updating = false;
}

void NBFavoriteLinksVC::groupExpanded(QTreeWidgetItem *item, bool expanded)
{
    if (m_updating || item->parent())
        return;
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // With mask 5, closing group 2 clears the 4 and leaves 1; opening group 1 instead gives 7.
    const uint64_t bit = uint64_t(1) << m_linkOutline->indexOfTopLevelItem(item);
    preferences.setFavoriteLinkOpenMask(expanded ? preferences.favoriteLinkOpenMask() | bit
                                                 : preferences.favoriteLinkOpenMask() & ~bit);
    // This outline already shows the change, so the pane names itself as sender and skips its own
    // notice.
    PostLinksChanged(this);
}

void NBFavoriteLinksVC::updateSegments()
{
    const bool selected = selectedLink(nullptr, nullptr);
    m_removeButton->setEnabled(selected);
    m_followButton->setEnabled(selected);
}

bool NBFavoriteLinksVC::selectedLink(int32_t *group, int *index) const
{
    const QTreeWidgetItem *item = m_linkOutline->currentItem();
    // A row can stay current after the selection is cleared, hence the extra isSelected test. The
    // results are written only on success, and either pointer may be null.
    if (!item || !item->parent() || !item->isSelected())
        return false;
    if (group)
        *group = m_linkOutline->indexOfTopLevelItem(item->parent());
    if (index)
        *index = item->data(0, kLinkIndexRole).toInt();
    return true;
}

// An emptied name shows the address again.
void NBFavoriteLinksVC::renamed(QTreeWidgetItem *item)
{
    if (!item->parent())
        return;
    QVariantList &links = LinksOfGroup(m_linkOutline->indexOfTopLevelItem(item->parent()));
    const int index = item->data(0, kLinkIndexRole).toInt();
    if (index < 0 || index >= links.size())
        return;
    QVariantMap link = links[index].toMap();
    const QString name = item->text(0);
    // Unchanged text is ignored, so an edit ended without typing doesn't store the shown address
    // as a name.
    if (name == DisplayText(link))
        return;
    if (name.isEmpty())
        link.remove(kNameKey);
    else
        link.insert(kNameKey, name);
    // The change goes straight into the preferences. Sorting can move the link, so the rows'
    // indexes fit the list again only after the rebuild that follows.
    links[index] = link;
    SortGroup(links);
    // The outline is rebuilt once the edited row has finished changing.
    QTimer::singleShot(0, this, [this] {
        m_linkOutline->clearSelection();
        reload();
        showOpenGroups();
        updateSegments();
    });
}

void NBFavoriteLinksVC::addLink(const QString &link, const QString &name, int32_t group)
{
    if (group < 0 || group >= kFavoriteLinkGroups)
        return;
    // An empty name is not stored, so DisplayText falls back to the address. Nothing looks for an
    // equal link, so adding one twice gives two rows.
    QVariantMap entry{{kLinkKey, link}};
    if (!name.isEmpty())
        entry.insert(kNameKey, name);
    QVariantList &links = LinksOfGroup(group);
    links.append(entry);
    SortGroup(links);
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // The group's bit is set before the notice goes out, so the rebuild opens the group that holds
    // the new link. The null sender includes this pane.
    preferences.setFavoriteLinkOpenMask(preferences.favoriteLinkOpenMask() | (uint64_t(1) << group));
    PostLinksChanged(nullptr);
}

// Works from the shown page outwards to its parent and notebook, or inwards to the selected note
// and the bookmark at the text selection. A missing step gives no link, which addLink(tag) answers
// with a beep. The file and web groups have no such source and take the default.
std::optional<QString> NBFavoriteLinksVC::linkForTag(int32_t tag) const
{
    NBPageView *view = NBPageView::pageViewForView(m_linkOutline);
    const std::shared_ptr<NBPage> shown = view ? view->page() : nullptr;
    switch (tag) {
    case kNotebookGroup: {
        const auto *owning = shown ? dynamic_cast<NBNotebook *>(shown->notebook()) : nullptr;
        return owning ? NewLinkToElement(*owning) : std::nullopt;
    }
    case kSectionGroup:
        return shown && shown->parent() ? NewLinkToElement(*shown->parent()) : std::nullopt;
    case kPageGroup:
        return shown ? NewLinkToElement(*shown) : std::nullopt;
    case kNoteGroup: {
        const std::shared_ptr<NBNote> note = view ? view->singleSelectedNote() : nullptr;
        return note ? NewLinkToElement(*note) : std::nullopt;
    }
    case kBookmarkGroup: {
        const NBTextNoteView *typing = view ? view->typingTextNoteView() : nullptr;
        const NBLumaretView *text = typing ? typing->textView() : nullptr;
        const std::optional<uint32_t> bookmark = text ? text->bookmarkAtSelection() : std::nullopt;
        const auto link = bookmark ? text->bookmarkLink(*bookmark) : std::nullopt;
        return link ? std::optional<QString>(link->first) : std::nullopt;
    }
    case kPositionGroup: {
        // The play position comes from the shared video controller, whatever page this window
        // shows.
        const NBVideoController &video = NBVideoController::sharedInstance();
        const std::optional<QString> noteLink = video.currentMovie() ? NewLinkToElement(video.noteGuid()) : std::nullopt;
        return noteLink ? std::optional<QString>(positionLink(*noteLink, video.elapsedTime())) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void NBFavoriteLinksVC::addLink(int32_t tag)
{
    const std::optional<QString> link = linkForTag(tag);
    if (!link) {
        platform::SystemBeep();
        return;
    }
    // The tag is also the group number, so the link joins the group it was made for. It gets no
    // name and shows by the text made from its address.
    addLink(*link, QString(), tag);
}

void NBFavoriteLinksVC::copyLink()
{
    int32_t group = 0;
    int index = 0;
    if (!selectedLink(&group, &index))
        return;
    const QVariantMap link = LinksOfGroup(group).value(index).toMap();
    const QString address = link.value(kLinkKey).toString();
    const bool internal = address.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive);
    CopyLinkToPasteboard(nullptr, address, link.value(kNameKey).toString(),
                         internal ? QString::fromLatin1(kLinkPasteboardType) : QString());
}

// An internal link's level chooses its group; a note link with a fifth field
// names a bookmark ("-") or a play position.
void NBFavoriteLinksVC::pasteLink(const QMimeData &pasteboard)
{
    const QString givenName = QString::fromUtf8(pasteboard.data(QLatin1String(platform::kPasteboardTypeUrlName)));
    const QString internal = QString::fromUtf8(pasteboard.data(QString::fromLatin1(kLinkPasteboardType)));
    // An internal link takes precedence over any URL or text beside it, and one that names no
    // known level ends in a beep instead of falling back to them.
    if (!internal.isEmpty()) {
        InternalLinkInfo info;
        int32_t group = kNoGroup;
        switch (IdentifyInternalLink(internal, info, false)) {
        case 1: group = kNotebookGroup; break;
        case 2: group = kSectionGroup; break;
        case 3: group = kPageGroup; break;
        case 4:
            // An empty extra field means the note itself, "-" a bookmark, and other text a play
            // position.
            group = info.extra.isEmpty() ? kNoteGroup : info.extra == QLatin1String("-") ? kBookmarkGroup : kPositionGroup;
            break;
        default: break;
        }
        if (group == kNoGroup) {
            platform::SystemBeep();
            return;
        }
        addLink(internal, givenName, group);
        return;
    }
    const QString address = pasteboard.hasUrls() ? pasteboard.urls().constFirst().toString() : pasteboard.text();
    QString name;
    const int32_t group = linkTypeFromString(address, givenName, &name);
    if (group == kNoGroup) {
        platform::SystemBeep();
        return;
    }
    addLink(address, name, group);
}

void NBFavoriteLinksVC::followLink()
{
    int32_t group = 0;
    int index = 0;
    if (!selectedLink(&group, &index))
        return;
    FollowLink(LinksOfGroup(group).value(index).toMap().value(kLinkKey).toString(), nullptr,
               NBPrefController::sharedInstance().openFileLinks());
}

void NBFavoriteLinksVC::editLink(Segment segment)
{
    int32_t group = 0;
    int index = 0;
    if (!selectedLink(&group, &index))
        return;
    if (segment == kFollow) {
        followLink();
        return;
    }
    QVariantList &links = LinksOfGroup(group);
    if (index < links.size())
        links.removeAt(index);
    // Later rows of the group have moved up by one, so this pane must rebuild as well; the null
    // sender sees to that.
    PostLinksChanged(nullptr);
}

bool NBFavoriteLinksVC::validateCommand(Command command, int32_t tag) const
{
    switch (command) {
    case Command::CopyLink:
        return selectedLink(nullptr, nullptr);
    case Command::PasteLink: {
        const QMimeData *pasteboard = QGuiApplication::clipboard()->mimeData();
        if (!pasteboard)
            return false;
        // Presence of the format is enough here; the link itself is examined in pasteLink, which
        // beeps if it can't be placed.
        if (pasteboard->hasFormat(QString::fromLatin1(kLinkPasteboardType)))
            return true;
        const QString address = pasteboard->hasUrls() ? pasteboard->urls().constFirst().toString() : pasteboard->text();
        return IsOutsideAddress(address);
    }
    case Command::AddLink:
        // Tags 0 to 2 are offered without trying to make a link; 3 to 5 depend on the note,
        // bookmark or film at hand, so the link is tried first. A negative tag is refused.
        return tag <= kPageGroup ? tag >= 0 : linkForTag(tag).has_value();
    }
    return false;
}

void NBFavoriteLinksVC::showMenu(const QPoint &position)
{
    QMenu menu;
    static constexpr std::array<const char *, 6> kAddTitles = {
        "Add Link to Notebook", "Add Link to Section",  "Add Link to Page",
        "Add Link to Note",     "Add Link to Bookmark", "Add Link to Playing Position",
    };
    for (int32_t tag = 0; tag < int32_t(kAddTitles.size()); ++tag) {
        QAction *item = menu.addAction(QString::fromLatin1(kAddTitles[size_t(tag)]));
        item->setEnabled(validateCommand(Command::AddLink, tag));
        connect(item, &QAction::triggered, this, [this, tag] { addLink(tag); });
    }
    menu.addSeparator();
    QAction *copy = menu.addAction(QStringLiteral("Copy Link"));
    copy->setEnabled(validateCommand(Command::CopyLink, 0));
    connect(copy, &QAction::triggered, this, &NBFavoriteLinksVC::copyLink);
    QAction *paste = menu.addAction(QStringLiteral("Paste Link"));
    paste->setEnabled(validateCommand(Command::PasteLink, 0));
    // The clipboard is read again here, as it may have changed since the item was enabled.
    connect(paste, &QAction::triggered, this, [this] {
        if (const QMimeData *pasteboard = QGuiApplication::clipboard()->mimeData())
            pasteLink(*pasteboard);
    });
    // exec() runs until the menu closes, so the local menu lives as long as it is shown. The
    // position comes in viewport coordinates.
    menu.exec(m_linkOutline->viewport()->mapToGlobal(position));
}
