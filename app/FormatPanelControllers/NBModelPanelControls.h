#pragma once

#include "bwMeasure.h"

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// The controls the model panels lay out in a grid: a caption in the first
// column, the control beside it.

// A full turn in degrees × 12,700; percentages are read to 0.01 %.
inline constexpr measure kFullTurnMeasure = 360 * kEmuPerPoint;
inline constexpr int32_t kPercentStep = 127;
// Opacities are read to whole tenths of a percent.
inline constexpr int32_t kOpacityStep = 1270;

// A rotation brought into 0 to less than a full turn (-90 degrees is 270).
measure NormalizedRotation(measure rotation);

// A measure field with its formatter: lengths in the user's unit, or scalar
// values in the unit given (kUnitPercent for percentages), within the limits
// (kNoMeasure: none).
QLineEdit *MakeMeasureField(QWidget *parent, int32_t unit = kUnitCurrent, bool scalar = false,
                            measure minimum = kNoMeasure, measure maximum = kNoMeasure);

// Adds the caption and the control as the grid's next row; the control spans
// the remaining columns.
void AddPanelRow(QGridLayout &grid, const QString &caption, QWidget *control, int columns = 1);

// The panel's view: the title is its tooltip (the header shows it) and its
// height what its grid needs.
void FinishPanelView(QWidget &view, const QString &title);

// The log-scale slider of percentages (1 % to 1600 %), whose 0.0 to 2.0
// runs over the slider's whole steps.
QSlider *MakeLogSlider(QWidget *parent);
// Gives a slider made elsewhere the log slider's range.
void ShapeLogSlider(QSlider &slider);
void SetLogSliderPercent(QSlider &slider, measure percent);
measure LogSliderPercent(const QSlider &slider);
