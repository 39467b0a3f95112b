#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Texts that no benchmark was tuned for, made when a benchmark starts.

// The decompressed bytes of a gzip file; empty when it cannot be read.
QByteArray Gunzipped(const QString &path);

// The first units UTF-16 units of the installed packages' changelogs
// (/usr/share/doc/*/changelog*.gz in sorted path order), each line a
// paragraph, control characters but tabs shown as spaces; shorter when fewer
// are installed.
QString ChangelogText(int32_t units);

// Paragraphs of words of which no two are equal, to units UTF-16 units, the
// last one a line end.
QString UniqueWordsText(int32_t units);
