/*
 * Keeps a borrowed pointer to the installed settings and answers with built-in defaults while it
 * is null.
 */
#include "Model/NBModelSettings.h"

namespace {

const NBModelSettings *g_modelSettings = nullptr;

} // namespace

void SetModelSettings(const NBModelSettings *settings)
{
    g_modelSettings = settings;
}

const NBModelSettings &ModelSettings()
{
    static const NBModelSettings defaults;
    return g_modelSettings ? *g_modelSettings : defaults;
}
