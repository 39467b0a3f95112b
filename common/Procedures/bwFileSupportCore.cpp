#include "bwFileSupportCore.h"

#include <QDir>

QString HomeFolderPath()
{
    static const QString home = QDir::homePath();
    return home;
}
