#include "text/timeOfDay.h"

uint32_t TimeOfDay(const QDateTime &moment)
{
    return uint32_t(moment.toLocalTime().time().msecsSinceStartOfDay() / 1000);
}
