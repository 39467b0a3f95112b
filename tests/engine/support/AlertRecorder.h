#pragma once

#include "BWAlertService.h"

#include <QStringList>

// An alert service that keeps each alert as "message|informative text".
class AlertRecorder : public BWAlertService
{
public:
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &, bool *) override
    {
        alerts << message + QLatin1Char('|') + moreInfo;
        return 0;
    }
    QStringList alerts;
};
