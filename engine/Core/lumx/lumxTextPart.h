#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The package's "document.txt": the document's UTF-16 text as UTF-8. A
// surrogate without its partner, which UTF-8 has no form for, is written as the
// three bytes its code point would take, and read back as that one unit, so
// that the package keeps the text exactly as the single-XML form does.
QByteArray TextPartBytes(QStringView text);
// Invalid bytes other than those become U+FFFD, as for any UTF-8.
QString TextFromPartBytes(const QByteArray &bytes);
