#pragma once

#include <QString>

// Ordinary text of about the length, as a pasted changelog: one line a
// release, each ended by the line end.
inline QString Changelog(qsizetype length, QChar lineEnd = u'\r')
{
    QString text;
    text.reserve(length + 100);
    for (int release = 1; text.size() < length; ++release)
        text += QStringLiteral("* Release %1: fixed the thing that broke when the other thing changed.").arg(release)
                + lineEnd;
    return text;
}
