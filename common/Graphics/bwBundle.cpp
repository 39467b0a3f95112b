#include "bwBundle.h"

#include <QGuiApplication>

QString appName()
{
    return QGuiApplication::applicationDisplayName();
}
