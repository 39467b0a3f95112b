/*
 * Runs table panels made of rows, each a field and a slider tied to one property key. A change in
 * either control goes through setMeasureFromControl, which reads the value, lets storedValue adapt
 * it, applies it, shows it in both controls and then calls didApply. The spacing panel overrides
 * those two hooks to combine the row height with its mode and to queue a check of the indents,
 * while the cell panel keeps the base behaviour. loadPairs creates the controls, so it has to run
 * before a value is shown or read.
 */
#include "FormatPanelControllers/NBFormatTableSpacingVC.h"

#include "FormatPanelControllers/NBFormatTableDimensionVC.h"
#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

const QString kEnforceTable = QStringLiteral("hfquilo.enforceTable");
constexpr measure kDefaultRowHeight = 228600;  // 18 points
const QString kTableIndentLimitText = QStringLiteral(
    "The indents do not leave enough room for text in the table. Their combined value is %1, but it should be less "
    "than %2.\n\nThe value you changed has been reset to zero.");

// The two keys whose values together narrow the text; a change to one of them leads to the queued
// check.
bool IsTableIndent(const QString &key)
{
    return key == QLatin1String("t_left") || key == QLatin1String("t_right");
}

} // namespace

NBFormatTablePairsVC::NBFormatTablePairsVC(const QString &nibName, std::shared_ptr<NBPage> page,
                                           NBLumaretDocument *document, std::vector<PairRow> rows)
    : NBFormatTextBaseVC(nibName, std::move(page), document)
{
    // Only the row descriptions are copied here; the control pointers stay null until loadPairs.
    // The key and title are bare pointers, so the strings must live as long as the panel, as
    // literals do.
    for (const PairRow &row : rows)
        m_pairs.push_back(Pair{row});
}

QGridLayout *NBFormatTablePairsVC::loadPairs(QWidget *view)
{
    auto *grid = new QGridLayout;
    int line = 0;
    for (Pair &pair : m_pairs) {
        pair.field = newMeasureField(view);
        // The field is handed to the slider only for rows that ask for it; the others pass null.
        pair.slider = newSlider(view, pair.row.sliderMinimum, pair.row.sliderMaximum,
                                pair.row.fieldLimitedBySlider ? pair.field : nullptr);
        grid->addWidget(new QLabel(tr(pair.row.title), view), line, 0);
        grid->addWidget(pair.slider, line, 1);
        grid->addWidget(pair.field, line, 2);
        ++line;
        // The handlers capture a copy of the key and look the row up when they run, so they hold
        // no pointer into m_pairs.
        const QString key = QLatin1String(pair.row.key);
        connect(pair.slider, &QSlider::valueChanged, this, [this, key] { setMeasureFromControl(key, slider(key)); });
        actOnEdit(pair.field, [this, key] { setMeasureFromControl(key, field(key)); });
    }
    return grid;
}

void NBFormatTablePairsVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    ObserveTableChanges(this, document());
}

// Returns null for a key without a row. The few rows are searched in order, and the pointer stays
// valid as long as m_pairs is not resized.
NBFormatTablePairsVC::Pair *NBFormatTablePairsVC::pairOf(const QString &key)
{
    for (Pair &pair : m_pairs) {
        if (key == QLatin1String(pair.row.key))
            return &pair;
    }
    return nullptr;
}

QLineEdit *NBFormatTablePairsVC::field(const QString &key) const
{
    for (const Pair &pair : m_pairs) {
        if (key == QLatin1String(pair.row.key))
            return pair.field;
    }
    return nullptr;
}

NBSlider *NBFormatTablePairsVC::slider(const QString &key) const
{
    for (const Pair &pair : m_pairs) {
        if (key == QLatin1String(pair.row.key))
            return pair.slider;
    }
    return nullptr;
}

void NBFormatTablePairsVC::show(const Pair &pair, measure value)
{
    ShowPairQuietly(pair.field, pair.slider, value);
}

