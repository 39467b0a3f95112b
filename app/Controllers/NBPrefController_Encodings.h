#pragma once

#include <QByteArray>
#include <QPageLayout>

#include <optional>

// The page setup as stored: the UTF-8 text of a small JSON object with the
// paper's name (QPageSize's key), its size in points and the orientation.
// Reading answers none for anything else.
QByteArray PrintInfoData(const QPageLayout &layout);
std::optional<QPageLayout> PrintInfoFromData(const QByteArray &data);
// The page setup of a first run: A4 where the locale measures in metric units,
// else US Letter, upright.
QPageLayout DefaultPrintInfo();
