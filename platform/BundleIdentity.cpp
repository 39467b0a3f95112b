#include "BundleIdentity.h"

namespace platform {

QString MainBundleIdentifier()
{
    return QStringLiteral("com.harrowfen.quilo");
}

} // namespace platform
