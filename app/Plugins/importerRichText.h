#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The plain text of RTF data, as the engine's RTF reader reads it; none when
// the reader refuses the data.
std::optional<QString> PlainTextOfRtf(const QByteArray &rtf);

// The text of every page of PDF data, one page a line; none when the data
// can't be opened as a PDF document (or is locked).
std::optional<QString> PlainTextOfPdf(const QByteArray &pdf);
