#include "Volumes.h"

#include <QStorageInfo>

namespace platform {

QString BootVolumeName()
{
    static const QString name = QStorageInfo::root().displayName();
    return name;
}

} // namespace platform
