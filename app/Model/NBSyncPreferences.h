#pragma once

// The preference the sync keeps: whether a simple sync asks before one copy
// of a notebook replaces the other. The interface installs the user's
// preferences; without them (headless programs) the answer lasts for the run.
class NBSyncPreferences
{
public:
    virtual ~NBSyncPreferences() = default;
    virtual bool suppressSimpleSyncWarning() const = 0;
    virtual void setSuppressSimpleSyncWarning(bool suppress) = 0;
};

// Installs the preferences (null: the run's own again).
void SetSyncPreferences(NBSyncPreferences *preferences);
NBSyncPreferences &SyncPreferences();