std::optional<QVariantMap> NBFormatTablePairsVC::showPairs(const platform::Notification *notice)
{
    std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::tableProperties, notice);
    if (!properties)
        return std::nullopt;
    for (const Pair &pair : m_pairs) {
        const measure value = MeasureOfProperty(properties->value(QLatin1String(pair.row.key)));
        // Row height can be stored negative, its sign carrying the mode, so the size alone is
        // shown: -228600 appears as 228600. kNoMeasure is a marker and is passed on without abs.
        show(pair, value == kNoMeasure ? value : std::abs(value));
    }
    return properties;
}

void NBFormatTablePairsVC::setMeasureFromControl(const QString &key, QWidget *sender)
{
    Pair *pair = pairOf(key);
    if (!pair || !document())
        return;
    YankFocusForSliderPair(sender, pair->field);
    const measure value = MeasureFromControl(sender, kUserUnitStep);
    if (value == kNoMeasure)
        return;
    // The stored value can differ from the given one, as with the sign of a row height, so the
    // controls below are shown the given value. didApply comes last, when document and controls
    // are both up to date.
    document()->applyTableFormat(pane(), key, storedValue(*pair, value));
    show(*pair, value);
    didApply(*pair);
}

void NBFormatTablePairsVC::unitsChanged(const platform::Notification &)
{
    // Only the text of the fields depends on the unit. The sliders count in points and the stored
    // measures do not change.
    for (const Pair &pair : m_pairs)
        RedrawMeasureField(pair.field);
}

NBFormatTableSpacingVC::NBFormatTableSpacingVC(const QString &nibName, std::shared_ptr<NBPage> page,
                                               NBLumaretDocument *document)
    : NBFormatTablePairsVC(nibName, std::move(page), document,
                           {{"t_left", "Left:", 0, 360, true},
                            {"t_right", "Right:", 0, 360, false},
                            {"row_height", "Row height:", 0, 144, true},
                            {"t_before", "Before:", 0, 144, false},
                            {"t_after", "After:", 0, 144, false}})
{
}

QWidget *NBFormatTableSpacingVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Table Spacing"));
    auto *layout = new QVBoxLayout(view);
    layout->addLayout(loadPairs(view));
    m_rowHeightOption = NewHeightModeGroup(view, layout);
    // idClicked answers the user's click, so ShowChoice can check a button without applying a
    // height.
    connect(m_rowHeightOption, &QButtonGroup::idClicked, this, &NBFormatTableSpacingVC::setHeightMode);
    return view;
}

void NBFormatTableSpacingVC::awakeFromNib()
{
    NBFormatTablePairsVC::awakeFromNib();
    if (document()) {
        // The sender is the document under the same cast as in didApply, so the panel hears the
        // checks queued for its own document. The notification carries the key of the indent that
        // changed.
        platform::Center().addObserver(this, kEnforceTable, static_cast<LBDocument *>(document()),
                                       [this](const platform::Notification &notice) {
                                           enforceLimits(notice.userInfo.value(QStringLiteral("prop")).toString());
                                       });
    }
}

void NBFormatTableSpacingVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = showPairs(notice);
    if (!properties)
        return;
    const QVariant height = properties->value(QStringLiteral("row_height"));
    // Without a row height the choice is -1, an id that stands for no mode.
    ShowChoice(m_rowHeightOption, height.isValid() ? HeightModeOf(height.toInt()) : -1);
}

measure NBFormatTableSpacingVC::storedValue(const Pair &pair, measure value)
{
    if (qstrcmp(pair.row.key, "row_height") != 0)
        return value;
    // StoredHeight gets the mode by address and may change it, so the buttons are set again from
    // the result. With no button checked, checkedId gives -1.
    int mode = m_rowHeightOption->checkedId();
    const measure stored = StoredHeight(value, &mode);
    ShowChoice(m_rowHeightOption, mode);
    return stored;
}

