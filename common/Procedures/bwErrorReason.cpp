#include "bwErrorReason.h"

QString reason(const BWError &error)
{
    QString text = error.failureReason.isEmpty() ? error.description : error.failureReason;
    for (QChar &c : text) {
        if (c == QChar(0x2018) || c == QChar(0x2019))
            c = QLatin1Char('\'');
        else if (c == QChar(0x201C) || c == QChar(0x201D))
            c = QLatin1Char('"');
    }
    return text;
}
