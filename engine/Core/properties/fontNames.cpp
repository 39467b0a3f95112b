#include "properties/fontNames.h"

#include "host/engineState.h"

#include <mutex>

uint32_t FontListGeneration()
{
    return g_fontListGeneration.load(std::memory_order_relaxed);
}

FontNameList FontNamesSnapshot()
{
    const std::lock_guard<std::mutex> lock(g_fontNamesMutex);
    return g_fontNames;
}

int32_t IndexOfFont(const QString &name)
{
    const QString fontName = name.isEmpty() ? QStringLiteral("Helvetica") : name;
    const FontNameList names = FontNamesSnapshot();
    const qsizetype index = names->indexOf(fontName);
    if (index >= 0)
        return static_cast<int32_t>(index);
    // Another thread may have added the name since the snapshot: look again
    // under the lock, so that a name gets one position and none is lost.
    const std::lock_guard<std::mutex> lock(g_fontNamesMutex);
    const qsizetype added = g_fontNames->indexOf(fontName);
    if (added >= 0)
        return static_cast<int32_t>(added);
    auto grown = std::make_shared<QStringList>(*g_fontNames);
    grown->append(fontName);
    g_fontNames = std::move(grown);
    return static_cast<int32_t>(g_fontNames->size() - 1);
}