void NBFormatTableSpacingVC::didApply(const Pair &pair)
{
    const QString key = QLatin1String(pair.row.key);
    if (!IsTableIndent(key))
        return;
    // Queued and not posted at once, so the check and its alert run after the handler of the field
    // or slider has finished.
    platform::Center().enqueueNotification(kEnforceTable, static_cast<LBDocument *>(document()),
                                           {{QStringLiteral("prop"), key}});
    announceChange(QString::fromLatin1(kTableChangeNotification));
}

void NBFormatTableSpacingVC::setHeightMode(int mode)
{
    Pair *height = pairOf(QStringLiteral("row_height"));
    if (!height || !document())
        return;
    const measure shown = measureValue(height->field);
    // Zero counts as empty, because negating it would not mark an exact height. An empty field
    // falls back on 18 points.
    const bool empty = shown == 0 || shown == kNoMeasure;
    // The sign carries the mode. With 304800 in the field, an exact height is stored as -304800
    // and a minimum as 304800; another mode leaves 0.
    measure stored = 0;
    if (mode == kHeightExactly)
        stored = empty ? -kDefaultRowHeight : -shown;
    else if (mode == kHeightAtLeast)
        stored = empty ? kDefaultRowHeight : shown;
    document()->applyTableFormat(pane(), QStringLiteral("row_height"), stored);
    NBPropertyCache::sharedInstance().releaseProperties();
    selectionChanged(nullptr);
}

void NBFormatTableSpacingVC::enforceLimits(const QString &key)
{
    LumaretDoc *engine = document() ? document()->lumaretDoc() : nullptr;
    Pane *current = pane();
    Pair *changed = pairOf(key);
    if (!engine || !current || !changed || !IsTableIndent(key))
        return;
    // The check uses what the fields show now, since it runs later than the change that asked for
    // it. Without both values there is no sum to test.
    const measure left = measureValue(pairOf(QStringLiteral("t_left"))->field);
    const measure right = measureValue(pairOf(QStringLiteral("t_right"))->field);
    if (left == kNoMeasure || right == kNoMeasure)
        return;
    // The sum is made in 64 bits, so two large indents cannot overflow it.
    const std::optional<QString> alert =
        IndentsLeavingNoRoom(engine, current, int64_t(left) + right, kTableIndentLimitText);
    if (!alert)
        return;
    // Only the indent changed last is reset; the other keeps its value. Writing directly, without
    // setMeasureFromControl, avoids queueing another check. The alert waits until document and
    // panel both show zero.
    document()->applyTableFormat(current, key, 0);
    show(*changed, 0);
    NBPropertyCache::sharedInstance().releaseProperties();
    alertLargeValue(*alert);
}

NBFormatTableCellSpacingVC::NBFormatTableCellSpacingVC(const QString &nibName, std::shared_ptr<NBPage> page,
                                                       NBLumaretDocument *document)
    : NBFormatTablePairsVC(nibName, std::move(page), document,
                           {{"cell_left", "Left:", 0, 72, true},
                            {"cell_right", "Right:", 0, 72, false},
                            {"cell_before", "Top:", 0, 72, false},
                            {"cell_after", "Bottom:", 0, 72, false}})
{
}

QWidget *NBFormatTableCellSpacingVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Cell Spacing"));
    auto *layout = new QVBoxLayout(view);
    layout->addLayout(loadPairs(view));
    m_interiorButton = new QCheckBox(tr("Between cells only"), view);
    layout->addWidget(m_interiorButton);
    connect(m_interiorButton, &QCheckBox::clicked, this, &NBFormatTableCellSpacingVC::setInterior);
    return view;
}

void NBFormatTableCellSpacingVC::selectionChanged(const platform::Notification *notice)
{
    // The rows are filled first; outside a table nothing is returned and the check box keeps its
    // state.
    const std::optional<QVariantMap> properties = showPairs(notice);
    if (properties)
        ShowFlag(m_interiorButton, properties->value(QStringLiteral("inside_only")));
}

void NBFormatTableCellSpacingVC::setInterior()
{
    const bool on = FlagAfterClick(m_interiorButton);
    if (document())
        document()->applyTableFormat(pane(), QStringLiteral("inside_only"), on);
}
