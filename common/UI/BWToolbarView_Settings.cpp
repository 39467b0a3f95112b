/*
 * Keeps the display mode, visibility and tool list of a bar in the user defaults, and places the
 * bar and its container to match. Bars with the same guid share one stored configuration and one
 * notification object. A change is therefore written first and announced afterwards, and the
 * receiving bars read the stored values instead of getting them in the message. Hiding does not
 * use the widget's visible flag: the bar moves to a negative y, which other methods test. The
 * context menu is built anew for each request and validated before it is shown.
 */
#include "BWToolbarView.h"

#include "BWPopoverBaseVC.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"
#include "bwAppearance.h"
#include "bwBundleIdentifier.h"
#include "bwLog.h"

#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPropertyAnimation>
#include <QTimer>

#include <array>

namespace {

// Ordered by the numeric value of the mode, which starts at 1: modeMetrics subtracts 1 to find the
// row, so rows and enum values must change together.
const std::array<BWToolbarModeMetrics, 3> kModeMetrics = {{
    {"Icon and Text", 56, 8, 4},
    {"Icon Only", 41, 8, 4},
    {"Text Only", 21, 16, 3},
}};

// These three keys live inside the one map stored for a bar, not at the top level of the defaults.
// Renaming one loses what users have saved under it.
constexpr char kDisplayModeKey[] = "TB Display Mode";
constexpr char kIsShownKey[] = "TB Is Shown";
constexpr char kItemIdentifiersKey[] = "TB Item Identifiers";
constexpr char kRedrawNotification[] = "bwtoolbar.redraw";
// The help notebook's window: its bar cannot be hidden or changed.
constexpr char kHelpToolbarGuid[] = "CF78FC39-F3E9-4420-AD9B-AD6F1F178826";
// Where a hidden bar lies, well off its parent.
constexpr int kHiddenY = -2000;
// The bar's height is fixed once the window has had its first layout.
constexpr int kFirstHeightDelayMs = 10;
// Applies to the container only; the bar itself jumps to its new place.
constexpr int kContainerAnimationMs = 200;

// The menu items of the bar's commands, told apart by their object names.
constexpr char kChangeModeItem[] = "changeDisplayMode";
constexpr char kToggleItem[] = "toggleToolbar";
constexpr char kCustomizeItem[] = "customizeToolbar";

QVariantMap StoredConfiguration(const QString &prefKey)
{
    // With nothing stored this is an empty map, so readers get their fallback values and writers
    // start afresh.
    return platform::UserDefaultsObject(BundleIdentifier(), prefKey).toMap();
}

BWToolbarMode ModeFromValue(const QVariant &value)
{
    // A missing or unreadable value converts to 0 and, like 4 or any other number outside 1 to 3,
    // falls back to icons with text.
    const qlonglong mode = value.toLongLong();
    return mode >= 1 && mode <= 3 ? static_cast<BWToolbarMode>(mode) : BWToolbarMode::IconAndText;
}

} // namespace

const BWToolbarModeMetrics &BWToolbarView::modeMetrics(BWToolbarMode mode)
{
    // There is no range check, so stored numbers have to pass through ModeFromValue before they
    // are used as a mode.
    return kModeMetrics[static_cast<size_t>(mode) - 1];
}

void BWToolbarView::setInitialConfig()
{
    m_displayMode = BWToolbarMode::IconAndText;
    m_isVisible = true;
    const QString guid = m_delegate.toolbarGuid();
    m_prefKey = prefKeyForGuid(guid);
    m_canCustomize = m_delegate.canCustomize();
    // A preferences bar takes its tools from the delegate and returns before the defaults are read
    // or written, so it starts visible, with icons and text, and cannot be customized.
    if (m_delegate.isPreferences()) {
        m_isPreferences = true;
        m_canCustomize = false;
        setToolsFromGuids(m_delegate.defaultToolbarItems());
        return;
    }
    QStringList guids;
    // Read directly and not through StoredConfiguration, because a missing entry must be told
    // apart from an empty map: only the missing one is written below.
    const QVariant stored = platform::UserDefaultsObject(BundleIdentifier(), m_prefKey);
    if (stored.isValid()) {
        const QVariantMap config = stored.toMap();
        m_displayMode = ModeFromValue(config.value(QLatin1String(kDisplayModeKey)));
        m_isVisible = config.value(QLatin1String(kIsShownKey), true).toBool();
        // A stored arrangement counts only if the bar may be customized; otherwise the list stays
        // empty and the defaults are used.
        if (m_canCustomize)
            guids = config.value(QLatin1String(kItemIdentifiersKey)).toStringList();
    } else {
        // Records mode and visibility but no tool list, so the bar keeps following the delegate's
        // defaults until an arrangement is saved.
        updateDisplayPrefs();
    }
    if (guids.isEmpty()) {
        guids = m_delegate.defaultToolbarItems();
        BW_ASSERT(!guids.isEmpty(), "No default toolbar items");
    }
    setToolsFromGuids(guids);
}

