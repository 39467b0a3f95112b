/*
 * Lists the tab stops of the selected paragraphs and lets the user add, delete and change them.
 * m_tabs is a copy of the stops, refilled by reloadTable, and its indexes match the table rows.
 * Edits go to the engine through the document's active editor; editList and setTab then announce
 * the change, reload the copy and select a row again. Selecting a row fills the position, type and
 * leader controls, which stay disabled while no row is selected.
 */
#include "FormatPanelControllers/NBFormatParaTabsVC.h"

#include "LBPaneEditor.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "bwMeasureControl.h"
#include "bwMeasureFormat.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTabChange = QStringLiteral("lmb.tabChange");
const QString kSelectTab = QStringLiteral("hfquilo.selectTab");
constexpr measure kFirstNewTab = 2743200;  // 3 inches
constexpr measure kRoomBetweenTabs = 228600;  // a quarter inch

// The tab types as the engine numbers them, with their short labels.
struct TabType
{
    const char *label;
    const char *title;
};
// The index is the value of t_align, the id of the radio button and the type passed to addTab, so
// the order must not change.
constexpr TabType kTabTypes[] = {
    {"L", "Left"}, {"C", "Center"}, {"R", "Right"}, {"D", "Decimal"}, {"B", "Bar"},
};
// The combo box index is stored as the leader unchanged, so this order is fixed as well.
constexpr const char *kLeaders[] = {"None", "Dots", "Hyphens", "Equals", "Line", "Thick line"};

measure PositionOf(const QVariant &tab)
{
    return measure(tab.toMap().value(QStringLiteral("pos")).toInt());
}

} // namespace

// Chooses where a new stop goes and sets row to its index. With stops at 1 and 2 inches and row 0
// selected, it goes halfway, at 1.5 inches, as row 1. With row 1 selected it goes to the end, at 2
// * 2 - 1 = 3 inches, as row 2, repeating the last gap. With no row selected or no stops, it is 3
// inches and row 0.
measure NewTabPosition(const QVariantList &tabs, int *row, measure defaultTabWidth)
{
    const int count = int(tabs.size());
    if (*row < 0 || count == 0) {
        *row = 0;
        return kFirstNewTab;
    }
    measure here = 0;
    measure next = 0;
    // For the last row both values stay 0, so the gap test below fails and the stop is appended. A
    // gap under a quarter inch is also passed over for the end of the list.
    if (*row < count - 1) {
        here = PositionOf(tabs[*row]);
        next = PositionOf(tabs[*row + 1]);
    }
    if (next - here >= kRoomBetweenTabs) {
        *row += 1;
        return here + (next - here) / 2;
    }
    *row = count;
    const measure last = PositionOf(tabs[count - 1]);
    if (count == 1)
        return last + defaultTabWidth;
    return 2 * last - PositionOf(tabs[count - 2]);
}

QWidget *NBFormatParaTabsVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Tabs"));
    auto *layout = new QVBoxLayout(view);
    m_tabTable = new QTableWidget(0, 2, view);
    m_tabTable->setHorizontalHeaderLabels({tr("Type"), tr("Position")});
    m_tabTable->verticalHeader()->hide();
    m_tabTable->horizontalHeader()->setStretchLastSection(true);
    m_tabTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabTable->setMinimumHeight(90);
    layout->addWidget(m_tabTable);
    connect(m_tabTable, &QTableWidget::itemSelectionChanged, this, &NBFormatParaTabsVC::showSelectedTab);

    auto *segments = new QHBoxLayout;
    // Indexed by ListSegment, so the titles must follow the order of its values.
    static const char *const kSegmentTitles[] = {"+", "\u2212", "Clear"};
    for (int segment = kAddTab; segment <= kDeleteAllTabs; ++segment) {
        m_listControl[segment] = new QToolButton(view);
        m_listControl[segment]->setText(tr(kSegmentTitles[segment]));
        segments->addWidget(m_listControl[segment]);
        connect(m_listControl[segment], &QToolButton::clicked, this,
                [this, segment] { editList(ListSegment(segment)); });
    }
    segments->addStretch(1);
    layout->addLayout(segments);

    auto *form = new QFormLayout;
    m_positionField = newMeasureField(view);
    form->addRow(tr("Position:"), m_positionField);
    auto *types = new QHBoxLayout;
    m_typeMatrix = new QButtonGroup(view);
    int type = 0;
    for (const TabType &each : kTabTypes) {
        auto *cell = new QRadioButton(tr(each.label), view);
        cell->setToolTip(tr(each.title));
        m_typeMatrix->addButton(cell, type++);
        types->addWidget(cell);
    }
    form->addRow(tr("Type:"), types);
    m_leaderButton = new QComboBox(view);
    for (const char *leader : kLeaders)
        m_leaderButton->addItem(tr(leader));
    form->addRow(tr("Leader:"), m_leaderButton);
    layout->addLayout(form);
    connect(m_typeMatrix, &QButtonGroup::idClicked, this, &NBFormatParaTabsVC::setTab);
    connect(m_leaderButton, &QComboBox::activated, this, &NBFormatParaTabsVC::setTab);
    actOnEdit(m_positionField, [this] { setTab(); });
    // Has to come last, since it uses the buttons, the combo box and the field made above.
    enableTabDetail(false);
    return view;
}

void NBFormatParaTabsVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    platform::NotificationCenter &center = platform::Center();
    if (document()) {
        center.addObserver(this, kSelectTab, static_cast<LBDocument *>(document()),
                           [this](const platform::Notification &) { selectFirstTab(); });
    }
    // A change by the ruler or another view; the panel's own is shown already.
    center.addObserver(this, kTabChange, nullptr, [this](const platform::Notification &notice) {
        // Notices that arrive while announceTabChange runs are the panel's own; reacting to them
        // would move the selection to the first row in the middle of an edit.
        if (m_localChange || isForeignNotice(&notice))
            return;
        selectFirstTab();
    });
}

// Only queues the refresh; the kSelectTab observer set up in awakeFromNib reloads the table later.
void NBFormatParaTabsVC::selectionChanged(const platform::Notification *notice)
{
    if (!propertiesForNotice(&NBPropertyCache::paragraphProperties, notice))
        return;
    platform::Center().enqueueNotification(kSelectTab, static_cast<LBDocument *>(document()));
}

void NBFormatParaTabsVC::selectFirstTab()
{
    reloadTable();
    if (m_tabs.isEmpty()) {
        enableTabDetail(false);
        return;
    }
    selectRow(0);
}

// Refills m_tabs and the table and leaves no row selected. Signals are blocked, so the detail
// controls do not follow by themselves: the caller selects a row or disables them afterwards.
void NBFormatParaTabsVC::reloadTable()
{
    const std::optional<QVariantMap> properties =
        NBPropertyCache::sharedInstance().paragraphProperties(document(), nullptr);
    m_tabs = properties ? properties->value(QStringLiteral("tabs")).toList() : QVariantList();
    const QSignalBlocker quiet(m_tabTable);
    m_tabTable->clearSelection();
    m_tabTable->setRowCount(int(m_tabs.size()));
    for (int row = 0; row < m_tabs.size(); ++row) {
        const QVariantMap tab = m_tabs[row].toMap();
        const int type = tab.value(QStringLiteral("t_align")).toInt();
        // A type number outside kTabTypes gives an empty label instead of reading past the table.
        auto *typeItem = new QTableWidgetItem(type >= 0 && type < int(std::size(kTabTypes))
                                                  ? QString::fromLatin1(kTabTypes[type].label)
                                                  : QString());
        auto *positionItem =
            new QTableWidgetItem(FormatMeasureCore(PositionOf(tab), 0, false, true, kUnitCurrent));
        if (tab.value(QStringLiteral("ninch")).toBool()) {
            typeItem->setForeground(Qt::gray);
            positionItem->setForeground(Qt::gray);
        }
        m_tabTable->setItem(row, 0, typeItem);
        m_tabTable->setItem(row, 1, positionItem);
    }
}

int NBFormatParaTabsVC::selectedRow() const
{
    const QList<QTableWidgetItem *> selected = m_tabTable->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->row();
}

void NBFormatParaTabsVC::selectRow(int row)
{
    m_tabTable->selectRow(row);
    if (QTableWidgetItem *item = m_tabTable->item(row, 0))
        m_tabTable->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // Called directly because the table emits no selection signal when the row was selected
    // already.
    showSelectedTab();
}

// Filling the controls does not write back to the paragraphs: setChecked emits no idClicked, and
// setCurrentIndex emits no activated.
void NBFormatParaTabsVC::showSelectedTab()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_tabs.size()) {
        enableTabDetail(false);
        return;
    }
    enableTabDetail(true);
    const QVariantMap tab = m_tabs[row].toMap();
    if (QAbstractButton *type = m_typeMatrix->button(tab.value(QStringLiteral("t_align")).toInt()))
        type->setChecked(true);
    m_leaderButton->setCurrentIndex(tab.value(QStringLiteral("leader")).toInt());
    setMeasureValue(m_positionField, PositionOf(tab));
}

