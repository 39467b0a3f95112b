/*
 * Shows the levels of the list at the selection in a table and edits the marker of the selected
 * one. The document holds the truth: markers() reads it through the property cache, and the table
 * keeps nothing but the text shown. A selection notice queues a private notice, whose handler
 * reloads the table and selects the first level. Each edit reads the level's marker, changes part
 * of it, writes the whole back, empties the cache and reads again. Code that fills or selects in
 * the table mutes its signals, so it has to call showDetails itself where the details should
 * follow.
 */
#include "FormatPanelControllers/NBFormatListMarkersVC.h"

#include "Controllers/NBWindowController.h"
#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "bwStrings.h"
#include "lists/listMarker.h"
#include "properties/propertyRecords.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Posted and observed by this panel itself, to put the reload off until later in the turn.
const QString kSelectMark = QStringLiteral("hfquilo.selectMark");
const QString kBullet = QStringLiteral("\u2022");
const QString kTickedBox = QStringLiteral("\u2611");
// What the bullet pop-up offers.
const char16_t kBulletCharacters[] = {u'\u2022', u'\u25E6', u'\u25AA', u'\u2013', u'\u2713', u'\u27A2', u'\u2605',
                                      u'\u2666'};

QString TextOf(const QVariantMap &marker, const char *key)
{
    return marker.value(QLatin1String(key)).toString();
}

int32_t TypeOf(const QVariantMap &marker)
{
    // A missing key reads as 0, which is none of the three marker types and gives an empty cell.
    return marker.value(QStringLiteral("l_type")).toInt();
}

int32_t FormatOf(const QVariantMap &marker)
{
    return marker.value(QStringLiteral("l_format")).toInt();
}

} // namespace

QString MarkerCellText(const QVariantMap &marker)
{
    switch (TypeOf(marker)) {
    case NBFormatListMarkersVC::kBulletType:
        return TextOf(marker, "l_prefix");
    case NBFormatListMarkersVC::kCheckboxType:
        return kTickedBox;
    case NBFormatListMarkersVC::kNumberType:
        // The sample shows how the level's first item is marked: with prefix "(" and suffix ")"
        // the number 1 in the level's format stands between the two brackets.
        return TextOf(marker, "l_prefix") + FormattedNumberString(1, FormatOf(marker)) + TextOf(marker, "l_suffix");
    default:
        return QString();
    }
}

