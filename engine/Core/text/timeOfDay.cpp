#include "text/timeOfDay.h"

#include <QDateTime>

uint32_t CurrentTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date(), QTime(0, 0));
    return static_cast<uint32_t>(midnight.secsTo(now));
}
