/*
 * Edits character spacing and baseline shift, each through a measure field paired with a stepper,
 * and a switch for ignoring leading. A change in either half of a pair goes through applyPair,
 * which writes the measure to the document and then shows it in both halves. Selection changes
 * fill the same controls through showPair, with the stepper silenced so that showing a value never
 * applies one.
 */
#include "FormatPanelControllers/NBFormatTextSizeVC.h"

#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

namespace {

// The steppers count whole points, so this is one inch either way, the same span as the limit on
// the spacing field.
constexpr int kStepperPoints = 72;

} // namespace

QWidget *NBFormatTextSizeVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Character Spacing"));
    auto *form = new QFormLayout(view);
    // The lambdas keep pointers to the two member pairs, which live as long as the panel.
    for (Pair *pair : {&m_expand, &m_subscript}) {
        pair->field = newMeasureField(view);
        pair->stepper = new QSpinBox(view);
        pair->stepper->setRange(-kStepperPoints, kStepperPoints);
        auto *row = new QHBoxLayout;
        row->addWidget(pair->field);
        row->addWidget(pair->stepper);
        row->addStretch(1);
        form->addRow(pair == &m_expand ? tr("Character spacing:") : tr("Baseline:"), row);
        connect(pair->stepper, &QSpinBox::valueChanged, this,
                [this, pair] { applyPair(*pair, pair->stepper); });
        actOnEdit(pair->field, [this, pair] { applyPair(*pair, pair->field); });
    }
    // Only the spacing field is limited; a baseline typed beyond the stepper's range is still
    // applied, and the stepper then stops at its end.
    limitField(m_expand.field, -kEmuPerInch, kEmuPerInch);
    m_ignoreLeadingButton = new QCheckBox(tr("Ignore leading"), view);
    form->addRow(m_ignoreLeadingButton);
    connect(m_ignoreLeadingButton, &QCheckBox::clicked, this, &NBFormatTextSizeVC::toggleLeading);
    return view;
}

void NBFormatTextSizeVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    platform::Center().addObserver(this, QStringLiteral("hfquilo.subscript"), nullptr,
                                   [this](const platform::Notification &notice) { selectionChanged(&notice); });
}

void NBFormatTextSizeVC::setExpand(QWidget *sender)
{
    applyPair(m_expand, sender);
}

void NBFormatTextSizeVC::setSubscript(QWidget *sender)
{
    applyPair(m_subscript, sender);
}

// Neither empties the cache nor announces: nothing else shows these.
void NBFormatTextSizeVC::applyPair(const Pair &pair, QWidget *sender)
{
    YankFocusForSliderPair(sender, pair.field);
    // The value is read from the half the user changed; the other half still holds the old one
    // until showPair runs.
    const measure value = MeasureFromControl(sender, kUserUnitStep);
    // An entry that gives no measure changes neither the document nor the controls.
    if (value == kNoMeasure || !document())
        return;
    document()->applyCharacterFormat(pane(), QLatin1String(pair.key), value);
    showPair(pair, value);
}

void NBFormatTextSizeVC::showPair(const Pair &pair, measure value)
{
    setMeasureValue(pair.field, value);
    // The stepper holds whole points, so 19050 EMU, or 1.5 points, shows as 2. Unblocked, its
    // signal would run applyPair and replace the exact value with the rounded one. A mixed value
    // shows as 0.
    const QSignalBlocker quiet(pair.stepper);
    pair.stepper->setValue(value == kNoMeasure ? 0 : int(std::lround(double(value) / kEmuPerPoint)));
}

void NBFormatTextSizeVC::toggleLeading()
{
    if (!document())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("no_leading"), m_ignoreLeadingButton->isChecked());
}

void NBFormatTextSizeVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::characterProperties, notice);
    if (!properties)
        return;
    for (const Pair *pair : {&m_expand, &m_subscript})
        showPair(*pair, MeasureOfProperty(properties->value(QLatin1String(pair->key))));
    // An absent key converts to false, so a mixed selection shows the box unticked.
    m_ignoreLeadingButton->setChecked(properties->value(QStringLiteral("no_leading")).toBool());
}

void NBFormatTextSizeVC::unitsChanged(const platform::Notification &)
{
    // Only the fields show the user's unit; the steppers stay in points and need no redraw.
    RedrawMeasureField(m_expand.field);
    RedrawMeasureField(m_subscript.field);
}