QWidget *NBFormatListMarkersVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("List Markers"));
    auto *column = new QVBoxLayout(view);
    m_markerTable = new QTableWidget(0, 2, view);
    m_markerTable->setHorizontalHeaderLabels({tr("#"), tr("Marker")});
    m_markerTable->verticalHeader()->hide();
    m_markerTable->horizontalHeader()->setStretchLastSection(true);
    m_markerTable->setColumnWidth(0, 32);
    m_markerTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_markerTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_markerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_markerTable->setFixedHeight(kListLevels * 20 + 24);
    column->addWidget(m_markerTable);

    auto *segments = new QHBoxLayout;
    m_addButton = new QToolButton(view);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(tr("Add a level"));
    m_deleteButton = new QToolButton(view);
    m_deleteButton->setText(QStringLiteral("\u2212"));
    m_deleteButton->setToolTip(tr("Delete the level"));
    segments->addWidget(m_addButton);
    segments->addWidget(m_deleteButton);
    segments->addStretch(1);
    column->addLayout(segments);

    auto *types = new QVBoxLayout;
    m_typeMatrix = new QButtonGroup(view);
    static const char *const kTypeTitles[] = {"Bullet", "Check box", "Number"};
    for (int row = 0; row < 3; ++row) {
        auto *cell = new QRadioButton(tr(kTypeTitles[row]), view);
        // The button's id is the marker type less one, so bullet has id 0 and number id 2;
        // showDetails subtracts the one and setType adds it back.
        m_typeMatrix->addButton(cell, row);
        types->addWidget(cell);
    }
    column->addLayout(types);

    m_optionsView = new QStackedWidget(view);
    // The pages stand in the order of the marker types, since the type is used as the page index:
    // blank for none, bullet, blank for the check box, number. A page added or moved here has to
    // keep that order.
    m_optionsView->addWidget(new QWidget(m_optionsView));
    auto *bulletOptions = new QWidget(m_optionsView);
    auto *bulletForm = new QFormLayout(bulletOptions);
    m_bulletField = new QLineEdit(bulletOptions);
    m_bulletField->setFixedWidth(40);
    m_bulletButton = new QComboBox(bulletOptions);
    for (const char16_t bullet : kBulletCharacters)
        m_bulletButton->addItem(QString(QChar(bullet)));
    auto *bulletRow = new QHBoxLayout;
    bulletRow->addWidget(m_bulletField);
    bulletRow->addWidget(m_bulletButton);
    bulletRow->addStretch(1);
    bulletForm->addRow(tr("Bullet:"), bulletRow);
    m_optionsView->addWidget(bulletOptions);
    m_optionsView->addWidget(new QWidget(m_optionsView));
    auto *numberOptions = new QWidget(m_optionsView);
    auto *numberForm = new QFormLayout(numberOptions);
    m_formatButton = new QComboBox(numberOptions);
    // The position in this pop-up is what gets stored as the marker's format, so the order of the
    // names must stay that of the formats.
    for (const char *name : __numberFormatStrings)
        m_formatButton->addItem(tr(name));
    m_prefixField = new QLineEdit(numberOptions);
    m_prefixField->setFixedWidth(40);
    m_suffixField = new QLineEdit(numberOptions);
    m_suffixField->setFixedWidth(40);
    numberForm->addRow(tr("Format:"), m_formatButton);
    numberForm->addRow(tr("Prefix:"), m_prefixField);
    numberForm->addRow(tr("Suffix:"), m_suffixField);
    m_optionsView->addWidget(numberOptions);
    column->addWidget(m_optionsView);

    connect(m_markerTable, &QTableWidget::itemSelectionChanged, this, [this] { showDetails(selectedRow()); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { editList(kAddLevel); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { editList(kDeleteLevel); });
    connect(m_typeMatrix, &QButtonGroup::idClicked, this, &NBFormatListMarkersVC::setType);
    // Qt sends activated for the user's choice alone, so showDetails can set the pop-up's index
    // without writing to the document.
    connect(m_formatButton, &QComboBox::activated, this, &NBFormatListMarkersVC::setFormat);
    connect(m_bulletButton, &QComboBox::activated, this, &NBFormatListMarkersVC::setBullet);
    actOnEdit(m_prefixField, [this] { textTyped(Typed::Prefix); });
    actOnEdit(m_suffixField, [this] { textTyped(Typed::Suffix); });
    actOnEdit(m_bulletField, [this] { textTyped(Typed::Bullet); });
    return view;
}

void NBFormatListMarkersVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    // Bound to this panel's document, the same pointer that selectionChanged posts with, so a
    // notice for another document does not reload this table.
    if (document())
        platform::Center().addObserver(this, kSelectMark, static_cast<LBDocument *>(document()),
                                       [this](const platform::Notification &) { selectFirstMarker(); });
}

// The table is shown once the selection notices of this turn have passed.
void NBFormatListMarkersVC::selectionChanged(const platform::Notification *notice)
{
    // The properties serve just as a test here; selectFirstMarker fetches them again when the
    // queued notice arrives.
    if (listPropertiesForNotice(notice))
        platform::Center().enqueueNotification(kSelectMark, static_cast<LBDocument *>(document()));
}

// The table no longer asks this panel anything once its window's inspector
// shows another domain: the panels are made anew.
void NBFormatListMarkersVC::domainChanged(const platform::Notification *notice)
{
    NBWindowController *controller = windowController();
    // No notice means the panel is shutting down, which cuts the table off too; a notice about
    // another window leaves it connected.
    if (!notice || (controller && notice->object == static_cast<void *>(controller->notebookWindow())))
        disconnect(m_markerTable, nullptr, this, nullptr);
}

QVariantList NBFormatListMarkersVC::markers() const
{
    // Passing no notice asks for the current selection's list. Right after the cache is emptied
    // this gives the document's new state, which the edits below rely on.
    const std::optional<QVariantMap> properties = listPropertiesForNotice(nullptr);
    return properties ? properties->value(QStringLiteral("markers")).toList() : QVariantList();
}