void BWToolbarView::observeChanges()
{
    platform::NotificationCenter &center = platform::Center();
    // Derived from the guid, this object ties the notifications to bars of the same kind.
    const void *kind = ToolbarKindObject(m_delegate.toolbarGuid());
    center.addObserver(this, QString::fromLatin1(kToolbarCustomizeNotification), kind,
                       [this](const platform::Notification &notification) { customized(notification.userInfo); });
    if (m_canCustomize)
        center.addObserver(this, QString::fromLatin1(kRedrawNotification), kind,
                           [this](const platform::Notification &) { update(); });
    // Appearance concerns every kind of bar, so no kind object is given.
    center.addObserver(this, QString::fromLatin1(kDarkModeNotification), nullptr,
                       [this](const platform::Notification &) { update(); });
}

void BWToolbarView::stopObserving()
{
    // The callbacks registered in observeChanges capture a bare pointer to the bar, so this has to
    // run before the bar is destroyed.
    platform::Center().removeObserver(this);
}

void BWToolbarView::setContainerView(QWidget *container)
{
    m_containerView = container;
    if (QWidget *parent = parentWidget()) {
        // Lets eventFilter see the parent's resizes. A bar without a parent at this point gets
        // neither the filter nor a placement.
        parent->installEventFilter(this);
        placeBarAndContainer();
    }
    // After the window's own first layout.
    QTimer::singleShot(kFirstHeightDelayMs, this, [this] { enforceHeight(false); });
}

// Does nothing if the mode is already set and does not tell other bars, unlike changeDisplayMode,
// which serves the user's choice and always announces it.
void BWToolbarView::setDisplayMode(BWToolbarMode mode)
{
    if (mode != m_displayMode)
        updateDisplayMode(mode, false);
}

void BWToolbarView::changeDisplayMode(BWToolbarMode mode)
{
    updateDisplayMode(mode, true);
}

void BWToolbarView::updateDisplayMode(BWToolbarMode mode, bool notify)
{
    // The order matters: the new mode must be stored before the notification goes out, because
    // receivers read it from the defaults. The height follows the mode too, so it is set before
    // the layout is asked for.
    m_displayMode = mode;
    updateDisplayPrefs();
    enforceHeight(false);
    updateLayout();
    if (notify)
        platform::Center().postNotification(QString::fromLatin1(kToolbarCustomizeNotification),
                                            const_cast<void *>(ToolbarKindObject(m_delegate.toolbarGuid())),
                                            {{QStringLiteral("sender"), QVariant::fromValue<void *>(this)}});
}

void BWToolbarView::updateDisplayPrefs()
{
    // Starts from the stored map so that a saved tool list survives a change of mode or
    // visibility.
    QVariantMap config = StoredConfiguration(m_prefKey);
    config.insert(QLatin1String(kDisplayModeKey), static_cast<int>(m_displayMode));
    config.insert(QLatin1String(kIsShownKey), m_isVisible);
    platform::SetUserDefaultsObject(BundleIdentifier(), m_prefKey, config);
}

