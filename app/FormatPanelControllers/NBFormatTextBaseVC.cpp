#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include "BWMeasureFormatter.h"
#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBLumaretDocument.h"
#include "panes/paneRecords.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

LBDocument *NBFormatTextBaseVC::formatDocument()
{
    return document();
}

Pane *NBFormatTextBaseVC::pane() const
{
    return document() ? CurrentPane(document()->lumaretDoc()) : nullptr;
}

QLineEdit *NBFormatTextBaseVC::newMeasureField(QWidget *parent, int32_t unit, bool scalar)
{
    auto *field = new QLineEdit(parent);
    auto *formatter = new BWMeasureFormatter(field);
    formatter->setPreferredUnit(unit);
    formatter->setScalar(scalar);
    formatter->setShowUnits(true);
    field->setValidator(formatter);
    field->setFixedWidth(72);
    return field;
}

NBSlider *NBFormatTextBaseVC::newSlider(QWidget *parent, int minimumPoints, int maximumPoints, QLineEdit *pairedField)
{
    auto *slider = new NBSlider(Qt::Horizontal, parent);
    slider->setRange(minimumPoints, maximumPoints);
    slider->setSliderWindow(this);
    if (pairedField)
        limitField(pairedField, measure(minimumPoints) * kEmuPerPoint, measure(maximumPoints) * kEmuPerPoint);
    return slider;
}

void NBFormatTextBaseVC::limitField(QLineEdit *field, measure minimum, measure maximum)
{
    if (auto *formatter = qobject_cast<BWMeasureFormatter *>(const_cast<QValidator *>(field->validator()))) {
        formatter->setMinimum(minimum);
        formatter->setMaximum(maximum);
    }
}

void ShowFlag(QCheckBox *box, const QVariant &flag)
{
    box->setTristate(!flag.isValid());
    box->setCheckState(!flag.isValid() ? Qt::PartiallyChecked : flag.toBool() ? Qt::Checked : Qt::Unchecked);
}

// Qt steps a tristate box from mixed to on by itself; a two-state box that
// was shown mixed is on after a click as well.
bool FlagAfterClick(QCheckBox *box)
{
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    box->setTristate(false);
    return box->checkState() == Qt::Checked;
}

void ShowPairQuietly(QLineEdit *field, QWidget *pair, measure value)
{
    const QSignalBlocker quiet(pair);
    ShowMeasurePair(field, pair, value);
}

Kolor KolorOfProperty(const QVariant &value)
{
    return value.isValid() ? Kolor(value.toUInt()) : kNoKolor;
}

measure MeasureOfProperty(const QVariant &value)
{
    return value.isValid() ? measure(value.toInt()) : kNoMeasure;
}
