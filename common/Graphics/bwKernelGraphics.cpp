#include "bwKernelGraphics.h"

#include "BWAppearanceWatcher.h"
#include "BWKernel.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

const QColorSpace g_genericColorSpace{QColorSpace::SRgb};
const QFont *g_systemFont = nullptr;
const QFont *g_smallSystemFont = nullptr;

QFont SmallSystemFont(const QFont &systemFont, const QFont &smallestReadable)
{
    if (systemFont.pointSizeF() > 0 && smallestReadable.pointSizeF() > 0 &&
        smallestReadable.pointSizeF() < systemFont.pointSizeF())
        return smallestReadable;
    QFont small = systemFont;
    if (systemFont.pointSizeF() > 0)
        small.setPointSizeF(systemFont.pointSizeF() * 11.0 / 13.0);
    else
        small.setPixelSize(std::max(1, int(std::lround(systemFont.pixelSize() * 11.0 / 13.0))));
    return small;
}

QFont SystemUIFont()
{
    return g_systemFont ? *g_systemFont : QGuiApplication::font();
}

QFont SmallSystemUIFont()
{
    if (g_smallSystemFont)
        return *g_smallSystemFont;
    const QFont system = QGuiApplication::font();
    return SmallSystemFont(system, system);
}

void StartKernelGraphics()
{
    BWKernel::sharedInstance();
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application || application->findChild<BWAppearanceWatcher *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new BWAppearanceWatcher(application);
    if (g_systemFont)
        return;
    const QFont systemFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    g_systemFont = new QFont(systemFont);
    g_smallSystemFont =
        new QFont(SmallSystemFont(systemFont, QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont)));
}
