/*
 * Turns the message mask of the notebook shown into the levels of a property view. kMessageRows
 * drives everything: its order is the order of the levels, and a row supplies a level's nib, title
 * and panel. selectionChanged compares the notebook's guid and mask with those last seen, fills
 * m_types with the bits set and has the view reload; the delegate methods answer by looking
 * m_types[level] up in the table. Whether a level is open is kept by nib name, in the pane's own
 * map and in the shared preference.
 */
#include "Views/NBWorkbenchMessageVC.h"

#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBMessagePanels.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchOwner.h"
#include "Views/NBWorkbenchPropertyPane.h"

#include <QTimer>

#include <array>
#include <memory>

namespace {

// One row a message-mask bit: its panel, nib and level name.
struct MessageRow {
    // A bit number, not a mask: selectionChanged tests uint64_t(1) << bit, so 3 would stand for
    // the mask value 8.
    int32_t bit;
    const char *nib;
    const char *name;
    // A plain function pointer, so that the table can be constexpr.
    std::unique_ptr<NBMessageBaseVC> (*make)(const QString &nib);
};

template <typename Panel>
std::unique_ptr<NBMessageBaseVC> MakeMessagePanel(const QString &nib)
{
    return std::make_unique<Panel>(nib, nullptr, nullptr);
}

// The two backup notices share their nib, and so whether they show open.
constexpr std::array<MessageRow, 5> kMessageRows = {{
    {kMessageLock, "MessageLock", "Locked", MakeMessagePanel<NBMessageLockVC>},
    {kMessageBackupSpace, "MessageBackup", "Large Backups", MakeMessagePanel<NBMessageGlobalBackupVC>},
    {kMessageBackupDue, "MessageBackup", "Backups", MakeMessagePanel<NBMessageNotebookBackupVC>},
    {kMessageCompress, "MessageCompress", "Compact", MakeMessagePanel<NBMessageCompressVC>},
    {kMessageShared, "MessageShared", "Shared Notebook", MakeMessagePanel<NBMessageSharedVC>},
}};

const MessageRow *MessageRowOf(int32_t bit)
{
    for (const MessageRow &row : kMessageRows)
        if (row.bit == bit)
            return &row;
    return nullptr;
}

} // namespace

NBWorkbenchMessageVC::NBWorkbenchMessageVC(NBWorkbenchOwner *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner), m_propertyView(new BWPropertyView)
{
    PlacePropertyViewInPane(*this, *m_propertyView, *this, owner);

    for (const char *name : {"lmb.selectionPriorityChange", "hfquilo.messagesChange", "hfquilo.willClose",
                             "hfquilo.save"})
        platform::Center().addObserver(this, QLatin1String(name), nullptr,
                                       [this](const platform::Notification &) { selectionChanged(); });
    // Runs from the event loop, once construction is over; with the pane as context the call is
    // dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, &NBWorkbenchMessageVC::selectionChanged);
}

NBWorkbenchMessageVC::~NBWorkbenchMessageVC()
{
    platform::Center().removeObserver(this);
    // The view is a child widget, destroyed by ~QWidget after this class's members are gone, so it
    // must not be able to ask them any more.
    m_propertyView->setDelegate(nullptr);
}

void NBWorkbenchMessageVC::selectionChanged()
{
    NBPageView *pageView = m_owner ? m_owner->pageView() : nullptr;
    NBNotebook *notebook =
        pageView && pageView->page() ? dynamic_cast<NBNotebook *>(pageView->page()->notebook()) : nullptr;
    const QString guid = notebook ? notebook->guid() : QString();
    const uint64_t mask = notebook ? notebook->messageMask() : 0;
    // An empty guid never counts as unchanged. Otherwise the first call without a notebook would
    // match the initial values and skip the reload.
    if (guid == m_currentNotebookGuid && mask == m_messageMask && !m_currentNotebookGuid.isEmpty())
        return;
    m_currentNotebookGuid = guid;
    m_messageMask = mask;
    m_types.clear();
    // Walks the table, not the mask, so with the compress and lock bits set m_types is lock,
    // compress, whatever their bit numbers.
    for (const MessageRow &row : kMessageRows)
        if (mask & (uint64_t(1) << row.bit))
            m_types.push_back(row.bit);
    m_propertyView->reloadProperties();
}

uint64_t NBWorkbenchMessageVC::numberOfLevelsInPropertyView(BWPropertyView &)
{
    return m_types.size();
}

BWViewController *NBWorkbenchMessageVC::controllerForLevel(BWPropertyView &, uint64_t level)
{
    // A new panel for each call; release() leaves the caller to own it, as nothing here keeps the
    // pointer.
    const MessageRow *row = level < m_types.size() ? MessageRowOf(m_types[level]) : nullptr;
    return row ? row->make(QString::fromLatin1(row->nib)).release() : nullptr;
}

std::optional<QString> NBWorkbenchMessageVC::nameForLevel(BWPropertyView &, uint64_t level)
{
    const MessageRow *row = level < m_types.size() ? MessageRowOf(m_types[level]) : nullptr;
    return row ? std::optional<QString>(QString::fromLatin1(row->name)) : std::nullopt;
}

QString NBWorkbenchMessageVC::nibOfLevel(uint64_t level) const
{
    const MessageRow *row = level < m_types.size() ? MessageRowOf(m_types[level]) : nullptr;
    return row ? QString::fromLatin1(row->nib) : QString();
}

bool NBWorkbenchMessageVC::shouldOpenLevel(BWPropertyView &, uint64_t level)
{
    const QString nib = nibOfLevel(level);
    // The pane's own record goes before the preference, so a change made elsewhere doesn't alter a
    // nib already recorded here. A nib in neither map starts open.
    if (const auto found = m_openStatus.constFind(nib); found != m_openStatus.cend())
        return found->toBool();
    return NBPrefController::sharedInstance().formatOpenStatus().value(nib, true).toBool();
}

void NBWorkbenchMessageVC::storeOpenState(uint64_t level, bool open)
{
    const QString nib = nibOfLevel(level);
    if (nib.isEmpty())
        return;
    m_openStatus.insert(nib, open);
    NBPrefController::sharedInstance().formatOpenStatus().insert(nib, open);
}

void NBWorkbenchMessageVC::didOpenLevel(BWPropertyView &, uint64_t level)
{
    storeOpenState(level, true);
}

void NBWorkbenchMessageVC::didCloseLevel(BWPropertyView &, uint64_t level)
{
    storeOpenState(level, false);
}
