/*
 * Adds the scheme a bare web address lacks, replacing only its first three letters.
 */
#include "bwLinkAddress.h"

QString NormalizeWwwLink(const QString &text)
{
    if (!text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return text;
    return QLatin1String("http://www") + text.mid(3);
}
