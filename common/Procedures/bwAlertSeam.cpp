#include "bwAlertSeam.h"

#include "bwLog.h"

namespace {
BWAlertPresenter *g_alertPresenter = nullptr;
}

void SetAlertPresenter(BWAlertPresenter *presenter)
{
    g_alertPresenter = presenter;
}

void ShowAlert(const QString &message, const QString &informative)
{
    if (g_alertPresenter)
        g_alertPresenter->showAlert(message, informative);
    else
        LogString(QStringLiteral("Alert: %1 %2").arg(message, informative));
}
