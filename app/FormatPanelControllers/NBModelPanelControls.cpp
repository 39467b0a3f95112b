/*
 * Makes and fills the fields, rows and sliders that panels share. The log slider works in whole
 * steps, so its setter and getter convert between steps, the 0.0 to 2.0 scale and percentages, and
 * both rely on the range set by ShapeLogSlider().
 */
#include "FormatPanelControllers/NBModelPanelControls.h"

#include "FormatPanelControllers/NBLogSlider.h"

#include "BWMeasureFormatter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include <cmath>

namespace {

// Steps of the log slider per unit of its 0.0 to 2.0 range.
constexpr int kLogSliderSteps = 1000;

} // namespace

measure NormalizedRotation(measure rotation)
{
    // The loop is needed because % keeps the sign of a negative number. Too large a value is cut
    // by the remainder: 810 degrees becomes 90.
    while (rotation < 0)
        rotation += kFullTurnMeasure;
    return rotation % kFullTurnMeasure;
}

QLineEdit *MakeMeasureField(QWidget *parent, int32_t unit, bool scalar, measure minimum, measure maximum)
{
    auto *field = new QLineEdit(parent);
    // The field owns the formatter as its parent; setValidator() does not take ownership.
    auto *formatter = new BWMeasureFormatter(field);
    formatter->setPreferredUnit(unit);
    formatter->setScalar(scalar);
    if (minimum != kNoMeasure)
        formatter->setMinimum(minimum);
    if (maximum != kNoMeasure)
        formatter->setMaximum(maximum);
    field->setValidator(formatter);
    return field;
}

void AddPanelRow(QGridLayout &grid, const QString &caption, QWidget *control, int columns)
{
    // Read before the caption is added, which would raise the count and push the control one row
    // lower.
    const int row = grid.rowCount();
    if (!caption.isEmpty())
        grid.addWidget(new QLabel(caption, grid.parentWidget()), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(control, row, 1, 1, columns);
}

void FinishPanelView(QWidget &view, const QString &title)
{
    view.setToolTip(title);
    view.resize(view.width(), view.sizeHint().height());
}

QSlider *MakeLogSlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    ShapeLogSlider(*slider);
    return slider;
}

void ShapeLogSlider(QSlider &slider)
{
    slider.setRange(0, 2 * kLogSliderSteps);
}

void SetLogSliderPercent(QSlider &slider, measure percent)
{
    // setValue() would otherwise emit valueChanged, and listeners would take it for a move by the
    // user.
    const QSignalBlocker quiet(slider);
    // No value and values of zero or less go to the left end, as the logarithmic scale has no
    // place for them. 400 % gives 1.5, step 1500.
    const double value = percent == kNoMeasure || percent <= 0 ? 0.0 : LogSliderValue(percent);
    slider.setValue(int(std::lround(value * kLogSliderSteps)));
}

measure LogSliderPercent(const QSlider &slider)
{
    return ConvertFromLogSlider(double(slider.value()) / kLogSliderSteps);
}