int NBFormatListMarkersVC::selectedRow() const
{
    const QModelIndexList rows = m_markerTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void NBFormatListMarkersVC::selectFirstMarker()
{
    reloadTable();
    const int levels = m_markerTable->rowCount();
    // With no levels the details go blank, while enableSegments still lets the user add the first
    // level.
    enableMarkerDetail(levels > 0);
    if (levels > 0) {
        selectRow(0);
        showDetails(0);
    }
    enableSegments(levels);
}

void NBFormatListMarkersVC::reloadTable()
{
    // Without this, emptying the table could report a selection change and run showDetails on a
    // half-filled table.
    const QSignalBlocker quiet(m_markerTable);
    const QVariantList levels = markers();
    m_markerTable->clearContents();
    m_markerTable->setRowCount(int(levels.size()));
    for (int row = 0; row < int(levels.size()); ++row) {
        m_markerTable->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_markerTable->setItem(row, 1, new QTableWidgetItem(MarkerCellText(levels.at(row).toMap())));
    }
}

void NBFormatListMarkersVC::selectRow(int row)
{
    // Mutes the table's own signal; the selection itself still changes, so selectedRow is right
    // afterwards.
    const QSignalBlocker quiet(m_markerTable);
    m_markerTable->clearSelection();
    if (row >= 0 && row < m_markerTable->rowCount())
        m_markerTable->selectRow(row);
}

void NBFormatListMarkersVC::showDetails(int row)
{
    const QVariantList levels = markers();
    // Reached with -1 when the user's selection is emptied, and for a row the list no longer has.
    if (row < 0 || row >= int(levels.size())) {
        enableMarkerDetail(false);
        return;
    }
    enableMarkerDetail(true);
    enableSegments(int(levels.size()));
    const QVariantMap marker = levels.at(row).toMap();
    // The type becomes a page index, so a stored value out of range is pulled to the nearest known
    // type: one above the number type shows the number page.
    const int32_t type = std::clamp(TypeOf(marker), int32_t(kNoMarkerType), int32_t(kNumberType));
    m_optionsView->setCurrentIndex(type);
    ShowChoice(m_typeMatrix, type - 1);
    m_formatButton->setCurrentIndex(FormatOf(marker));
    m_prefixField->setText(TextOf(marker, "l_prefix"));
    // A bullet is stored as the marker's prefix, so both fields show the same text and the page in
    // view decides which one the user can edit.
    m_bulletField->setText(TextOf(marker, "l_prefix"));
    m_suffixField->setText(TextOf(marker, "l_suffix"));
}

void NBFormatListMarkersVC::enableMarkerDetail(bool enable)
{
    for (QAbstractButton *button : m_typeMatrix->buttons())
        button->setEnabled(enable);
    if (enable)
        return;
    // Deleting needs a selected level; adding does not, so the add button is left as it is.
    m_deleteButton->setEnabled(false);
    ShowChoice(m_typeMatrix, -1);
    m_optionsView->setCurrentIndex(kNoMarkerType);
}

void NBFormatListMarkersVC::enableSegments(int levels)
{
    // A list keeps at least one level, so the last one cannot be deleted; editList checks the same
    // limits again.
    m_deleteButton->setEnabled(levels >= 2);
    m_addButton->setEnabled(levels < kListLevels);
}

void NBFormatListMarkersVC::editList(int segment)
{
    Pane *current = pane();
    if (!current)
        return;
    const int row = selectedRow();
    const int levels = int(markers().size());
    int selected = -1;
    if (segment == kDeleteLevel) {
        if (row < 0 || levels < 2)
            return;
        document()->deleteListMarker(current, uint32_t(row));
        // The selection stays at the same position, now the following level, unless the last one
        // went: of three levels, deleting row 2 selects row 1, deleting row 0 selects row 0.
        selected = row == levels - 1 ? row - 1 : row;
    } else {
        if (levels >= kListLevels)
            return;
        // The new level goes after the selected one, or after the last when none is selected: with
        // three levels and no selection, after is 2 and the new row 3. An empty list passes 0 and
        // selects row 0.
        const int after = row >= 0 ? row : std::max(levels - 1, 0);
        document()->addListMarker(current, uint32_t(after));
        selected = levels == 0 ? 0 : after + 1;
    }
    // Has to come before reloadTable, which would otherwise fill the table from the list as it was
    // before the edit.
    NBPropertyCache::sharedInstance().releaseProperties();
    reloadTable();
    selectRow(selected);
    showDetails(selected);
    enableSegments(m_markerTable->rowCount());
}

void NBFormatListMarkersVC::changeMarker(int row, int32_t type, const QString &prefix, const QString &suffix,
                                         int32_t format)
{
    // Replaces the whole marker, so callers pass back the parts they do not change. They also make
    // sure beforehand that the row exists and there is a pane.
    document()->changeListMarker(pane(), uint32_t(row), type, prefix, suffix, format);
    NBPropertyCache::sharedInstance().releaseProperties();
    const QVariantList levels = markers();
    // The list is read anew and may differ from what the caller saw, hence the second check.
    // Changing just the cell's text leaves the selection alone.
    if (row < int(levels.size()))
        m_markerTable->item(row, 1)->setText(MarkerCellText(levels.at(row).toMap()));
}

void NBFormatListMarkersVC::setType()
{
    const int row = selectedRow();
    const QVariantList levels = markers();
    if (row < 0 || row >= int(levels.size()) || !pane())
        return;
    const QVariantMap marker = levels.at(row).toMap();
    const int32_t oldType = TypeOf(marker);
    const int32_t type = m_typeMatrix->checkedId() + 1;
    QString prefix = TextOf(marker, "l_prefix");
    // Bullet and number share the prefix, so it cannot be carried between them. Going from number
    // "(" with suffix ")" to bullet makes the prefix the default bullet and keeps the suffix
    // unseen; going back to number clears the prefix and shows the ")" again.
    if (type == kNumberType && oldType == kBulletType)
        prefix.clear();
    else if (type == kBulletType && (oldType == kNumberType || prefix.isEmpty()))
        prefix = kBullet;
    changeMarker(row, type, prefix, TextOf(marker, "l_suffix"), FormatOf(marker));
    // The new type needs another options page, and the prefix may have changed with it.
    showDetails(row);
}

void NBFormatListMarkersVC::setFormat()
{
    const int row = selectedRow();
    const QVariantList levels = markers();
    if (row < 0 || row >= int(levels.size()) || !pane())
        return;
    const QVariantMap marker = levels.at(row).toMap();
    // The pop-up already shows the choice, so the details need no refresh as they do after a
    // change of type.
    changeMarker(row, TypeOf(marker), TextOf(marker, "l_prefix"), TextOf(marker, "l_suffix"),
                 m_formatButton->currentIndex());
}

void NBFormatListMarkersVC::setBullet(int item)
{
    const int row = selectedRow();
    if (row < 0 || row >= int(markers().size()) || !pane())
        return;
    // Choosing a bullet makes the level a plain bullet: the suffix is emptied and the format set
    // to 0, where setType would keep both.
    changeMarker(row, kBulletType, m_bulletButton->itemText(item), QString(), 0);
    showDetails(row);
}

// A prefix, suffix or bullet is one character; any other text is refused.
void NBFormatListMarkersVC::textTyped(Typed field)
{
    const int row = selectedRow();
    const QVariantList levels = markers();
    if (row < 0 || row >= int(levels.size()) || !pane())
        return;
    const QVariantMap marker = levels.at(row).toMap();
    QString prefix = TextOf(marker, "l_prefix");
    QString suffix = TextOf(marker, "l_suffix");
    QLineEdit *edited = field == Typed::Prefix ? m_prefixField : field == Typed::Suffix ? m_suffixField : m_bulletField;
    // A result of 0 stands for refused text. The prefix or suffix then becomes empty, while a
    // bullet falls back to the default one, so a bullet level keeps a visible marker.
    const char16_t typed = validateFirstUnicodeCharacter(edited->text());
    QString given = typed ? QString(QChar(typed)) : QString();
    if (!typed) {
        given = field == Typed::Bullet ? kBullet : QString();
        // The field is corrected to match what is stored; setting text from code does not count as
        // the user's typing.
        edited->setText(given);
    }
    (field == Typed::Suffix ? suffix : prefix) = given;
    changeMarker(row, TypeOf(marker), prefix, suffix, FormatOf(marker));
}
