/*
 * Takes a column width from a field or a slider, applies it to the selected columns and shows the
 * applied value in both controls. Widths are measures in which 12700 stands for one percent, and a
 * typed or dragged width passes through ColumnWidthPercent first. After a change the table
 * notification is announced, so that the table panels of the document refresh.
 */
#include "FormatPanelControllers/NBFormatTableColumnVC.h"

#include "FormatPanelControllers/NBFormatTableDimensionVC.h"
#include "FormatPanelControllers/NBSlider.h"
#include "LBPaneEditor.h"
#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr measure kOnePercent = 12700;
constexpr int32_t kTenthPercent = 1270;

} // namespace

// Rounds to steps of 1270 first and then lifts small results to one percent: 0 becomes 12700, and
// so does 6350, which is already five whole steps.
measure ColumnWidthPercent(measure given)
{
    const measure rounded = RoundMeasure(given, kTenthPercent);
    return rounded < kOnePercent + 1 ? kOnePercent : rounded;
}

QWidget *NBFormatTableColumnVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Column Width"));
    auto *form = new QFormLayout(view);
    m_widthField = newMeasureField(view, kUnitPercent, true);
    limitField(m_widthField, 0, 100 * kOnePercent);
    m_widthSlider = newSlider(view, 1, 100, nullptr);
    auto *row = new QHBoxLayout;
    row->addWidget(m_widthSlider, 1);
    row->addWidget(m_widthField);
    form->addRow(tr("Width:"), row);
    auto *sameButton = new QPushButton(tr("Same Width for All"), view);
    form->addRow(sameButton);
    // valueChanged also fires when code moves a slider, which is why values are put back through
    // ShowPairQuietly.
    connect(m_widthSlider, &QSlider::valueChanged, this, [this] { setWidth(m_widthSlider); });
    actOnEdit(m_widthField, [this] { setWidth(m_widthField); });
    connect(sameButton, &QPushButton::clicked, this, &NBFormatTableColumnVC::setSameWidth);
    return view;
}

void NBFormatTableColumnVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    ObserveTableChanges(this, document());
}

void NBFormatTableColumnVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::tableProperties, notice);
    if (properties)
        ShowPairQuietly(m_widthField, m_widthSlider, MeasureOfProperty(properties->value(QStringLiteral("col_width"))));
}

// The same columns stay selected after the change.
void NBFormatTableColumnVC::setWidth(QWidget *sender)
{
    Pane *current = pane();
    YankFocusForSliderPair(sender, m_widthField);
    const measure given = MeasureFromControl(sender, 0);
    if (!current || given == kNoMeasure)
        return;
    int32_t width = ColumnWidthPercent(given);
    // The selection is read before the change, as a start and a length. PostSelectText takes an
    // end instead, so 40 and 5 go out as 40 to 45.
    const auto [first, length] = document()->activeEditor().selectionRange();
    document()->changeAutoSizeWidth(current, &width);
    ShowPairQuietly(m_widthField, m_widthSlider, width);
    PostSelectText(document(), {document()->lumaretDoc(), first, first + length});
    announceChange(QString::fromLatin1(kTableChangeNotification));
}

void NBFormatTableColumnVC::setSameWidth()
{
    const std::optional<QVariantMap> properties =
        NBPropertyCache::sharedInstance().tableProperties(document(), nullptr);
    // Without table properties the count is 0, and the return below keeps it out of the division.
    const int columns = properties ? properties->value(QStringLiteral("t_#columns")).toInt() : 0;
    if (columns < 1)
        return;
    // Four columns give 25.0 times 12700, a width of 317500.
    document()->applyTableFormat(pane(), QStringLiteral("t_width"), measure(100.0 / columns * kOnePercent));
    announceChange(QString::fromLatin1(kTableChangeNotification));
}