void BWToolbarView::saveArrangement(BWToolbarMode mode)
{
    QVariantMap config = StoredConfiguration(m_prefKey);
    QStringList guids;
    // The list follows the order of the tools in the bar and keeps repeated entries, such as
    // several spaces.
    for (const Tool &tool : m_tools)
        guids.append(tool.item->guid);
    // Stores the mode passed in, not m_displayMode, and marks the bar as shown. The bar itself is
    // not changed here.
    config.insert(QLatin1String(kDisplayModeKey), static_cast<int>(mode));
    config.insert(QLatin1String(kIsShownKey), true);
    config.insert(QLatin1String(kItemIdentifiersKey), guids);
    platform::SetUserDefaultsObject(BundleIdentifier(), m_prefKey, config);
}

// A bar of the kind changed its mode or visibility, or a customisation its
// tools: take what is stored.
void BWToolbarView::customized(const QVariantMap &userInfo)
{
    const bool arrange = userInfo.value(QStringLiteral("arrange")).toBool();
    // A bar that is being customized ignores outside changes. The sender has already applied its
    // own mode, but it still has to take over a new arrangement.
    if (m_customizing || (userInfo.value(QStringLiteral("sender")).value<void *>() == this && !arrange))
        return;
    const QVariantMap config = StoredConfiguration(m_prefKey);
    const bool shown = config.value(QLatin1String(kIsShownKey), true).toBool();
    const BWToolbarMode mode = ModeFromValue(config.value(QLatin1String(kDisplayModeKey)));
    if (shown != m_isVisible || mode != m_displayMode) {
        // Must be set before the call below, which writes m_isVisible back to the defaults and
        // would otherwise undo the change just read. Passing false keeps the bars from answering
        // each other's notifications without end.
        m_isVisible = shown;
        updateDisplayMode(mode, false);
    }
    if (!arrange)
        return;
    QStringList guids = config.value(QLatin1String(kItemIdentifiersKey)).toStringList();
    // An arrangement without tools means the default set, the same rule as at the start.
    if (guids.isEmpty())
        guids = m_delegate.defaultToolbarItems();
    setToolsFromGuids(guids);
    m_delegate.toolbarItemsChanged(*this);
}

void BWToolbarView::toggleToolbar()
{
    // Flipped first, since storing, placing and the final delegate call all depend on the new
    // value.
    m_isVisible = !m_isVisible;
    updateDisplayPrefs();
    enforceHeight(true);
    updateLayout();
    if (m_isVisible)
        m_delegate.toolbarBecameVisible(*this);
}

void BWToolbarView::setShown(bool shown)
{
    if (shown != m_isVisible)
        toggleToolbar();
}

void BWToolbarView::enforceHeight(bool animate)
{
    if (!m_containerView || !parentWidget())
        return;
    const int height = m_isVisible ? metrics().barHeight : 0;
    // Nothing to do if the bar is already in place: shown at the right height, or hidden at a
    // negative y. This makes repeated calls harmless to the container's size.
    if (m_isVisible ? (this->height() == height && y() >= 0) : y() < 0)
        return;
    QRect container = m_containerView->geometry();
    QRect bar(0, 0, parentWidget()->width(), height);
    if (m_isVisible) {
        // setTop keeps the lower edge, so the container shrinks or grows. A bar 56 high has its
        // bottom at 55, which puts the container's top at 56.
        container.setTop(bar.bottom() + 1);
    } else {
        // Gives the bar's present height back to the container: a top of 56 less a bar of 56 is 0.
        // The bar keeps its height while parked.
        container.setTop(container.top() - this->height());
        bar = QRect(0, kHiddenY, parentWidget()->width(), this->height());
    }
    setGeometry(bar);
    if (animate) {
        // Without a start value the animation begins at the current geometry, and it deletes
        // itself when it stops.
        auto *animation = new QPropertyAnimation(m_containerView, "geometry", this);
        animation->setDuration(kContainerAnimationMs);
        animation->setEndValue(container);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_containerView->setGeometry(container);
    }
    // When animating, this is called as the movement starts, so the container does not have its
    // final size yet.
    m_delegate.toolbarResizedContainer(*m_containerView);
}

