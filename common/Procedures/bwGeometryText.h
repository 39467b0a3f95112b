#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The text forms in which records and preferences keep points, sizes and
// rectangles: "{x, y}", "{width, height}" and "{{x, y}, {width, height}}",
// each number in its shortest exact form. Reading takes the numbers in order,
// whatever stands between them.

QString PointText(const QPointF &point);
QString SizeText(const QSizeF &size);
QString RectText(const QRectF &rect);

// Records: the first numbers of the text; one missing reads as NaN, so that
// callers apply their own rule for it. "nan" and "inf" (signed or not) count
// as numbers, since the writer gives them for such values.
QPointF PointFromText(const QString &text);
QSizeF SizeFromText(const QString &text);
QRectF RectFromText(const QString &text);

// Preferences: none unless the text holds exactly as many numbers as the
// form, written with digits.
std::optional<QPointF> ExactPointFromText(const QString &text);
std::optional<QSizeF> ExactSizeFromText(const QString &text);
std::optional<QRectF> ExactRectFromText(const QString &text);
