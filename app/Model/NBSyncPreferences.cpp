/*
 * Answers SyncPreferences() with the installed object or, when there is none, with one that keeps
 * the setting in memory only.
 */
#include "Model/NBSyncPreferences.h"

namespace {

class RunSyncPreferences final : public NBSyncPreferences
{
public:
    bool suppressSimpleSyncWarning() const override { return m_suppress; }
    void setSuppressSimpleSyncWarning(bool suppress) override { m_suppress = suppress; }

private:
    bool m_suppress = false;
};

RunSyncPreferences g_runPreferences;
NBSyncPreferences *g_preferences = nullptr;

} // namespace

void SetSyncPreferences(NBSyncPreferences *preferences)
{
    // Not owned: the object must live for as long as it is installed.
    g_preferences = preferences;
}

NBSyncPreferences &SyncPreferences()
{
    return g_preferences ? *g_preferences : g_runPreferences;
}
