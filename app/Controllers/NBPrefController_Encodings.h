#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The text forms in which the preferences file keeps points, sizes and
// rectangles: "{x, y}", "{width, height}" and "{{x, y}, {width, height}}",
// each number in its shortest exact form. Reading takes the numbers in order
// and answers none unless the text holds exactly as many as the form.
QString StringFromPoint(const QPointF &point);
QString StringFromSize(const QSizeF &size);
QString StringFromRect(const QRectF &rect);
std::optional<QPointF> PointFromString(const QString &text);
std::optional<QSizeF> SizeFromString(const QString &text);
std::optional<QRectF> RectFromString(const QString &text);

// The page setup as stored: the UTF-8 text of a small JSON object with the
// paper's name (QPageSize's key), its size in points and the orientation.
// Reading answers none for anything else.
QByteArray PrintInfoData(const QPageLayout &layout);
std::optional<QPageLayout> PrintInfoFromData(const QByteArray &data);
// The page setup of a first run: A4 where the locale measures in metric units,
// else US Letter, upright.
QPageLayout DefaultPrintInfo();
