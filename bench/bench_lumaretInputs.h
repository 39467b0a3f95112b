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

// Every licence text installed in the system's common licences folder, once
// each in the order of their names, as paragraphs (lines joined, blank lines
// ending paragraphs, control characters but tabs shown as spaces), each
// ending in a line end; empty where none is.
QString InstalledLicencesText();

// Paragraphs of words of which no two are equal, to units UTF-16 units, the
// last one a line end.
QString UniqueWordsText(int32_t units);

// Paragraphs of sentences of made-up words of which no two are equal: each
// word syllables of a consonant and a vowel, some vowels accented, some words
// joined by hyphens; sentences start with a capital and end with a full stop
// or a question mark, some words are followed by a comma. To units UTF-16
// units, the last one a line end.
QString MadeUpProseText(int32_t units);