void NBFormatParaTabsVC::enableTabDetail(bool enable)
{
    for (QAbstractButton *type : m_typeMatrix->buttons())
        type->setEnabled(enable);
    m_leaderButton->setEnabled(enable);
    m_positionField->setEnabled(enable);
    m_listControl[kDeleteTab]->setEnabled(enable);
    m_listControl[kDeleteAllTabs]->setEnabled(enable);
    if (enable)
        return;
    // An exclusive button group cannot be cleared by unchecking its button, so the disabled state
    // falls back to the first type, while the leader and the position are emptied.
    m_typeMatrix->button(0)->setChecked(true);
    m_leaderButton->setCurrentIndex(-1);
    m_positionField->clear();
}

void NBFormatParaTabsVC::announceTabChange()
{
    // The flag covers just the announcement, so that this panel's kTabChange observer ignores it.
    m_localChange = true;
    announceChange(kTabChange);
    m_localChange = false;
}

void NBFormatParaTabsVC::editList(ListSegment segment)
{
    if (!document() || !pane())
        return;
    LBPaneEditor editor = document()->activeEditor();
    int row = selectedRow();
    switch (segment) {
    case kDeleteTab:
        if (row < 0 || m_tabs.isEmpty())
            return;
        editor.deleteTab(PositionOf(m_tabs[row]));
        // The next stop moves up into the deleted row and gets selected. After the last row the
        // one before is taken: deleting row 2 of 3 selects row 1, and deleting the only stop gives
        // -1, which disables the details.
        if (row == m_tabs.size() - 1)
            row -= 1;
        break;
    case kDeleteAllTabs:
        editor.deleteTab(-1);
        row = -1;
        break;
    case kAddTab: {
        NBTextNote *note = document()->note();
        // row is changed to the index of the new stop, so that the code after the switch selects
        // it. The stop starts as type 0, Left, with leader 0, None.
        const measure position = NewTabPosition(m_tabs, &row, note ? note->effectiveTabWidth() : 0);
        editor.addTab(position, 0, 0);
        break;
    }
    }
    announceTabChange();
    reloadTable();
    if (row >= 0 && row < m_tabs.size())
        selectRow(row);
    else
        enableTabDetail(false);
}

// Changes the selected stop by deleting it and adding one with the values of all three controls,
// whichever of them was used. A blank position or no selected row leaves the stops alone.
void NBFormatParaTabsVC::setTab()
{
    const int row = selectedRow();
    const measure position = measureValue(m_positionField);
    NBNotebook *owner = notebook();
    if (position == kNoMeasure || row < 0 || row >= m_tabs.size() || !document() || !pane())
        return;
    LBPaneEditor editor = document()->activeEditor();
    const measure old = PositionOf(m_tabs[row]);
    const uint32_t undoBefore = owner ? owner->currentUndoID() : 0;
    editor.deleteTab(old);
    // The new stop joins the deletion's undo step.
    const bool stepOpened = owner && owner->currentUndoID() != undoBefore;
    document()->setSuppressUndo(stepOpened);
    // No checked type or no chosen leader is reported as -1, which would become a huge unsigned
    // number, so both are raised to 0.
    editor.addTab(position, uint32_t(std::max(0, m_typeMatrix->checkedId())),
                  uint32_t(std::max(0, m_leaderButton->currentIndex())));
    document()->setSuppressUndo(false);
    announceTabChange();
    reloadTable();
    int shown = row;
    // A moved stop can land in another row, so it is found again by its position. If no stop has
    // exactly that position, the old row is used.
    if (position != old) {
        for (int each = 0; each < m_tabs.size(); ++each) {
            if (PositionOf(m_tabs[each]) == position)
                shown = each;
        }
    }
    if (shown < m_tabs.size())
        selectRow(shown);
}

void NBFormatParaTabsVC::unitsChanged(const platform::Notification &)
{
    RedrawMeasureField(m_positionField);
    // The row is read before reloadTable, which clears the selection while it rewrites the
    // positions in the new unit.
    const int row = selectedRow();
    reloadTable();
    if (row >= 0 && row < m_tabs.size())
        selectRow(row);
}
