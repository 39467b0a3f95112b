#include "properties/fontNames.h"

#include "bwLog.h"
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
    BW_ASSERT(OnMainThread(), "Not safe on secondary thread", return -1);
    auto grown = std::make_shared<QStringList>(*names);
    grown->append(fontName);
    // The main thread is the only writer: the list cannot have changed since the snapshot.
    const std::lock_guard<std::mutex> lock(g_fontNamesMutex);
    g_fontNames = std::move(grown);
    return static_cast<int32_t>(names->size());
}
