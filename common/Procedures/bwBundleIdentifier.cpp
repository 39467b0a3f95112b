#include "bwBundleIdentifier.h"

#include <mutex>

namespace {

std::mutex g_mutex;
QString g_bundleIdentifier = QStringLiteral("com.harrowfen.quilo");

} // namespace

QString BundleIdentifier()
{
    std::lock_guard lock(g_mutex);
    return g_bundleIdentifier;
}

void SetBundleIdentifier(const QString &identifier)
{
    std::lock_guard lock(g_mutex);
    g_bundleIdentifier = identifier;
}

QString BundleFileName(const QString &identifier)
{
    QString name = identifier;
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}