// The bar spans its parent; the container fills what the bar leaves.
void BWToolbarView::placeBarAndContainer()
{
    const QWidget *parent = parentWidget();
    // In a parent 600 high, a bar of 56 leaves the container 544 points starting at 56; with the
    // bar hidden it gets all 600.
    const int top = m_isVisible ? metrics().barHeight : 0;
    setGeometry(0, m_isVisible ? 0 : kHiddenY, parent->width(), m_isVisible ? top : height());
    if (m_containerView)
        m_containerView->setGeometry(0, top, parent->width(), parent->height() - top);
}

bool BWToolbarView::eventFilter(QObject *watched, QEvent *event)
{
    // The parent's resize is only observed; whether it is filtered is left to the base class.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeBarAndContainer();
    return BWView::eventFilter(watched, event);
}

bool BWToolbarView::isHelpToolbar() const
{
    return m_delegate.toolbarGuid() == QLatin1String(kHelpToolbarGuid);
}

bool BWToolbarView::windowShowsSheet() const
{
    const QList<QDialog *> dialogs = window()->findChildren<QDialog *>();
    // Only a visible, window-modal dialog below this window counts. Hidden dialogs and those of
    // another modality do not block the menu.
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *dialog) {
        return dialog->isVisible() && dialog->windowModality() == Qt::WindowModal;
    });
}

void BWToolbarView::addModeItemsToMenu(QMenu &menu)
{
    for (const BWToolbarMode mode : {BWToolbarMode::IconAndText, BWToolbarMode::IconOnly, BWToolbarMode::TextOnly}) {
        QAction *item = menu.addAction(QString::fromLatin1(modeMetrics(mode).name));
        // The mode number travels with the item, and menuForEvent reads it back for both the
        // action and the check mark.
        item->setData(static_cast<int>(mode));
    }
}

std::unique_ptr<QMenu> BWToolbarView::menuForEvent()
{
    // Null means no menu at all, and contextMenuEvent then does nothing.
    if (windowShowsSheet() || m_isPreferences || m_customizing || isHelpToolbar())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    addModeItemsToMenu(*menu);
    // Runs before the other items are added, so only mode items get this name, the check mark and
    // the mode action.
    for (QAction *item : menu->actions()) {
        item->setObjectName(QString::fromLatin1(kChangeModeItem));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, mode = static_cast<BWToolbarMode>(item->data().toInt())] { changeDisplayMode(mode); });
    }
    if (m_canCustomize) {
        menu->addSeparator();
        QAction *toggle = menu->addAction(QStringLiteral("Hide Toolbar"));
        toggle->setObjectName(QString::fromLatin1(kToggleItem));
        connect(toggle, &QAction::triggered, this, [this] { toggleToolbar(); });
        QAction *customize = menu->addAction(QStringLiteral("Customize Toolbar…"));
        customize->setObjectName(QString::fromLatin1(kCustomizeItem));
        connect(customize, &QAction::triggered, this, [this] { customizeToolbar(); });
    }
    // Needs the object names set above, as they select the rule. Items without data pass 0, which
    // matches no mode.
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(item->objectName(), *item, item->data().toInt()));
    return menu;
}

bool BWToolbarView::validateMenuItem(const QString &command, QAction &item, int64_t tag)
{
    // Validation has a side effect: popovers are asked to close before the menu appears.
    platform::Center().postNotification(QString::fromLatin1(kClosePopoversNotification));
    const bool sheet = windowShowsSheet();
    if (command == QLatin1String(kChangeModeItem))
        item.setChecked(tag == static_cast<int>(m_displayMode));
    if (command == QLatin1String(kToggleItem)) {
        // The title follows the bar's actual position and replaces the one given when the item was
        // made.
        item.setText(y() < 0 ? QStringLiteral("Show Toolbar") : QStringLiteral("Hide Toolbar"));
        return !isHelpToolbar() && !m_customizing && !sheet;
    }
    if (command == QLatin1String(kCustomizeItem))
        return m_canCustomize && !m_customizing && !sheet;
    // Reached by the mode items, which are unavailable only while a sheet is up.
    return !sheet;
}

void BWToolbarView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu must outlive exec, which returns only after it closes; the pointer then deletes it.
    if (const std::unique_ptr<QMenu> menu = menuForEvent())
        menu->exec(event->globalPos());
}
